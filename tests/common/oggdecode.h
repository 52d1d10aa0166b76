#pragma once

// Decodes an Ogg Opus stream with ffmpeg (fed through a pipe, so nothing lands on disk) into mono
// 48 kHz floats; nullopt when ffmpeg rejects the stream.

#include <QByteArray>
#include <QProcess>

#include <cstring>
#include <optional>
#include <vector>

namespace vt::test {

inline std::optional<std::vector<float>> decodeOggOpus(const QByteArray &stream)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "ogg", "-i", "pipe:0", "-f", "f32le", "-ac", "1",
                            "-ar", "48000", "pipe:1"});
    if (!ffmpeg.waitForStarted())
        return std::nullopt;
    ffmpeg.write(stream);
    ffmpeg.closeWriteChannel();
    QByteArray pcm;
    while (ffmpeg.state() != QProcess::NotRunning) {
        ffmpeg.waitForReadyRead(100);
        pcm += ffmpeg.readAllStandardOutput();
    }
    pcm += ffmpeg.readAllStandardOutput();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return std::nullopt;
    std::vector<float> samples(pcm.size() / sizeof(float));
    std::memcpy(samples.data(), pcm.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace vt::test
