#pragma once

#include "services.h"
#include "voicestore.h"

#include <QDir>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vt {

// Saving the voice sample to a file the promoter picks: prepare() decrypts the sample and asks
// for a place under the proposed name; save() writes it there. The plain bytes are held only
// between the two and dropped as soon as the file is written or the dialog is cancelled.
class VoiceSampleDownload : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit VoiceSampleDownload(ServicesPtr services, QObject *parent = nullptr);

    // name in folder, or, when a file of that name is there already, the first of "stem (1).ext",
    // "stem (2).ext", … that is free: a second export does not replace the first by default.
    static QString freeFileName(const QDir &folder, const QString &name);

    QString error() const { return m_error; }

    // Emits placeRequested with the proposed file (the sample's name in the documents folder, or
    // another usual folder that exists) and its folder when there is a sample to save; does
    // nothing otherwise.
    Q_INVOKABLE void prepare();
    Q_INVOKABLE void save(const QUrl &location);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void placeRequested(const QUrl &suggestedFile, const QUrl &folder);
    void saved(const QUrl &location);
    void errorChanged();

private:
    static QString proposedFolder();
    void setError(const QString &error);

    ServicesPtr m_services;
    std::optional<VoiceExportFile> m_file;
    bool m_loading = false;
    QString m_error;
};

} // namespace vt
