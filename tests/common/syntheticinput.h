/*
 * Splits a fake microphone in two: a plain struct that the test sets and reads, and a thin
 * AudioInput that refers to it, so the test keeps its grip after handing the input away. Opening
 * stores the caller's callbacks in the struct, and pushing samples or unplugging calls them
 * directly. The struct must therefore outlive the input.
 */
#pragma once

// A stand-in microphone for tests: the test pushes the samples, and a manual clock decides how
// long the take lasted.

#include "audioinput.h"
#include "voicerecorder.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vt::test {

struct SyntheticMicrophone {
    int rate = 48000;
    std::optional<std::string> refusal; // open() fails with this message
    std::vector<float> heardAtOpen;     // delivered as soon as the device opens
    int openDelayMs = 0;                // how long opening takes, like a permission prompt
    bool isOpen = false;
    int opens = 0;
    int closes = 0;
    AudioInput::Receiver receiver;
    AudioInput::EndNotice ended;

    void push(const std::vector<float> &samples)
    {
        if (isOpen)
            receiver(samples);
    }
    // The device goes away mid-take, as when it is unplugged.
    void unplug()
    {
        if (!isOpen)
            return;
        isOpen = false;
        receiver = {};
        // Emptied before the call, so a handler that closes the input does not destroy the
        // callable while it runs.
        std::exchange(ended, {})();
    }
};

class SyntheticInput final : public AudioInput
{
public:
    explicit SyntheticInput(SyntheticMicrophone &microphone)
        : m_microphone(microphone)
    {}
    // Counts as a close too: one explicit close() and then destruction leave closes at 2.
    ~SyntheticInput() override { close(false); }

    QCoro::Task<> open(Receiver receiver, EndNotice ended) override
    {
        if (m_microphone.openDelayMs > 0) {
            // The input may be destroyed during the sleep; this copy lives in the coroutine frame
            // and tells so before any member is touched.
            const std::weak_ptr<int> alive = m_lifetime;
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_microphone.openDelayMs));
            if (alive.expired())
                co_return;
        }
        ++m_microphone.opens;
        if (m_microphone.refusal)
            throw VoiceCaptureError(*m_microphone.refusal);
        m_microphone.receiver = std::move(receiver);
        m_microphone.ended = std::move(ended);
        // Set before the push below, which drops samples while the device is not open.
        m_microphone.isOpen = true;
        m_microphone.push(m_microphone.heardAtOpen);
        co_return;
    }
    void close(bool) override
    {
        ++m_microphone.closes;
        m_microphone.isOpen = false;
        m_microphone.receiver = {};
        m_microphone.ended = {};
    }
    int sampleRate() const override { return m_microphone.rate; }

private:
    SyntheticMicrophone &m_microphone;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
};

struct ManualClock {
    double ms = 1000;
    VoiceRecorder::Clock function()
    {
        return [this] { return ms; };
    }
};

inline std::vector<float> sine(double amplitude, double seconds, int rate = 48000,
                               double frequency = 440)
{
    // The fraction is cut off: 0.5 s at 48000 gives 24000 samples.
    std::vector<float> samples(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return samples;
}

inline std::vector<float> silence(double seconds, int rate = 48000)
{
    return std::vector<float>(std::size_t(seconds * rate), 0.0f);
}

} // namespace vt::test
