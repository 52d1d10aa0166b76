/*
 * Turns an Ogg Opus take into a complete WAV file in memory. decodeForReview opens the bytes with
 * libopusfile, reads block after block into one little-endian 16-bit PCM buffer, and builds the
 * header last, because it needs the final data size. Failures come back as nullopt, never as a
 * partly decoded take.
 */
#include "reviewaudio.h"

#include "systemlibrary.h"

#include <QtEndian>

#include <array>
#include <cstdint>
#include <memory>
#include <opusfile.h>

namespace vt {
namespace {

constexpr int kRate = 48000; // libopusfile always decodes at 48 kHz

// libopusfile, read when the first take is reviewed.
struct OpusFile {
    SystemLibrary library{"libopusfile.so.0"};
    VT_SYSTEM_ENTRY(op_open_memory);
    VT_SYSTEM_ENTRY(op_channel_count);
    VT_SYSTEM_ENTRY(op_pcm_total);
    VT_SYSTEM_ENTRY(op_read);
    VT_SYSTEM_ENTRY(op_free);
};

// T sets the width of the field, so callers name it explicitly; WAV numbers are little-endian
// whatever the host.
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
    // The RIFF size leaves out the first 8 bytes of the file: 44 − 8 = 36, plus the data.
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
    // Answered before the library is looked up, so an empty take works without it.
    if (oggOpus.isEmpty())
        return wavHeader(1, 0); // a take that heard nothing
    const OpusFile &op = systemEntries<OpusFile>();
    if (!op.library.complete())
        return std::nullopt; // the take stays; only its review is silent
    int error = 0;
    std::unique_ptr<OggOpusFile, decltype(&::op_free)> file(
        op.op_open_memory(reinterpret_cast<const unsigned char *>(oggOpus.constData()),
                          std::size_t(oggOpus.size()), &error),
        op.op_free);
    if (!file)
        return std::nullopt;
    const int channels = op.op_channel_count(file.get(), -1);
    QByteArray pcm;
    const ogg_int64_t total = op.op_pcm_total(file.get(), -1);
    // Only a reservation: the total is negative when it cannot be determined, and the loop grows
    // the buffer anyway.
    if (total > 0)
        pcm.reserve(qsizetype(total) * channels * 2);
    std::array<opus_int16, 5760 * 2> block; // 120 ms, the longest Opus packet, in stereo
    for (;;) {
        // op_read counts samples per channel: 0 is the end, a negative value an error that
        // discards what was decoded so far. 960 stereo frames are 1920 values and add 3840 bytes.
        const int frames = op.op_read(file.get(), block.data(), int(block.size()), nullptr);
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
