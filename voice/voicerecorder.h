#pragma once

#include "audioencoder.h"
#include "audioinput.h"
#include "error.h"
#include "levelwindow.h"
#include "voicesample.h"

#include <QByteArrayList>
#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace vt {

// No microphone capture is possible here at all.
class VoiceRecorderUnavailableError : public Error
{
public:
    explicit VoiceRecorderUnavailableError(
        const std::string &detail = "микрофон недоступен в этой среде")
        : Error("VoiceRecorderUnavailableError", "VoiceRecorder: " + detail)
    {}
};

// The capture service's own failure: permission refused, no device, device busy.
class VoiceCaptureError : public Error
{
public:
    explicit VoiceCaptureError(std::string message)
        : Error("VoiceCaptureError", std::move(message))
    {}
};

// Records one continuous take at a time: start(), level and duration readings at any moment, then
// stop() for the sample or cancel(). Afterwards it is idle again and can record a new take.
class AbstractVoiceRecorder
{
public:
    virtual ~AbstractVoiceRecorder() = default;

    virtual QCoro::Task<> start() = 0;
    virtual VoiceLevel getLevel() const = 0;
    virtual double durationSec() const = 0;
    virtual QCoro::Task<VoiceSample> stop() = 0;
    virtual QCoro::Task<> cancel() = 0;
};

// The microphone recorder: raw input (no echo cancellation, noise suppression or gain control),
// a level window over the latest samples, and the take encoded as it arrives, kept in memory.
class VoiceRecorder final : public AbstractVoiceRecorder
{
public:
    using InputFactory = std::function<std::unique_ptr<AudioInput>()>;
    using EncoderFactory = std::function<std::unique_ptr<AudioEncoder>()>;
    using Clock = std::function<double()>; // monotonic, milliseconds

    // An empty input factory stands for a platform without a capture service; the factory itself
    // may fail a start (no input there right now).
    VoiceRecorder(InputFactory makeInput, EncoderFactory makeEncoder, Clock now = {});
    ~VoiceRecorder() override;

    QCoro::Task<> start() override;
    VoiceLevel getLevel() const override;
    double durationSec() const override;
    QCoro::Task<VoiceSample> stop() override;
    QCoro::Task<> cancel() override;
    // Releases the microphone and forgets the take at once.
    void teardown();

private:
    void receive(std::span<const float> mono);
    void inputEnded();

    InputFactory m_makeInput;
    EncoderFactory m_makeEncoder;
    Clock m_now;
    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<AudioEncoder> m_encoder;
    std::unique_ptr<LevelWindow> m_window;
    QByteArrayList m_chunks;
    double m_startedAt = 0;
    bool m_recording = false; // the device is open and the encoder has begun
    std::uint64_t m_take = 0; // changes whenever the current take ends
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(); // outlived by a pending start()
};

// Stands in where there is no capture service: starting and stopping fail at once.
class UnavailableRecorder final : public AbstractVoiceRecorder
{
public:
    QCoro::Task<> start() override;
    VoiceLevel getLevel() const override { return {}; }
    double durationSec() const override { return 0; }
    QCoro::Task<VoiceSample> stop() override;
    QCoro::Task<> cancel() override;
};

// The microphone recorder over Qt Multimedia and Ogg Opus. Each start looks for the system's
// audio inputs anew and fails with VoiceRecorderUnavailableError when there is none.
std::unique_ptr<AbstractVoiceRecorder> createVoiceRecorder();

} // namespace vt
