#include "oggopusencoder.h"

#include "error.h"

#include <opusenc.h>

namespace vt {

OggOpusEncoder::~OggOpusEncoder()
{
    if (m_encoder)
        ope_encoder_destroy(m_encoder);
}

void OggOpusEncoder::begin(int sampleRate, BlockReceiver receiver)
{
    if (m_encoder) {
        ope_encoder_destroy(m_encoder);
        m_encoder = nullptr;
    }
    m_receiver = std::move(receiver);
    m_heardAnything = false;
    static const OpusEncCallbacks callbacks{&OggOpusEncoder::deliver, &OggOpusEncoder::closed};
    OggOpusComments *comments = ope_comments_create();
    int error = OPE_OK;
    // Any input rate works (libopusenc resamples to 48 kHz); family 0 is plain mono or stereo.
    m_encoder = ope_encoder_create_callbacks(&callbacks, this, comments, sampleRate, 1, 0, &error);
    ope_comments_destroy(comments);
    if (!m_encoder)
        throw Error("EncodingError", std::string("Opus encoder: ") + ope_strerror(error));
}

void OggOpusEncoder::write(std::span<const float> mono)
{
    if (!m_encoder || mono.empty())
        return;
    ope_encoder_write_float(m_encoder, mono.data(), static_cast<int>(mono.size()));
    m_heardAnything = true;
}

void OggOpusEncoder::finish()
{
    if (!m_encoder)
        return;
    // Without the drain the audio pages never leave the encoder. libopusenc aborts the process
    // when a stream without a single sample is drained: such a take simply has no audio.
    if (m_heardAnything)
        ope_encoder_drain(m_encoder);
    ope_encoder_destroy(m_encoder);
    m_encoder = nullptr;
}

int OggOpusEncoder::deliver(void *self, const unsigned char *data, int length)
{
    auto *encoder = static_cast<OggOpusEncoder *>(self);
    if (encoder->m_receiver)
        encoder->m_receiver(QByteArray(reinterpret_cast<const char *>(data), length));
    return 0;
}

} // namespace vt
