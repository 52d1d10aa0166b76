#pragma once

#include "cliplistmodel.h"
#include "services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vt {

// The promoter's clips: loaded once per showing (load()); a deletion waits behind the undo toast
// and is sent only when the toast expires. One deletion waits at a time: deleting another clip
// while one waits sends the waiting one at once, so every clip that left the list is in the end
// deleted or back. Leaving the screen sends nothing; the clip is listed again next time. A
// deletion the platform refuses puts the clip back, with the message in deleteError.
class MyClipsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    // Why the last deletion sent did not happen; empty until one fails, and again at the next.
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY stateChanged)
    Q_PROPERTY(vt::ClipListModel *clips READ clips CONSTANT)
    // A deletion waits behind the toast.
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    // Counts the deletions; each one gets a toast of its own with its own time.
    Q_PROPERTY(int pendingNumber READ pendingNumber NOTIFY pendingChanged)
public:
    explicit MyClipsViewModel(ServicesPtr services, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }
    bool empty() const;
    QString deleteError() const { return m_deleteError; }
    ClipListModel *clips() { return &m_clips; }
    bool pending() const { return m_pending.has_value(); }
    int pendingNumber() const { return m_pendingNumber; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void remove(const QString &jobId);
    Q_INVOKABLE void undo();
    // The toast's time ran out: the waiting deletion is sent.
    Q_INVOKABLE void expire();

Q_SIGNALS:
    void stateChanged();
    void pendingChanged();

private:
    void send(const Creative &clip);

    ServicesPtr m_services;
    ClipListModel m_clips;
    bool m_loading = true;
    bool m_started = false;
    bool m_failed = false;
    QString m_error;
    QString m_deleteError;
    std::optional<Creative> m_pending;
    int m_pendingNumber = 0;
};

} // namespace vt
