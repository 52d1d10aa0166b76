#pragma once

#include "audioinput.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <QPointer>

#include <memory>
#include <vector>

class QAudioSource;

namespace vt {

// The default microphone through Qt Multimedia. QAudioSource hands over the device's samples
// untouched (no echo cancellation, noise suppression or gain control); they are mixed to mono
// here. On macOS the first open() raises the system's microphone prompt.
class MicrophoneInput final : public AudioInput
{
public:
    MicrophoneInput();
    ~MicrophoneInput() override;

    QCoro::Task<> open(Receiver receiver, EndNotice ended) override;
    void close(bool flush) override;
    int sampleRate() const override { return m_format.sampleRate(); }

private:
    void readAvailable();
    void reportEnded();

    std::unique_ptr<QAudioSource> m_source;
    // Owned by m_source, which deletes it by itself when the audio service fails.
    QPointer<QIODevice> m_device;
    QAudioFormat m_format;
    Receiver m_receiver;
    EndNotice m_ended;
    QByteArray m_partialFrame;
    std::vector<float> m_mono;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(); // outlived by a pending open()
};

// Mixes interleaved frames of any Qt sample format down to mono floats; appends to mono.
void mixToMono(const QAudioFormat &format, const char *frames, qsizetype frameCount,
               std::vector<float> &mono);

} // namespace vt
