// The audio service dies in the middle of a take: a PulseAudio server of the test's own, with a
// tone as its microphone, is killed while the recorder records from it.

#include "settle.h"
#include "testmain.h"
#include "voicerecorder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;
using namespace vt::test;

class AudioServiceLossTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_runtime;
    QProcess m_server;

    bool serverAnswers()
    {
        QProcess info;
        info.start("pactl", {"info"});
        return info.waitForFinished(2000) && info.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Qt Multimedia connects once per process, so the variable is set before its first use.
        const QString socket = m_runtime.filePath("native");
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
        // Off the session bus and the display, where the session's own server holds the names.
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        environment.remove("DISPLAY");
        m_server.setProcessEnvironment(environment);
        m_server.start("pulseaudio",
                       {"--daemonize=no", "--exit-idle-time=-1", "-n",
                        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                        "--load=module-sine-source source_name=tone frequency=440",
                        "--load=module-null-sink sink_name=quiet"});
        QVERIFY(m_server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(serverAnswers(), 10000);
        QCOMPARE(QProcess::execute("pactl", {"set-default-source", "tone"}), 0);
    }

    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished();
    }

    // The level falls to silence once the service is gone, and Stop gives what was heard.
    void serviceDiesMidTake()
    {
        auto recorder = createVoiceRecorder();
        QVERIFY(settle(recorder->start()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(recorder->getLevel().rms > 0.1, 5000);
        QTest::qWait(500);

        m_server.kill();
        QVERIFY(m_server.waitForFinished());
        QTRY_COMPARE_WITH_TIMEOUT(recorder->getLevel().rms, 0.0, 5000);

        const auto stopped = settle(recorder->stop());
        QVERIFY(stopped.ok());
        QCOMPARE(stopped.value->mime, "audio/ogg; codecs=opus");
        QVERIFY(stopped.value->bytes.startsWith("OggS"));
    }
};

VT_TEST_GUILESS_MAIN(AudioServiceLossTest)
#include "tst_audioserviceloss.moc"
