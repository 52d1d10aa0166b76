/*
 * Keeps byte arrays in a hash, each under a fresh random address, until release() removes the
 * entry; one mutex guards the hash in every method that touches it.
 */
#include "blobregistry.h"

#include <QMutexLocker>
#include <QUuid>

namespace vt {

QString BlobRegistry::add(QByteArray bytes, QString mimeType)
{
    const QString address =
        QStringLiteral("blob:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QMutexLocker lock(&m_mutex);
    m_blobs.insert(address, Blob{std::move(bytes), std::move(mimeType)});
    return address;
}

std::optional<BlobRegistry::Blob> BlobRegistry::get(const QString &address) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_blobs.constFind(address);
    if (it == m_blobs.cend())
        return std::nullopt;
    // The copy shares its bytes with the entry through Qt's implicit sharing, so it costs little
    // and stays valid after release() drops the entry.
    return *it;
}

void BlobRegistry::release(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_blobs.remove(address);
}

bool BlobRegistry::isBlobAddress(const QString &address)
{
    return address.startsWith(QLatin1String("blob:"));
}

int BlobRegistry::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_blobs.size());
}

qsizetype BlobRegistry::bytesHeld() const
{
    QMutexLocker lock(&m_mutex);
    qsizetype total = 0;
    for (const auto &blob : m_blobs)
        total += blob.bytes.size();
    return total;
}

} // namespace vt
