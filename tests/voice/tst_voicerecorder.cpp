// The recorder over a synthetic microphone: level readings, the take's length and bytes, restarts
// and failures, with the real Ogg Opus encoder where the bytes matter.

#include "oggdecode.h"
#include "oggopusencoder.h"
#include "reviewaudio.h"
#include "settle.h"
#include "syntheticinput.h"
#include "testmain.h"
#include "voicerecorder.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace vt;
using namespace vt::test;

namespace {

// An encoder that hands out fixed blocks, so the joining and the MIME fallback can be seen.
class ScriptedEncoder final : public AudioEncoder
{
public:
    ScriptedEncoder(QByteArrayList blocks, QString mime, std::function<void()> onFinish = {})
        : m_blocks(std::move(blocks))
        , m_mime(std::move(mime))
        , m_onFinish(std::move(onFinish))
    {}
    // The sample rate is ignored. The receiver is kept because blocks go out only in finish(), so
    // begin() must have run before it.
    void begin(int, BlockReceiver receiver) override { m_receiver = std::move(receiver); }
    void write(std::span<const float>) override {}
    void finish() override
    {
        // The callback runs before the first block is handed over, so a test can let time pass
        // while the recorder is still waiting for the encoder.
        if (m_onFinish)
            m_onFinish();
        for (const auto &block : m_blocks)
            m_receiver(block);
    }
    QString mimeType() const override { return m_mime; }

private:
    QByteArrayList m_blocks;
    QString m_mime;
    std::function<void()> m_onFinish;
    BlockReceiver m_receiver;
};

// An encoder that cannot start.
class RefusingEncoder final : public AudioEncoder
{
public:
    // It throws before using the receiver, so the failure comes up inside the recorder's start and
    // not at the stop.
    void begin(int, BlockReceiver) override
    {
        throw Error("EncodingError", "Opus encoder: refused");
    }
    void write(std::span<const float>) override {}
    void finish() override {}
    QString mimeType() const override { return {}; }
};

} // namespace

// Each test drives a recorder from two independent sides: samples pushed into the shared
// m_microphone, and time added to m_clock.ms. Pushing audio does not move the clock, so a take's
// duration and the amount of sound in it can differ on purpose. The recorders are made inside the
// tests and go away before these two members, which their factories reach through this.
class VoiceRecorderTest : public QObject
{
    Q_OBJECT
private:
    SyntheticMicrophone m_microphone;
    ManualClock m_clock;

    // An empty factory selects the real Ogg Opus encoder. Tests that need known bytes, a slow
    // finish or a failing start pass their own. The input factory builds its input on
    // m_microphone, so what a test pushes there reaches the recorder, and isOpen, opens and closes
    // show what the recorder did with the device.
    std::unique_ptr<VoiceRecorder> recorder(VoiceRecorder::EncoderFactory makeEncoder = {})
    {
        if (!makeEncoder)
            makeEncoder = [] { return std::make_unique<OggOpusEncoder>(); };
        return std::make_unique<VoiceRecorder>(
            [this] { return std::make_unique<SyntheticInput>(m_microphone); },
            std::move(makeEncoder), m_clock.function());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so neither the
    // counters and refusal of the microphone nor the time of the clock carry over from one row to
    // the next.
    void init()
    {
        m_microphone = {};
        m_clock = {};
    }

    void readingsAreZeroWhileIdle()
    {
        auto r = recorder();
        // The text passed in becomes the failure message, which tells the idle moments apart.
        auto zero = [&](const char *when) {
            const auto level = r->getLevel();
            QVERIFY2(level.rms == 0 && level.peak == 0 && r->durationSec() == 0, when);
        };
        zero("before start");
        QVERIFY(settle(r->start()).ok());
        m_microphone.push(sine(1, 0.1));
        // Only 0.1 s of sound was pushed, yet the duration must read 2.5: it comes from the clock
        // (2500 ms / 1000), not from counting samples.
        m_clock.ms += 2500;
        QCOMPARE(r->durationSec(), 2.5);
        QVERIFY(settle(r->stop()).ok());
        zero("after stop");
        QVERIFY(!m_microphone.isOpen);

        // The same recorder is started again after a stop, so this also covers reuse before the
        // cancel.
        QVERIFY(settle(r->start()).ok());
        m_microphone.push(sine(1, 0.1));
        QVERIFY(settle(r->cancel()).ok());
        zero("after cancel");
        QVERIFY2(!m_microphone.isOpen, "cancel releases the microphone");
    }

    // The expected values follow from the signal: a sine of amplitude A has an RMS of A times the
    // square root of 0.5, so about 0.707 at full scale. The half window holds 1024 samples of 0.5
    // and 1024 zeros, so its mean square is 1024 * 0.25 / 2048 = 0.125, while its peak stays 0.5.
    void levelOfTheLatestWindow_data()
    {
        QTest::addColumn<std::vector<float>>("input");
        QTest::addColumn<double>("rms");
        QTest::addColumn<double>("peak");
        QTest::newRow("silence") << silence(0.5) << 0.0 << 0.0;
        QTest::newRow("full-scale sine") << sine(1, 0.5) << std::sqrt(0.5) << 1.0;
        QTest::newRow("quiet sine") << sine(0.01, 0.5) << 0.01 * std::sqrt(0.5) << 0.01;
        // Only the last 2048 samples count: a loud start followed by 2048 silent ones reads 0.
        std::vector<float> loudThenQuiet = sine(1, 0.5);
        // Exactly one window of silence is added. One sample less would leave the last sample of
        // the sine inside the window.
        loudThenQuiet.insert(loudThenQuiet.end(), 2048, 0.0f);
        QTest::newRow("window moves on") << loudThenQuiet << 0.0 << 0.0;
        // Fewer than 2048 samples: the rest of the window is silence.
        QTest::newRow("half a window") << std::vector<float>(1024, 0.5f) << std::sqrt(0.125) << 0.5;
    }
    void levelOfTheLatestWindow()
    {
        QFETCH(std::vector<float>, input);
        QFETCH(double, rms);
        QFETCH(double, peak);
        auto r = recorder();
        QVERIFY(settle(r->start()).ok());
        // Arrives in device-sized blocks, as from the real microphone.
        for (std::size_t at = 0; at < input.size(); at += 2016) {
            // A block of 2016 samples is shorter than the 2048-sample window, so the level has to
            // be gathered across blocks. The minimum keeps the last, shorter block within the
            // input: 24000 loud and 2048 silent samples make 12 full blocks and one of 1856.
            const auto end = std::min(input.size(), at + 2016);
            m_microphone.push(std::vector<float>(input.begin() + at, input.begin() + end));
        }
        const auto level = r->getLevel();
        // The window need not hold a whole number of sine periods, so the RMS is compared with a
        // tolerance. On failure the measured value is printed.
        QVERIFY2(std::abs(level.rms - rms) < 0.005, qPrintable(QString::number(level.rms)));
        QVERIFY2(std::abs(level.peak - peak) < 0.005, qPrintable(QString::number(level.peak)));
    }

    void durationIsTakenWhenStopIsPressed()
    {
        // The encoder needs 1.5 s to finish; that time is not part of the take.
        auto r = recorder([this] {
            return std::make_unique<ScriptedEncoder>(QByteArrayList{"x"}, "audio/ogg",
                                                     [this] { m_clock.ms += 1500; });
        });
        QVERIFY(settle(r->start()).ok());
        // 41600 ms pass before the stop and 1500 ms more inside finish(). A duration read after
        // the encoder was done would be 43.1 instead of 41.6.
        m_clock.ms += 41600;
        const auto stopped = settle(r->stop());
        QVERIFY(stopped.ok());
        QCOMPARE(stopped.value->durationSec, 41.6);
    }

    void blocksAndType_data()
    {
        QTest::addColumn<QByteArrayList>("blocks");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sampleMime");
        // Qt Test turns a bare string literal in a row into a QString, which suits the type
        // columns. The bytes column needs an explicit QByteArray, or the row would not match its
        // declared type.
        QTest::newRow("typed") << QByteArrayList{"Ogg", "S1", "S2"} << "audio/ogg; codecs=opus"
                               << QByteArray("OggS1S2") << "audio/ogg; codecs=opus";
        QTest::newRow("empty blocks dropped") << QByteArrayList{"", "a", "", "b", ""} << "audio/ogg"
                                              << QByteArray("ab") << "audio/ogg";
        // An encoder that reports an empty type gives a sample typed audio/webm, the recorder's
        // fallback.
        QTest::newRow("no type reported")
            << QByteArrayList{"a"} << "" << QByteArray("a") << "audio/webm";
    }
    void blocksAndType()
    {
        QFETCH(QByteArrayList, blocks);
        QFETCH(QString, mime);
        // The factory captures the fetched blocks and type by reference. That holds because they
        // are declared before the recorder and so outlive it.
        auto r = recorder([&] { return std::make_unique<ScriptedEncoder>(blocks, mime); });
        QVERIFY(settle(r->start()).ok());
        const auto stopped = settle(r->stop());
        QVERIFY(stopped.ok());
        QTEST(stopped.value->bytes, "bytes");
        QTEST(stopped.value->mime, "sampleMime");
    }

    // A stop without a start succeeds instead of failing. The type is the audio/webm fallback and
    // not the Ogg type of the factory's encoder, since no take was encoded.
    void stopWithoutRecordingGivesAnEmptySample()
    {
        auto r = recorder();
        const auto stopped = settle(r->stop());
        QVERIFY(stopped.ok());
        QVERIFY(stopped.value->bytes.isEmpty());
        QCOMPARE(stopped.value->mime, "audio/webm");
        QCOMPARE(stopped.value->durationSec, 0.0);
    }

    // A microphone that delivers nothing, or Stop pressed before the first block: the take ends
    // like any other (too short, too quiet), through the real encoder.
    void takeThatHeardNothing()
    {
        m_microphone = SyntheticMicrophone{};
        auto r = recorder();
        QVERIFY(settle(r->start()).ok());
        m_clock.ms += 40;
        const auto stopped = settle(r->stop());
        QVERIFY(stopped.ok());
        QCOMPARE(stopped.value->durationSec, 0.04);
        QCOMPARE(stopped.value->mime, "audio/ogg; codecs=opus");
        // Both outcomes are accepted: a stream the decoder rejects, and one that decodes to no
        // samples.
        const auto decoded = decodeOggOpus(stopped.value->bytes);
        QVERIFY(!decoded || decoded->empty()); // no audio to play
    }

    // The microphone is unplugged, or the audio service dies, 3 s into a 40 s take: the level
    // reads silence from then on, not the last sound heard, and the stop still gives the take.
    void microphoneThatGoesAwayMidTake()
    {
        auto r = recorder();
        QVERIFY(settle(r->start()).ok());
        for (int i = 0; i < 50; ++i) // 3 s in 60 ms blocks
            m_microphone.push(sine(0.5, 0.06));
        // A sine of amplitude 0.5 has an RMS of about 0.354, so 0.3 shows that sound was being
        // heard before the unplugging.
        QVERIFY(r->getLevel().rms > 0.3);
        m_microphone.unplug();
        QCOMPARE(r->getLevel().rms, 0.0);
        QCOMPARE(r->getLevel().peak, 0.0);
        // The clock goes on after the unplugging, so the duration reads 40 s although only 3 s of
        // sound arrived.
        m_clock.ms += 40000;
        QCOMPARE(r->durationSec(), 40.0);
        // Losing the device does not make the recorder close its input. That is left to the stop,
        // checked at the end.
        QCOMPARE(m_microphone.closes, 0);

        const auto stopped = settle(r->stop());
        QVERIFY(stopped.ok());
        const auto decoded = decodeOggOpus(stopped.value->bytes);
        QVERIFY(decoded);
        // 50 blocks of 0.06 s are 144000 samples at 48 kHz. The count must be exact: sound heard
        // before the loss is kept, and no silence is added for the remaining 37 s.
        QCOMPARE(decoded->size(), std::size_t(3 * 48000));
        QVERIFY(m_microphone.closes > 0); // the stop still releases the input
    }

    void takeIsOggOpusOfItsLength()
    {
        auto r = recorder();
        QVERIFY(settle(r->start()).ok());
        for (int i = 0; i < 50; ++i) // 3 s in 60 ms blocks
            m_microphone.push(sine(0.5, 0.06));
        m_clock.ms += 3000;
        const auto stopped = settle(r->stop());
        QVERIFY(stopped.ok());
        QCOMPARE(stopped.value->mime, "audio/ogg; codecs=opus");
        // Each Ogg page begins with the bytes OggS, so the take must start directly with a page.
        QVERIFY(stopped.value->bytes.startsWith("OggS"));
        const auto decoded = decodeOggOpus(stopped.value->bytes);
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), std::size_t(3 * 48000));

        // The review plays the same take as 16-bit mono WAV at 48 kHz, decoded in memory.
        const auto review = decodeForReview(stopped.value->bytes);
        QVERIFY(review);
        // The fields are read at their fixed places in a 44-byte WAV header: WAVE at byte 8, the
        // channel count at 22 and the sample rate at 24. With two bytes a sample the whole file is
        // 44 + 288000 = 288044 bytes.
        QVERIFY(review->startsWith("RIFF") && review->mid(8, 4) == "WAVE");
        QCOMPARE(qFromLittleEndian<quint16>(review->constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(review->constData() + 24), quint32(48000));
        QCOMPARE(review->size(), 44 + 3 * 48000 * 2);
        // Its samples are the decoder's, rounded to 16 bits.
        const auto sampleAt = [&](int i) {
            return qFromLittleEndian<qint16>(review->constData() + 44 + 2 * i) / 32768.0;
        };
        // The review is compared with the decoded take, not with the sine that was pushed, so the
        // loss in Opus does not matter and the tolerance can be small. Index 143999 is the last
        // sample; its two bytes end exactly at byte 288044.
        for (int i : {1000, 50000, 143999})
            QVERIFY(std::abs(sampleAt(i) - (*decoded)[std::size_t(i)]) < 1e-3);
    }

    // An empty stream is a valid take without sound and gives a bare WAV header, whereas bytes
    // that are not a complete Ogg Opus stream give no value at all.
    void reviewAudioOfBrokenStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("decodable");
        QTest::newRow("nothing heard") << QByteArray() << true;
        QTest::newRow("not Ogg") << QByteArray("RIFF....WAVE") << false;
        // The length is given because the literal contains a zero byte, where a QByteArray built
        // without it would end.
        QTest::newRow("cut after the first page") << QByteArray("OggS\0\2", 6) << false;
    }
    void reviewAudioOfBrokenStreams()
    {
        QFETCH(QByteArray, stream);
        const auto review = decodeForReview(stream);
        QTEST(review.has_value(), "decodable");
        if (review)
            QCOMPARE(review->size(), 44); // a WAV without samples
    }

    // The encoder is used here without a recorder, to show that finish() is a necessary part of a
    // take: what was handed out before it holds no playable sound, and after it all 2 s are there,
    // 96000 samples.
    void undrainedStreamIsIncomplete()
    {
        QByteArray stream;
        OggOpusEncoder encoder;
        encoder.begin(48000, [&](const QByteArray &block) { stream += block; });
        encoder.write(sine(0.5, 2));
        const auto beforeFinish = decodeOggOpus(stream);
        QVERIFY2(!beforeFinish || beforeFinish->empty(), "audio before the drain");
        encoder.finish();
        const auto complete = decodeOggOpus(stream);
        QVERIFY(complete);
        QCOMPARE(complete->size(), std::size_t(2 * 48000));
    }

    void restartKeepsNothingOfTheLastTake()
    {
        auto r = recorder();
        QVERIFY(settle(r->start()).ok());
        m_microphone.push(sine(1, 5));
        m_clock.ms += 5000;
        QVERIFY(settle(r->stop()).ok());

        QVERIFY(settle(r->start()).ok());
        // The clock has not moved since the second start and nothing was pushed, so a value other
        // than zero here would come from the first take.
        QCOMPARE(r->durationSec(), 0.0);
        QCOMPARE(r->getLevel().peak, 0.0);
        m_microphone.push(sine(0.25, 1));
        m_clock.ms += 1000;
        const auto second = settle(r->stop());
        QVERIFY(second.ok());
        QCOMPARE(second.value->durationSec, 1.0);
        const auto decoded = decodeOggOpus(second.value->bytes);
        QVERIFY(decoded);
        // One second is expected. If the first take's sound were still queued, the stream would
        // hold up to 6 s, or 288000 samples.
        QCOMPARE(decoded->size(), std::size_t(48000));
        // Samples are compared by absolute value, since the loudest one may be negative. The
        // second take peaks at 0.25; the limit of 0.35 leaves room for the codec's deviation and
        // is still far below the first take's 1.0.
        const float loudest =
            std::abs(*std::max_element(decoded->begin(), decoded->end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); }));
        QVERIFY2(loudest < 0.35f, "a full-scale sample of the first take is still there");
    }

    void startFailures_data()
    {
        QTest::addColumn<bool>("hasCaptureService");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("errorName");
        QTest::newRow("no capture service") << false << "VoiceRecorder: нет доступа к mediaDevices"
                                            << "VoiceRecorderUnavailableError";
        QTest::newRow("device refused") << true << "the microphone could not be opened"
                                        << "VoiceCaptureError";
    }
    void startFailures()
    {
        QFETCH(bool, hasCaptureService);
        // The refusal is set for both rows. Without an input factory no device is asked, so that
        // row must report the missing service and not this text.
        m_microphone.refusal = "the microphone could not be opened";
        // An empty InputFactory stands for a system without audio capture. Both branches name the
        // type, because a lambda and an empty function have no common type of their own.
        VoiceRecorder r(
            hasCaptureService ? VoiceRecorder::InputFactory([this] {
                return std::make_unique<SyntheticInput>(m_microphone);
            })
                              : VoiceRecorder::InputFactory(),
            [] { return std::make_unique<OggOpusEncoder>(); }, m_clock.function());
        const auto started = settle(r.start());
        QVERIFY(!started.ok());
        QTEST(QString::fromStdString(*started.error), "error");
        QTEST(QString::fromStdString(*started.errorName), "errorName");
        QVERIFY(!m_microphone.isOpen);
        QCOMPARE(r.durationSec(), 0.0);

        // The promoter may try again once the device is free.
        m_microphone.refusal.reset();
        // A failed start must not block the next one: the refused device now opens, while the
        // recorder without a factory fails again.
        QCOMPARE(settle(r.start()).ok(), hasCaptureService);
    }

    // What happens while the device still opens (the system may be asking the promoter): the take
    // that was asked for ends, and nothing of it is left open or touched afterwards.
    void whileTheDeviceOpens_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<bool>("openAfterwards");
        QTest::addColumn<int>("opens");
        // Zero opens means that the pending open was given up before it completed, not that the
        // device was opened and then closed.
        QTest::newRow("stop") << "stop" << true << false << 0;
        QTest::newRow("cancel") << "cancel" << true << false << 0;
        QTest::newRow("teardown") << "teardown" << true << false << 0;
        // This is the one row where the first start ends without an error, although its recorder
        // is gone and nothing was opened.
        QTest::newRow("recorder dropped") << "drop" << false << false << 0;
        // The second start replaces the first, which fails. One open in total shows that the two
        // did not both reach the device.
        QTest::newRow("started again") << "start" << true << true << 1;
    }
    void whileTheDeviceOpens()
    {
        QFETCH(QString, then);
        QFETCH(bool, startFails);
        QFETCH(bool, openAfterwards);
        QFETCH(int, opens);
        m_microphone = SyntheticMicrophone{};
        m_microphone.openDelayMs = 20;
        // Sound is waiting at the moment of opening, so a device that did open shows up as a level
        // above zero in the last check.
        m_microphone.heardAtOpen = sine(0.5, 0.1);
        auto r = recorder();
        // The start is not awaited: it is still waiting out the 20 ms delay while the branches
        // below act on the recorder. Its error is captured in the outcome and read later.
        auto first = capture(r->start());
        std::optional<QCoro::Task<Outcome<>>> second;
        if (then == "stop") {
            const auto stopped = settle(r->stop());
            QVERIFY(stopped.ok());
            QVERIFY(stopped.value->bytes.isEmpty());
            QCOMPARE(stopped.value->durationSec, 0.0);
        } else if (then == "cancel") {
            QVERIFY(settle(r->cancel()).ok());
        } else if (then == "teardown") {
            r->teardown();
        } else if (then == "drop") {
            // The recorder is destroyed while its start is still suspended, so the start has to
            // end without touching it.
            r.reset();
        } else {
            second = capture(r->start());
        }
        // The event loop has to run for the delayed open to go on or be given up; this waits for
        // it without blocking.
        QTRY_VERIFY(first.isReady());
        const auto started = QCoro::waitFor(std::move(first));
        QCOMPARE(!started.ok(), startFails);
        if (second) {
            QTRY_VERIFY(second->isReady());
            QVERIFY(QCoro::waitFor(std::move(*second)).ok());
        }
        QTest::qWait(40); // the first device's open, had it gone on, would have ended by now
        QCOMPARE(m_microphone.isOpen, openAfterwards);
        QCOMPARE(m_microphone.opens, opens);
        // After the drop there is no recorder left to ask.
        if (r)
            QCOMPARE(r->getLevel().rms > 0, openAfterwards);
    }

    // No microphone when the screen opened, one plugged in later: the next start finds it.
    void microphoneIsLookedForAtEveryStart()
    {
        m_microphone = SyntheticMicrophone{};
        bool plugged = false;
        // The recorder is built while the factory would still throw, and building it succeeds: the
        // factory is called by start(), each time anew, and what it throws becomes the error of
        // that start.
        VoiceRecorder r(
            [&]() -> std::unique_ptr<AudioInput> {
                if (!plugged)
                    throw VoiceRecorderUnavailableError();
                return std::make_unique<SyntheticInput>(m_microphone);
            },
            [] { return std::make_unique<OggOpusEncoder>(); }, m_clock.function());
        QCOMPARE(settle(r.start()).errorName.value_or(""), "VoiceRecorderUnavailableError");
        plugged = true;
        QVERIFY(settle(r.start()).ok());
        QVERIFY(m_microphone.isOpen);
    }

    void encoderThatCannotStartLeavesTheMicrophoneClosed()
    {
        m_microphone = SyntheticMicrophone{};
        auto r = recorder([] { return std::make_unique<RefusingEncoder>(); });
        const auto started = settle(r->start());
        QCOMPARE(started.error.value_or(""), "Opus encoder: refused");
        // The device was opened before the encoder refused, so the start has to close it again on
        // its way out.
        QCOMPARE(m_microphone.opens, 1);
        QVERIFY(!m_microphone.isOpen);
    }

    // Both start and stop report the missing microphone, but cancel succeeds and the readings are
    // zero, so a caller can clean up and poll the level without a special case.
    void unavailableRecorderFailsAtOnce()
    {
        UnavailableRecorder r;
        const QString message = "VoiceRecorder: микрофон недоступен в этой среде";
        const auto started = settle(r.start());
        QCOMPARE(QString::fromStdString(started.error.value_or("")), message);
        QCOMPARE(started.errorName.value_or(""), "VoiceRecorderUnavailableError");
        QCOMPARE(QString::fromStdString(settle(r.stop()).error.value_or("")), message);
        QVERIFY(settle(r.cancel()).ok());
        QCOMPARE(r.getLevel().rms, 0.0);
        QCOMPARE(r.durationSec(), 0.0);
    }
};

VT_TEST_GUILESS_MAIN(VoiceRecorderTest)
#include "tst_voicerecorder.moc"
