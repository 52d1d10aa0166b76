#include "voicerecorder.h"

#include "microphoneinput.h"
#include "oggopusencoder.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>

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
    m_input = m_makeInput();
    m_window = std::make_unique<LevelWindow>();
    m_chunks.clear();
    m_encoder = m_makeEncoder();
    std::exception_ptr failure;
    try {
        co_await m_input->open([this](std::span<const float> mono) { receive(mono); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return; // the recorder went away while the device opened
    if (failure) {
        teardown(); // releases whatever the failed start had opened
        std::rethrow_exception(failure);
    }
    // The input's rate is known only once it is open; blocks arrive as events, so none comes
    // before the encoder has begun.
    m_encoder->begin(m_input->sampleRate(), [this](const QByteArray &block) {
        if (!block.isEmpty())
            m_chunks.append(block);
    });
    m_startedAt = m_now();
}

void VoiceRecorder::receive(std::span<const float> mono)
{
    if (!m_window || !m_encoder)
        return;
    m_window->push(mono);
    m_encoder->write(mono);
}

VoiceLevel VoiceRecorder::getLevel() const
{
    return m_window ? m_window->level() : VoiceLevel{};
}

double VoiceRecorder::durationSec() const
{
    return m_startedAt != 0 ? (m_now() - m_startedAt) / 1000 : 0;
}

QCoro::Task<VoiceSample> VoiceRecorder::stop()
{
    VoiceSample sample;
    sample.durationSec = durationSec(); // the length is the moment of the stop, not of the drain
    if (m_encoder) {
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
    if (QMediaDevices::audioInputs().isEmpty())
        return std::make_unique<UnavailableRecorder>();
    return std::make_unique<VoiceRecorder>([] { return std::make_unique<MicrophoneInput>(); },
                                           [] { return std::make_unique<OggOpusEncoder>(); });
}

} // namespace vt
