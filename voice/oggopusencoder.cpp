#include "oggopusencoder.h"

#include "error.h"
#include "systemlibrary.h"

#include <opusenc.h>

namespace vt {
namespace {

// libopusenc, read when the first take begins.
struct OpusEnc {
    SystemLibrary library{"libopusenc.so.0"};
    VT_SYSTEM_ENTRY(ope_comments_create);
    VT_SYSTEM_ENTRY(ope_comments_destroy);
    VT_SYSTEM_ENTRY(ope_encoder_create_callbacks);
    VT_SYSTEM_ENTRY(ope_encoder_write_float);
    VT_SYSTEM_ENTRY(ope_encoder_drain);
    VT_SYSTEM_ENTRY(ope_encoder_destroy);
    VT_SYSTEM_ENTRY(ope_strerror);
};

// begin() asks first: an encoder exists only once the library has been read.
const OpusEnc &readOpusEnc()
{
    return requiredSystemEntries<OpusEnc>([](const std::string &reason) {
        return Error("EncodingError", "Opus encoder: " + reason);
    });
}

} // namespace

OggOpusEncoder::~OggOpusEncoder()
{
    if (m_encoder)
        systemEntries<OpusEnc>().ope_encoder_destroy(m_encoder);
}

void OggOpusEncoder::begin(int sampleRate, BlockReceiver receiver)
{
    if (m_encoder) {
        systemEntries<OpusEnc>().ope_encoder_destroy(m_encoder);
        m_encoder = nullptr;
    }
    m_receiver = std::move(receiver);
    m_heardAnything = false;
    const OpusEnc &ope = readOpusEnc();
    static const OpusEncCallbacks callbacks{&OggOpusEncoder::deliver, &OggOpusEncoder::closed};
    OggOpusComments *comments = ope.ope_comments_create();
    int error = OPE_OK;
    // Any input rate works (libopusenc resamples to 48 kHz); family 0 is plain mono or stereo.
    m_encoder =
        ope.ope_encoder_create_callbacks(&callbacks, this, comments, sampleRate, 1, 0, &error);
    ope.ope_comments_destroy(comments);
    if (!m_encoder)
        throw Error("EncodingError", std::string("Opus encoder: ") + ope.ope_strerror(error));
}

void OggOpusEncoder::write(std::span<const float> mono)
{
    if (!m_encoder || mono.empty())
        return;
    systemEntries<OpusEnc>().ope_encoder_write_float(m_encoder, mono.data(),
                                                     static_cast<int>(mono.size()));
    m_heardAnything = true;
}

void OggOpusEncoder::finish()
{
    if (!m_encoder)
        return;
    // Without the drain the audio pages never leave the encoder. libopusenc aborts the process
    // when a stream without a single sample is drained: such a take simply has no audio.
    if (m_heardAnything)
        systemEntries<OpusEnc>().ope_encoder_drain(m_encoder);
    systemEntries<OpusEnc>().ope_encoder_destroy(m_encoder);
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
