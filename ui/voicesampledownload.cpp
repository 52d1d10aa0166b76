#include "voicesampledownload.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace vt {

VoiceSampleDownload::VoiceSampleDownload(VoiceStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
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

void VoiceSampleDownload::prepare()
{
    if (m_loading)
        return;
    setError({});
    load(); // catches every failure itself
}

QCoro::Task<> VoiceSampleDownload::load()
{
    QPointer<VoiceSampleDownload> self(this);
    m_loading = true;
    std::optional<VoiceExportFile> file;
    try {
        file = co_await m_store.exportSample();
    } catch (const std::exception &) {
        // No sample that can be read: nothing to offer, as with none at all.
    }
    if (!self)
        co_return;
    m_loading = false;
    m_file = std::move(file);
    if (!m_file)
        co_return;
    Q_EMIT placeRequested(QUrl::fromLocalFile(QDir(proposedFolder()).filePath(m_file->fileName)));
}

void VoiceSampleDownload::save(const QUrl &location)
{
    if (!m_file)
        return;
    // QSaveFile writes beside the target and renames: a failed write leaves no half file behind.
    QSaveFile target(location.toLocalFile());
    const bool written = target.open(QIODevice::WriteOnly) &&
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
