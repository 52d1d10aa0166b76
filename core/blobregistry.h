#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace vt {

// Local, revocable "blob:" addresses standing for fetched bytes (posters, clips, voice takes), so
// images and players can show them without the bytes touching the disk. Whoever takes an address
// releases it once nothing shows it. Safe to use from the image loader's thread.
class BlobRegistry
{
public:
    struct Blob {
        QByteArray bytes;
        QString mimeType;
    };

    static constexpr const char *scheme = "blob";

    QString add(QByteArray bytes, QString mimeType);
    std::optional<Blob> get(const QString &address) const;
    // Frees the bytes; addresses that are not blob addresses (built-in media) are left alone.
    void release(const QString &address);

    static bool isBlobAddress(const QString &address);
    int count() const;
    qsizetype bytesHeld() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, Blob> m_blobs;
};

} // namespace vt
