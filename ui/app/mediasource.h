#pragma once

#include <QString>

class QObject;

namespace vt {

class BlobRegistry;

// Points a media player (one of the media framework's) at a media address: the compiled-in demo
// media by their resource, blob addresses straight from memory (the bytes never touch the disk).
// Anything else is refused, as the content policy wants. Returns false when the address cannot be
// played.
bool setMediaSource(QObject &player, const QString &address, const BlobRegistry &blobs);

} // namespace vt
