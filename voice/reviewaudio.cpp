#include "reviewaudio.h"

#include <QtEndian>

#include <array>
#include <cstdint>
#include <memory>
#include <opusfile.h>

namespace vt {
namespace {

constexpr int kRate = 48000; // libopusfile always decodes at 48 kHz

struct OpusFileCloser {
    void operator()(OggOpusFile *file) const { op_free(file); }
};

template<class T> void append(QByteArray &out, T value)
{
    std::array<char, sizeof(T)> bytes;
    qToLittleEndian(value, bytes.data());
    out.append(bytes.data(), bytes.size());
}

QByteArray wavHeader(int channels, qsizetype dataBytes)
{
    QByteArray header;
    header.reserve(44);
    header.append("RIFF");
    append<std::uint32_t>(header, std::uint32_t(36 + dataBytes));
    header.append("WAVEfmt ");
    append<std::uint32_t>(header, 16);
    append<std::uint16_t>(header, 1); // PCM
    append<std::uint16_t>(header, std::uint16_t(channels));
    append<std::uint32_t>(header, kRate);
    append<std::uint32_t>(header, std::uint32_t(kRate * channels * 2));
    append<std::uint16_t>(header, std::uint16_t(channels * 2));
    append<std::uint16_t>(header, 16);
    header.append("data");
    append<std::uint32_t>(header, std::uint32_t(dataBytes));
    return header;
}

} // namespace

std::optional<QByteArray> decodeForReview(const QByteArray &oggOpus)
{
    if (oggOpus.isEmpty())
        return wavHeader(1, 0); // a take that heard nothing
    int error = 0;
    std::unique_ptr<OggOpusFile, OpusFileCloser> file(
        op_open_memory(reinterpret_cast<const unsigned char *>(oggOpus.constData()),
                       std::size_t(oggOpus.size()), &error));
    if (!file)
        return std::nullopt;
    const int channels = op_channel_count(file.get(), -1);
    QByteArray pcm;
    const ogg_int64_t total = op_pcm_total(file.get(), -1);
    if (total > 0)
        pcm.reserve(qsizetype(total) * channels * 2);
    std::array<opus_int16, 5760 * 2> block; // 120 ms, the longest Opus packet, in stereo
    for (;;) {
        const int frames = op_read(file.get(), block.data(), int(block.size()), nullptr);
        if (frames == 0)
            break;
        if (frames < 0)
            return std::nullopt;
        const qsizetype values = qsizetype(frames) * channels;
        const qsizetype at = pcm.size();
        pcm.resize(at + values * 2);
        qToLittleEndian<opus_int16>(block.data(), values, pcm.data() + at);
    }
    return wavHeader(channels, pcm.size()) + pcm;
}

} // namespace vt
