#include "voicesampledownload.h"

#include "action.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vt {

VoiceSampleDownload::VoiceSampleDownload(ServicesPtr services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

// The documents folder, or the first other usual place that exists: a dialog opened on a missing
// folder would make the promoter hunt for one first.
QString VoiceSampleDownload::proposedFolder()
{
    for (const auto location : {QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
                                QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QDir(folder).exists())
            return folder;
    }
    return QDir::homePath();
}

QString VoiceSampleDownload::freeFileName(const QDir &folder, const QString &name)
{
    if (!folder.exists(name))
        return name;
    const QFileInfo parts(name);
    const QString stem = parts.completeBaseName();
    const QString extension = parts.suffix().isEmpty() ? QString() : u'.' + parts.suffix();
    for (int copy = 1; copy < 1000; ++copy) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(copy).arg(extension);
        if (!folder.exists(candidate))
            return candidate;
    }
    return name;
}

void VoiceSampleDownload::prepare()
{
    if (m_loading)
        return;
    setError({});
    m_loading = true;
    startAction(this, m_services, m_services->voiceStore().exportSample(),
                [this](Outcome<std::optional<VoiceExportFile>> loaded) {
                    m_loading = false;
                    // A sample that cannot be read offers nothing, as with none at all.
                    m_file = loaded.ok() ? std::move(*loaded.value) : std::nullopt;
                    if (!m_file)
                        return;
                    const QDir folder(proposedFolder());
                    const QString name = freeFileName(folder, m_file->fileName);
                    Q_EMIT placeRequested(QUrl::fromLocalFile(folder.filePath(name)),
                                          QUrl::fromLocalFile(folder.absolutePath()));
                });
}

void VoiceSampleDownload::save(const QUrl &location)
{
    if (!m_file)
        return;
    // QSaveFile writes beside the target and renames: a failed write leaves no half file behind.
    // The promoter's voice is readable by its owner only, wherever it is put.
    QSaveFile target(location.toLocalFile());
    const bool written = target.open(QIODevice::WriteOnly) &&
                         target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         target.write(m_file->bytes) == m_file->bytes.size() && target.commit();
    if (!written) {
        setError(QStringLiteral("Не удалось сохранить файл: ") + target.errorString());
        return; // the bytes stay for another place
    }
    m_file.reset();
    Q_EMIT saved(location);
}

void VoiceSampleDownload::cancel()
{
    m_file.reset();
    setError({});
}

void VoiceSampleDownload::setError(const QString &error)
{
    if (std::exchange(m_error, error) != error)
        Q_EMIT errorChanged();
}

} // namespace vt

#include "moc_voicesampledownload.cpp"
