#pragma once

#include <QString>

class QMediaPlayer;

namespace vt {

class BlobRegistry;

// Points a media player at a media address: the compiled-in demo media by their resource, blob
// addresses straight from memory (the bytes never touch the disk). Anything else is refused, as
// the content policy wants. Returns false when the address cannot be played.
bool setMediaSource(QMediaPlayer &player, const QString &address, const BlobRegistry &blobs);

} // namespace vt
