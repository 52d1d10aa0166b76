#include "voicerecorder.h"

#include "mediaframework.h"
#include "oggopusencoder.h"

#include <QElapsedTimer>

namespace vt {
namespace {

double monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

VoiceRecorder::VoiceRecorder(InputFactory makeInput, EncoderFactory makeEncoder, Clock now)
    : m_makeInput(std::move(makeInput))
    , m_makeEncoder(std::move(makeEncoder))
    , m_now(now ? std::move(now) : Clock(monotonicMs))
{}

VoiceRecorder::~VoiceRecorder()
{
    teardown();
}

QCoro::Task<> VoiceRecorder::start()
{
    if (!m_makeInput)
        throw VoiceRecorderUnavailableError("нет доступа к mediaDevices");
    teardown(); // a take still running is dropped, never mixed into the new one
    const std::weak_ptr<int> alive = m_lifetime;
    const std::uint64_t take = m_take;
    m_input = m_makeInput();
    m_window = std::make_unique<LevelWindow>();
    m_chunks.clear();
    m_encoder = m_makeEncoder();
    std::exception_ptr failure;
    try {
        co_await m_input->open([this](std::span<const float> mono) { receive(mono); },
                               [this] { inputEnded(); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return; // the recorder went away while the device opened
    if (take != m_take) {
        // Stopped, cancelled or started anew while the device opened: teardown dropped the
        // input, whose open() then ends without opening anything.
        throw VoiceCaptureError("the take ended before the microphone opened");
    }
    if (failure) {
        teardown(); // releases whatever the failed start had opened
        std::rethrow_exception(failure);
    }
    // The input's rate is known only once it is open; blocks arrive as events, so none comes
    // before the encoder has begun.
    try {
        m_encoder->begin(m_input->sampleRate(), [this](const QByteArray &block) {
            if (!block.isEmpty())
                m_chunks.append(block);
        });
    } catch (...) {
        teardown(); // the microphone does not stay open without an encoder
        throw;
    }
    m_startedAt = m_now();
    m_recording = true;
}

void VoiceRecorder::receive(std::span<const float> mono)
{
    if (!m_window || !m_encoder)
        return;
    m_window->push(mono);
    m_encoder->write(mono);
}

void VoiceRecorder::inputEnded()
{
    // Like a level analyser on a stream that has ended: silence from here on. The take keeps
    // what it heard and its clock runs on, so a microphone that went away mid-take cannot pass
    // as speech at its last level.
    if (m_window)
        m_window->clear();
}

VoiceLevel VoiceRecorder::getLevel() const
{
    return m_window ? m_window->level() : VoiceLevel{};
}

double VoiceRecorder::durationSec() const
{
    return m_recording ? (m_now() - m_startedAt) / 1000 : 0;
}

QCoro::Task<VoiceSample> VoiceRecorder::stop()
{
    VoiceSample sample;
    sample.durationSec = durationSec(); // the length is the moment of the stop, not of the drain
    if (m_recording) {
        m_input->close(true); // what the device still buffers belongs to the take
        m_encoder->finish();
        sample.bytes = m_chunks.join();
        sample.mime = m_encoder->mimeType();
    }
    if (sample.mime.isEmpty())
        sample.mime = QStringLiteral("audio/webm");
    teardown();
    co_return sample;
}

QCoro::Task<> VoiceRecorder::cancel()
{
    teardown();
    co_return;
}

void VoiceRecorder::teardown()
{
    ++m_take; // a start still waiting for its device sees that its take is over
    m_recording = false;
    if (m_input)
        m_input->close(false);
    m_input.reset();
    m_encoder.reset();
    m_window.reset();
    m_chunks.clear();
    m_startedAt = 0;
}

QCoro::Task<> UnavailableRecorder::start()
{
    throw VoiceRecorderUnavailableError();
    co_return;
}

QCoro::Task<VoiceSample> UnavailableRecorder::stop()
{
    throw VoiceRecorderUnavailableError();
    co_return {};
}

QCoro::Task<> UnavailableRecorder::cancel()
{
    co_return;
}

std::unique_ptr<AbstractVoiceRecorder> createVoiceRecorder()
{
    // The system is asked at every start, so a microphone plugged in after the screen opened is
    // found; with no audio input at all the start fails as where there is no capture service.
    return std::make_unique<VoiceRecorder>(
        []() -> std::unique_ptr<AudioInput> {
            auto &media = mediaFramework();
            auto microphone = media.hasAudioInput() ? media.createMicrophone() : nullptr;
            if (!microphone)
                throw VoiceRecorderUnavailableError();
            return microphone;
        },
        [] { return std::make_unique<OggOpusEncoder>(); });
}

} // namespace vt
