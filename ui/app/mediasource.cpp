#include "mediasource.h"

#include "blobregistry.h"
#include "mediaframework.h"
#include "promoterapi.h"

#include <QBuffer>

namespace vt {
namespace {

// Backends pick the demuxer by the name's suffix (AVFoundation and GStreamer both do).
QString nameFor(const QString &mimeType)
{
    if (mimeType.startsWith(QLatin1String("video/mp4")))
        return QStringLiteral("clip.mp4");
    if (mimeType.startsWith(QLatin1String("audio/ogg")))
        return QStringLiteral("voice.ogg");
    if (mimeType.startsWith(QLatin1String("audio/webm")))
        return QStringLiteral("voice.webm");
    if (mimeType.startsWith(QLatin1String("audio/mp4")))
        return QStringLiteral("voice.m4a");
    if (mimeType.startsWith(QLatin1String("audio/wav")))
        return QStringLiteral("voice.wav");
    return QStringLiteral("media.bin");
}

} // namespace

bool setMediaSource(QObject &player, const QString &address, const BlobRegistry &blobs)
{
    // The buffer of an earlier source goes with it.
    for (auto *old : player.findChildren<QBuffer *>(QStringLiteral("vt-media-buffer"),
                                                    Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
    }
    auto &media = mediaFramework();
    const QUrl source = mediaSource(address);
    if (source.scheme() == QLatin1String("qrc")) {
        media.setSource(&player, source);
        return true;
    }
    const auto blob = BlobRegistry::isBlobAddress(address) ? blobs.get(address) : std::nullopt;
    if (!blob) {
        media.setSource(&player, QUrl());
        return false;
    }
    auto *buffer = new QBuffer(&player);
    buffer->setObjectName(QStringLiteral("vt-media-buffer"));
    buffer->setData(blob->bytes); // shares the bytes; a release while playing keeps them alive
    buffer->open(QIODevice::ReadOnly);
    media.setSourceDevice(&player, buffer, QUrl(nameFor(blob->mimeType)));
    return true;
}

} // namespace vt
