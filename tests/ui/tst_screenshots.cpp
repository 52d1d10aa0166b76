// Grabs of the real window under Xvfb (so shadows render), written to build/ci/tests/ui/screens/
// for a person to compare with the design: the pairing screen empty, with an error and busy, and
// the tabbed layout with the sidebar.

#include "approot.h"
#include "blobregistry.h"
#include "contentpolicy.h"
#include "emulatorprocess.h"
#include "httptransport.h"
#include "mainwindow.h"
#include "motionpreference.h"
#include "scenetest.h"
#include "voicestore.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::findItem;
using vt::test::StoredVoice;

class ScreenshotsTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    ContentPolicy m_policy{QString::fromStdString(m_emulator.origin())};
    BlobRegistry m_blobs;
    QNetworkAccessManager m_network;
    MotionPreference m_motion{[] { return true; }}; // grabs of the settled look
    AppRoot *m_root = nullptr;
    std::unique_ptr<MainWindow> m_window;
    QDir m_out;

    QQuickItem *item(const QString &name) { return findItem(m_window->contentItem(), name); }
    void grab(const QString &name)
    {
        QTest::qWait(300);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(720, 900));
        QVERIFY(image.save(m_out.filePath(name + ".png")));
    }
    void enterCode(const QString &code)
    {
        auto *field = item("codeField");
        field->forceActiveFocus();
        for (const QChar c : code)
            QTest::keyClick(m_window.get(), c.toLatin1());
        auto *button = item("connectButton");
        QTest::mouseClick(
            m_window.get(), Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("grabs need a real display (xcb under Xvfb)");
        QVERIFY(m_emulator.running());
        m_motion.provideToQml();
        m_out = QDir(QCoreApplication::applicationDirPath() + "/screens");
        m_out.mkpath(".");
    }

    void init()
    {
        m_emulator.reset();
        m_window =
            std::make_unique<MainWindow>(m_policy, m_blobs, [this]() -> std::unique_ptr<QObject> {
                auto root = std::make_unique<AppRoot>(AppRootContext{
                    nullptr, &m_blobs,
                    std::make_shared<NetworkTransport>(m_network, m_emulator.origin()),
                    m_emulator.origin(), [](NativeBridge *) -> std::unique_ptr<VoiceStore> {
                        return std::make_unique<StoredVoice>();
                    }});
                m_root = root.get();
                return root;
            });
        m_window->loadScene();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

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
