// The pairing screen in the real scene, against the stand-in platform and the Secret Service of
// the test session.

#include "appidentity.h"
#include "approot.h"
#include "blobregistry.h"
#include "contentpolicy.h"
#include "credentialstore.h"
#include "emulatorprocess.h"
#include "hostbridge.h"
#include "httptransport.h"
#include "mainwindow.h"
#include "motionpreference.h"
#include "scenetest.h"
#include "securestoragehandler.h"
#include "settle.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::findItem;
using vt::test::settle;
using vt::test::StoredVoice;

class PairingScreenTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    ContentPolicy m_policy{QString::fromStdString(m_emulator.origin())};
    BlobRegistry m_blobs;
    QNetworkAccessManager m_network;
    MotionPreference m_motion{[] { return true; }};
    KeychainCredentialStore m_credentials{AppIdentity::identifier};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_bridge{m_handler};
    bool m_voiceStored = false;
    AppRoot *m_root = nullptr;
    std::unique_ptr<MainWindow> m_window;

    QQuickItem *item(const QString &name) { return findItem(m_window->contentItem(), name); }

    void typeCode(const QString &code)
    {
        auto *field = item("codeField");
        QVERIFY(field);
        field->forceActiveFocus();
        field->setProperty("text", QString());
        for (const QChar c : code)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }
    void press(const QString &name)
    {
        auto *button = item(name);
        QVERIFY(button);
        const QPointF centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    std::optional<std::string> stored(const char *key)
    {
        return *settle(secureGet(m_bridge, key)).value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        m_motion.provideToQml();
    }

    void init()
    {
        m_emulator.reset();
        QVERIFY(settle(KeychainTokenStore(m_bridge).clear()).ok());
        m_window =
            std::make_unique<MainWindow>(m_policy, m_blobs, [this]() -> std::unique_ptr<QObject> {
                auto root = std::make_unique<AppRoot>(AppRootContext{
                    &m_bridge, &m_blobs,
                    std::make_shared<NetworkTransport>(m_network, m_emulator.origin()),
                    m_emulator.origin(), [this](NativeBridge *) -> std::unique_ptr<VoiceStore> {
                        if (m_voiceStored)
                            return std::make_unique<StoredVoice>();
                        return std::make_unique<VoiceStore>(nullptr, nullptr);
                    }});
                m_root = root.get();
                return root;
            });
        m_window->loadScene();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void goodCodeLeadsOn_data()
    {
        QTest::addColumn<bool>("voiceStored");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("layout");
        QTest::newRow("no sample: onboarding, centred")
            << false << int(AppRoot::Screen::Onboarding) << "centredLayout";
        QTest::newRow("sample present: feed, tabbed")
            << true << int(AppRoot::Screen::Feed) << "tabbedLayout";
    }
    void goodCodeLeadsOn()
    {
        QFETCH(bool, voiceStored);
        QFETCH(int, screen);
        QFETCH(QString, layout);
        m_voiceStored = voiceStored;
        m_window->restartScene();
        const QString code = QString::fromStdString(m_emulator.pairingCode());
        typeCode("   " + code + "  ");
        QVERIFY(item("connectButton")->isEnabled());
        press("connectButton");
        QTRY_COMPARE(int(m_root->screen()), screen);
        QVERIFY(item(layout));
        QCOMPARE(item("sidebar") != nullptr, voiceStored);
        QVERIFY(m_root->userId().startsWith("u-"));
        QCOMPARE(stored("device_id"),
                 std::optional<std::string>(code.section(':', 0, 0).toStdString()));
        QCOMPARE(stored("refresh_token"),
                 std::optional<std::string>(code.section(':', 1).toStdString()));
    }

    void invalidCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("no colon") << "dev-1rt-1";
        QTest::newRow("colon first") << ":rt-1";
        QTest::newRow("nothing after the colon") << "dev-1:";
    }
    void invalidCodes()
    {
        QFETCH(QString, code);
        typeCode(code);
        press("connectButton");
        QTRY_VERIFY(item("errorLine") && item("errorLine")->isVisible());
        QCOMPARE(item("errorLine")->property("text").toString(),
                 QStringLiteral("Неверный код — скопируйте его целиком из бота"));
        QCOMPARE(m_root->screen(), AppRoot::Screen::Pairing);
        QCOMPARE(stored("device_id"), std::nullopt);
        QVERIFY(m_emulator.requestLines().isEmpty());
        QVERIFY(item("connectButton")->isEnabled()); // ready for the next try
    }

    void refusedExchangeKeepsThePair()
    {
        typeCode("dev-x:rt-wrong");
        press("connectButton");
        QTRY_COMPARE(item("errorLine")->property("text").toString(),
                     QStringLiteral("api 401: token exchange failed"));
        QCOMPARE(m_root->screen(), AppRoot::Screen::Pairing);
        QCOMPARE(stored("device_id"), std::optional<std::string>("dev-x"));
        QCOMPARE(stored("refresh_token"), std::optional<std::string>("rt-wrong"));
    }

    void blankFieldKeepsTheButtonInactive()
    {
        QVERIFY(!item("connectButton")->isEnabled());
        typeCode("   ");
        QVERIFY(!item("connectButton")->isEnabled());
        press("connectButton");
        QVERIFY(m_emulator.requestLines().isEmpty());
    }
};

QTEST_MAIN(PairingScreenTest)
#include "tst_pairingscreen.moc"
