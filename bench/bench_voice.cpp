// The voice path: encoding a take with level metering against real time, the cost of one level
// reading against a 60 Hz frame, and saving and loading a 60-second sample through the encrypted
// store (AES-GCM, SQLite file, base64).

#include "levelwindow.h"
#include "microphoneinput.h"
#include "oggopusencoder.h"
#include "scriptedbridge.h"
#include "settle.h"
#include "voicekeystore.h"
#include "voicestore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 2016; // what PulseAudio hands over every 42 ms

// Speech-like Int16 input: a voiced tone with wandering pitch and syllable-rate loudness, plus
// noise, so the encoder has real work to do.
std::vector<qint16> speechLikeInput(double seconds)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.02);
    std::vector<qint16> samples(std::size_t(seconds * kRate));
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double pitch = 140 + 40 * std::sin(2 * std::numbers::pi * 0.7 * t);
        phase += 2 * std::numbers::pi * pitch / kRate;
        const double syllables = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t);
        const double voice = syllables * (0.3 * std::sin(phase) + 0.1 * std::sin(3 * phase) +
                                          0.05 * std::sin(5 * phase));
        samples[i] = qint16(std::clamp(voice + noise(random), -1.0, 1.0) * 32767);
    }
    return samples;
}

// The format the microphone delivers at its best: 48 kHz mono Int16.
QAudioFormat inputFormat()
{
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

std::vector<float> asFloats(const std::vector<qint16> &input)
{
    std::vector<float> mono;
    vt::mixToMono(inputFormat(), reinterpret_cast<const char *>(input.data()),
                  qsizetype(input.size()), mono);
    return mono;
}

// What the recorder does with every block the microphone delivers: mix to mono floats, feed the
// level window, encode. Reported as multiples of real time.
void encodeAndMeterOneMinute(benchmark::State &state)
{
    const auto input = speechLikeInput(60);
    const QAudioFormat format = inputFormat();
    std::vector<float> mono;
    std::size_t bytes = 0;
    for (auto _ : state) {
        vt::LevelWindow window;
        vt::OggOpusEncoder encoder;
        bytes = 0;
        encoder.begin(kRate, [&](const QByteArray &block) { bytes += block.size(); });
        for (std::size_t at = 0; at < input.size(); at += kBlock) {
            const auto count = std::min<std::size_t>(kBlock, input.size() - at);
            mono.clear();
            vt::mixToMono(format, reinterpret_cast<const char *>(input.data() + at),
                          qsizetype(count), mono);
            window.push(mono);
            encoder.write(mono);
        }
        encoder.finish();
        benchmark::DoNotOptimize(window.level());
    }
    state.counters["realtime_x"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["opus_bytes"] = double(bytes);
}
BENCHMARK(encodeAndMeterOneMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

// One reading of the 2048-sample window, as the screen takes once per frame (a frame is 16.7 ms).
void levelReading(benchmark::State &state)
{
    vt::LevelWindow window;
    const auto input = speechLikeInput(0.1);
    window.push(asFloats(input));
    for (auto _ : state)
        benchmark::DoNotOptimize(window.level());
}
BENCHMARK(levelReading)->Unit(benchmark::kMicrosecond);

// A 60-second Opus take, encoded once.
const QByteArray &oneMinuteTake()
{
    static const QByteArray take = [] {
        const auto mono = asFloats(speechLikeInput(60));
        QByteArray stream;
        vt::OggOpusEncoder encoder;
        encoder.begin(kRate, [&](const QByteArray &block) { stream += block; });
        encoder.write(mono);
        encoder.finish();
        return stream;
    }();
    return take;
}

struct StoreOnDisk {
    QTemporaryDir dir;
    vt::test::ScriptedBridge bridge; // the credential store in memory: its latency is not ours
    vt::VoiceStore store{
        std::make_unique<vt::VoiceKeyStore>(bridge),
        std::make_unique<vt::VoiceDatabase>(dir.filePath("vitrella-voice.sqlite"))};
};

void saveOneMinuteSample(benchmark::State &state)
{
    StoreOnDisk disk;
    const vt::VoiceSample sample{oneMinuteTake(), "audio/ogg; codecs=opus", 60};
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::test::settle(disk.store.saveEncrypted(sample)));
    state.counters["sample_bytes"] = double(sample.bytes.size());
}
BENCHMARK(saveOneMinuteSample)->Unit(benchmark::kMillisecond);

// Loading reads the record from the database each time, as a fresh start of the app would.
void loadOneMinuteSample(benchmark::State &state)
{
    StoreOnDisk disk;
    vt::test::settle(disk.store.saveEncrypted({oneMinuteTake(), "audio/ogg; codecs=opus", 60}));
    for (auto _ : state) {
        state.PauseTiming();
        vt::VoiceStore fresh(
            std::make_unique<vt::VoiceKeyStore>(disk.bridge),
            std::make_unique<vt::VoiceDatabase>(disk.dir.filePath("vitrella-voice.sqlite")));
        state.ResumeTiming();
        const auto b64 = vt::test::settle(fresh.loadRefB64());
        if (!b64.value || !*b64.value)
            state.SkipWithError("the sample did not load");
        benchmark::DoNotOptimize(b64);
    }
}
BENCHMARK(loadOneMinuteSample)->Unit(benchmark::kMillisecond);

} // namespace
