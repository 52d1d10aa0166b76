#pragma once

#include "publishing.h"
#include "services.h"
#include "wirerecords.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vt {

// One generated clip: its metadata and video, loaded side by side; where to publish it (the
// channels in the order they were last ticked), the promoter's approval, and the publishing
// sequence. The video plays from memory; the blob address it holds is given back when the job
// changes or the viewer goes, and one that arrives after that is given back at once. A video that
// cannot be fetched, or an answer that is no video, leaves its message in videoError.
class ClipViewerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(QString jobId READ jobId WRITE setJobId NOTIFY jobChanged)
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool hasMeta READ hasMeta NOTIFY metaChanged)
    Q_PROPERTY(QString metaError READ metaError NOTIFY metaChanged)
    Q_PROPERTY(QString title READ title NOTIFY metaChanged)
    Q_PROPERTY(QString brand READ brand NOTIFY metaChanged)
    // The disclosure, and " · Промокод: CODE" when the clip has a code.
    Q_PROPERTY(QString badge READ badge NOTIFY metaChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY metaChanged)
    Q_PROPERTY(QString videoAddress READ videoAddress NOTIFY videoChanged)
    Q_PROPERTY(QString videoError READ videoError NOTIFY videoChanged)
    Q_PROPERTY(QObject *player READ player CONSTANT)
    Q_PROPERTY(bool approved READ approved WRITE setApproved NOTIFY formChanged)
    Q_PROPERTY(QStringList channels READ channels NOTIFY formChanged)
    Q_PROPERTY(QString publishLabel READ publishLabel NOTIFY formChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY formChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY formChanged)
    Q_PROPERTY(QString error READ error NOTIFY formChanged)
    // [{channel, permalink}] in publishing order, once published.
    Q_PROPERTY(QVariantList published READ published NOTIFY viewChanged)
    Q_PROPERTY(QString successText READ successText NOTIFY viewChanged)
public:
    enum class View { NoClip, Form, Success };
    Q_ENUM(View)

    explicit ClipViewerViewModel(ServicesPtr services, QObject *parent = nullptr);
    ~ClipViewerViewModel() override;

    QString jobId() const { return m_jobId; }
    void setJobId(const QString &jobId);
    View view() const;
    bool hasMeta() const { return m_meta.has_value(); }
    QString metaError() const { return m_metaError; }
    QString title() const;
    QString brand() const;
    QString badge() const;
    QString caption() const;
    QString videoAddress() const { return m_videoAddress; }
    QString videoError() const { return m_videoError; }
    QObject *player() const { return m_player; } // a QMediaPlayer
    bool approved() const { return m_approved; }
    void setApproved(bool approved);
    QStringList channels() const { return m_channels; }
    QString publishLabel() const;
    bool canPublish() const;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QVariantList published() const;
    QString successText() const;

    // Ticks the channel ("telegram" or "vk") at the end of the list, or unticks it.
    Q_INVOKABLE void toggleChannel(const QString &key);
    Q_INVOKABLE void publish();

Q_SIGNALS:
    void jobChanged();
    void viewChanged();
    void metaChanged();
    void videoChanged();
    void formChanged();

private:
    void load();
    void resetForm();
    // Shows the fetched video; false when the answer is no video (its message is set then).
    bool takeVideo(const QString &address);
    void showVideo(const QString &address);
    void setVideoError(const QString &error);
    void releaseVideo();

    ServicesPtr m_services;
    QObject *m_player;
    QString m_jobId;
    // Counts the jobs shown, so that answers for an earlier one are known.
    quint64 m_generation = 0;
    std::optional<ClipMeta> m_meta;
    QString m_metaError;
    QString m_videoAddress;
    QString m_videoError;
    bool m_approved = false;
    QStringList m_channels;
    bool m_busy = false;
    QString m_error;
    std::optional<std::vector<PublishedLink>> m_published;
};

} // namespace vt
