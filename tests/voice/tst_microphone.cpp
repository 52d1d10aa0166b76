// Real speech through the microphone of the test session: espeak-ng reads the onboarding's text,
// ffmpeg paces it at real time into the PulseAudio pipe source, and the recorder takes it from the
// default input as it would from a promoter's microphone.

#include "assessment.h"
#include "oggdecode.h"
#include "recordingscript.h"
#include "settle.h"
#include "testmain.h"
#include "voicerecorder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace vt;
using namespace vt::test;

namespace {

struct Take {
    VoiceSample sample;
    double averageRms = 0;
    int readings = 0;
};

} // namespace

class MicrophoneTest : public QObject
{
    Q_OBJECT
private:
    QString m_fifo = qEnvironmentVariable("VT_TEST_MIC_FIFO");

    // Records while the shell pipeline writes into the microphone, reading the level at 60 Hz as
    // the onboarding screen does.
    Take recordWhile(const QString &pipeline)
    {
        Take take;
        auto recorder = createVoiceRecorder();
        const auto started = settle(recorder->start());
        if (!started.ok()) {
            qWarning() << "start failed:" << QString::fromStdString(*started.error);
            return take;
        }
        QProcess feeder;
        feeder.start("sh", {"-c", pipeline + " > \"$VT_TEST_MIC_FIFO\""});
        double sum = 0;
        QTimer frames;
        QObject::connect(&frames, &QTimer::timeout, [&] {
            sum += recorder->getLevel().rms;
            ++take.readings;
        });
        frames.start(16);
        while (feeder.state() != QProcess::NotRunning)
            QTest::qWait(50); // the level readings go on meanwhile
        QTest::qWait(300);    // what is still in the pipe belongs to the take
        frames.stop();
        take.averageRms = take.readings ? sum / take.readings : 0;
        if (feeder.exitCode() != 0)
            qWarning() << "feeder failed:" << feeder.readAllStandardError();
        take.sample = settle(recorder->stop()).value.value_or(VoiceSample{});
        return take;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!m_fifo.isEmpty(), "run inside scripts/test-session"); }

    void speechPassesTheLevelRule()
    {
        qputenv("VT_READING_TEXT", kReadingText.toUtf8());
        const Take take =
            recordWhile("espeak-ng -v ru -s 210 --stdout \"$VT_READING_TEXT\" | "
                        "ffmpeg -v error -re -i pipe:0 -f s16le -ar 48000 -ac 1 pipe:1");
        const VoiceSample &sample = take.sample;
        QCOMPARE(sample.mime, "audio/ogg; codecs=opus");
        QVERIFY2(sample.durationSec > 20 && sample.durationSec < 35,
                 qPrintable(QString::number(sample.durationSec)));

        const auto decoded = decodeOggOpus(sample.bytes);
        QVERIFY(decoded);
        const double decodedSec = decoded->size() / 48000.0;
        QVERIFY2(
            std::abs(decodedSec - sample.durationSec) < 1.0,
            qPrintable(
                QString("decoded %1 s of a %2 s take").arg(decodedSec).arg(sample.durationSec)));

        const SampleAssessment assessment = assessSample(sample.durationSec, take.averageRms);
        qInfo("take %.2f s, decoded %.2f s, %d readings, average level %.1f dB", sample.durationSec,
              decodedSec, take.readings, assessment.levelDb);
        QVERIFY2(assessment.levelDb >= -40, qPrintable(QString::number(assessment.levelDb)));
        QVERIFY2(assessment.reasons.isEmpty(), qPrintable(assessment.reasons.join(" | ")));
    }

    void silenceFailsTheLevelRule()
    {
        const Take take = recordWhile("ffmpeg -v error -re -f lavfi -i anullsrc=r=48000:cl=mono "
                                      "-t 3 -f s16le -ar 48000 -ac 1 pipe:1");
        QVERIFY(take.readings > 100);
        QVERIFY(take.sample.durationSec > 2.5);
        const SampleAssessment assessment = assessSample(take.sample.durationSec, take.averageRms);
        QVERIFY(assessment.levelDb < -40);
        QVERIFY(assessment.reasons.contains(
            "Слишком тихо или много фонового шума. Подойдите ближе к микрофону, уберите шум."));
    }
};

VT_TEST_GUILESS_MAIN(MicrophoneTest)
#include "tst_microphone.moc"
