// Grabs of the real window under Xvfb (so shadows render), written to build/ci/tests/ui/screens/
// for a person to compare with the design: the pairing screen empty, with an error and busy, and
// the tabbed layout with the sidebar.

#include "emulatorprocess.h"
#include "scenefixture.h"
#include "voicestore.h"

#include <QDir>
#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::SceneFixture;
using vt::test::StoredVoice;

class ScreenshotsTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    QDir m_out;

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    void grab(const QString &name)
    {
        QTest::qWait(300);
        const QImage image = m_scene.window->grabWindow();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(720, 900));
        QVERIFY(image.save(m_out.filePath(name + ".png")));
    }
    void enterCode(const QString &code)
    {
        m_scene.typeInto("codeField", code);
        m_scene.click("connectButton");
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("grabs need a real display (xcb under Xvfb)");
        QVERIFY(m_emulator.running());
        m_scene.context.makeVoiceStore = [](NativeBridge *) -> std::unique_ptr<VoiceStore> {
            return std::make_unique<StoredVoice>();
        };
        m_out = QDir(QCoreApplication::applicationDirPath() + "/screens");
        m_out.mkpath(".");
    }

    void init()
    {
        m_emulator.reset();
        QVERIFY(m_scene.open());
    }
    void cleanup() { m_scene.close(); }

    void pairingEmpty() { grab("pairing-empty"); }

    void pairingError()
    {
        enterCode(":no-device");
        QTRY_VERIFY(item("errorLine")->isVisible());
        grab("pairing-error");
    }

    void pairingBusy()
    {
        m_emulator.fault({{"method", "POST"}, {"path", "/v1/devices/token"}, {"delay_ms", 3000}});
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_COMPARE(item("connectButton")->property("text").toString(),
                     QStringLiteral("Подключение…"));
        grab("pairing-busy");
        QTRY_VERIFY_WITH_TIMEOUT(item("sidebar"), 10000); // let the exchange finish
    }

    void tabbedLayoutWithSidebar()
    {
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        grab("tabbed-feed");
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "tst_screenshots.moc"
