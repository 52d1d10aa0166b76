/*
 * Records from the system's default microphone and hands the sound on as mono float samples.
 * open() obtains permission, settles the format and starts the source; from then on each arrival
 * of data runs readAvailable(), which cuts the bytes into whole frames, mixes them down and calls
 * the receiver. The end notice fires at most once per open(), and only when the source stops
 * without close().
 */
#include "microphoneinput.h"

#include "microphoneaccess.h"
#include "voicerecorder.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace vt {
namespace {

// 48 kHz mono is what the encoder works in natively; any other format the device offers is
// converted here instead.
QAudioFormat captureFormat(const QAudioDevice &device)
{
    QAudioFormat wanted;
    wanted.setSampleRate(48000);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    // The fallback may differ in rate, channel count and sample type. mixToMono() evens out the
    // last two and leaves the rate as it is.
    return device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
}

std::string describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return "the microphone could not be opened";
    case QAudio::IOError:
        return "the microphone stopped delivering audio";
    case QAudio::UnderrunError:
        return "the microphone delivered no audio";
    case QAudio::FatalError:
        return "the audio service failed";
    case QAudio::NoError:
        break;
    }
    // Also reached with NoError, when start() returns no device yet reports nothing wrong.
    return "the microphone failed";
}

// Scales one sample to the range -1 to 1. Unsigned bytes are centred on 128, so 0 gives -1 and 128
// gives 0; signed types are divided by the magnitude of their minimum, so an Int16 of -16384 gives
// -0.5. Floats pass unchanged. The copy through memcpy is needed because the bytes may not be
// aligned for the type.
template<typename Sample> float normalised(const char *at)
{
    Sample value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::is_same_v<Sample, float>)
        return value;
    else if constexpr (std::is_same_v<Sample, quint8>)
        return (value - 128) / 128.0f;
    else
        return float(value) / -float(std::numeric_limits<Sample>::min());
}

template<typename Sample>
void mix(const char *frames, qsizetype frameCount, int channels, std::vector<float> &mono)
{
    // Samples of one frame lie side by side: Int16 stereo has a stride of 4, so frame 3 starts at
    // byte 12.
    const qsizetype stride = qsizetype(sizeof(Sample)) * channels;
    for (qsizetype frame = 0; frame < frameCount; ++frame) {
        const char *at = frames + frame * stride;
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += normalised<Sample>(at + channel * sizeof(Sample));
        // The average, unlike the sum, cannot leave the range of its inputs: 0.5 and -0.1 give
        // 0.2.
        mono.push_back(sum / channels);
    }
}

} // namespace

// Appends one value per frame and leaves clearing to the caller; an unknown sample format appends
// nothing.
void mixToMono(const QAudioFormat &format, const char *frames, qsizetype frameCount,
               std::vector<float> &mono)
{
    const int channels = std::max(1, format.channelCount());
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        return mix<quint8>(frames, frameCount, channels, mono);
    case QAudioFormat::Int16:
        return mix<qint16>(frames, frameCount, channels, mono);
    case QAudioFormat::Int32:
        return mix<qint32>(frames, frameCount, channels, mono);
    case QAudioFormat::Float:
        return mix<float>(frames, frameCount, channels, mono);
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
        break;
    }
}

MicrophoneInput::MicrophoneInput() = default;

MicrophoneInput::~MicrophoneInput()
{
    close(false);
}

QCoro::Task<> MicrophoneInput::open(Receiver receiver, EndNotice ended)
{
    // The object may be destroyed during the wait, so no member may be touched after it until this
    // has been checked.
    const std::weak_ptr<int> alive = m_lifetime;
    const bool allowed = co_await requestMicrophoneAccess();
    if (alive.expired())
        co_return; // dropped while the system asked the promoter
    if (!allowed)
        throw VoiceCaptureError("access to the microphone is not allowed");

    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throw VoiceCaptureError("no microphone is connected");
    m_format = captureFormat(device);
    if (!m_format.isValid() || m_format.sampleFormat() == QAudioFormat::Unknown)
        throw VoiceCaptureError("the microphone offers no usable audio format");

    m_receiver = std::move(receiver);
    m_ended = std::move(ended);
    m_source = std::make_unique<QAudioSource>(device, m_format);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        // Read before close(), which destroys the source. close() also drops the end notice, so a
        // failed start reaches the caller only as the exception.
        const auto error = m_source->error();
        close(false);
        throw VoiceCaptureError(describe(error));
    }
    QObject::connect(m_device, &QIODevice::readyRead, m_source.get(), [this] { readAvailable(); });
    // Only close() stops the source on purpose. When the device goes away or the audio service
    // dies, the source stops by itself and may delete the device it handed out.
    QObject::connect(m_source.get(), &QAudioSource::stateChanged, m_source.get(),
                     [this](QAudio::State state) {
                         if (state == QAudio::StoppedState)
                             reportEnded();
                     });
    // A dying device can trigger this as well as the state change. With the source as context, the
    // connections end when close() destroys it.
    QObject::connect(m_device, &QObject::destroyed, m_source.get(), [this] { reportEnded(); });
}

void MicrophoneInput::reportEnded()
{
    // Emptied before the call, so a second signal finds nothing left to report.
    if (const auto ended = std::exchange(m_ended, {}))
        ended();
}

void MicrophoneInput::readAvailable()
{
    if (!m_device)
        return;
    // A read may end inside a frame. With 4-byte frames, 10 bytes give two frames, and the last 2
    // bytes wait here for the next read. open() refuses invalid formats, which keeps the divisor
    // below from being zero.
    m_partialFrame += m_device->readAll();
    const int frameBytes = m_format.bytesPerFrame();
    const qsizetype frameCount = m_partialFrame.size() / frameBytes;
    if (frameCount == 0)
        return;
    m_mono.clear();
    mixToMono(m_format, m_partialFrame.constData(), frameCount, m_mono);
    m_partialFrame.remove(0, frameCount * frameBytes);
    m_receiver(m_mono);
}

void MicrophoneInput::close(bool flush)
{
    if (!m_source)
        return;
    m_ended = {}; // the stop below is not the device's doing
    // Must come before stop(), while the device can still be read; it may call the receiver once
    // more. Bytes short of a whole frame are discarded.
    if (flush)
        readAvailable();
    m_source->stop(); // releases the device and ends the system's recording indicator
    m_source.reset();
    m_device = nullptr;
    m_partialFrame.clear();
}

} // namespace vt
