#pragma once

#include "audioencoder.h"

struct OggOpusEnc;

namespace vt {

// Ogg Opus through libopusenc, in memory. libopusenc holds the audio pages back until the stream
// is drained, so the blocks handed out before finish() are only the headers.
class OggOpusEncoder final : public AudioEncoder
{
public:
    OggOpusEncoder() = default;
    ~OggOpusEncoder() override;
    OggOpusEncoder(const OggOpusEncoder &) = delete;
    OggOpusEncoder &operator=(const OggOpusEncoder &) = delete;

    void begin(int sampleRate, BlockReceiver receiver) override;
    void write(std::span<const float> mono) override;
    void finish() override;
    QString mimeType() const override { return QStringLiteral("audio/ogg; codecs=opus"); }

private:
    static int deliver(void *self, const unsigned char *data, int length);
    static int closed(void *) { return 0; }

    OggOpusEnc *m_encoder = nullptr;
    BlockReceiver m_receiver;
    bool m_heardAnything = false;
};

} // namespace vt
