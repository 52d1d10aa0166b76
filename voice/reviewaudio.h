#pragma once

#include <QByteArray>

#include <optional>

namespace vt {

// The take as the review player plays it: the Ogg Opus stream decoded into 16-bit PCM in a WAV
// container, in memory. Every platform's media framework plays WAV (macOS's does not play Ogg);
// the stored and uploaded sample stays Ogg Opus. Nullopt when the stream cannot be decoded or
// libopusfile cannot be read; a stream without audio gives a WAV without samples.
std::optional<QByteArray> decodeForReview(const QByteArray &oggOpus);

inline constexpr const char *kReviewAudioMime = "audio/wav";

} // namespace vt
