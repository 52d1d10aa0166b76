// The pairing screen in the real scene, against the stand-in platform and the Secret Service of
// the test session.

#include "credentialstore.h"
#include "emulatorprocess.h"
#include "focusring.h"
#include "hostbridge.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "securestoragehandler.h"
#include "settle.h"
#include "testkeychain.h"
#include "testmain.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <cmath>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::SceneFixture;
using vt::test::settle;
using vt::test::StoredVoice;

class PairingScreenTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    KeychainCredentialStore m_credentials{vt::test::kKeychainService};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_bridge{m_handler};
    bool m_voiceStored = false;

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    // Presses Tab round the window once; at every stop the focused control must show its ring.
    // Answers the object names of the stops.
    QStringList walkWithTab()
    {
        QStringList names;
        QList<QQuickItem *> stops;
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(m_scene.window.get(), Qt::Key_Tab);
            QQuickItem *focused = m_scene.window->activeFocusItem();
            if (!focused || stops.contains(focused))
                break;
            stops.append(focused);
            names.append(focused->objectName());
            const QString fault = vt::test::focusRingFault(focused);
            if (!fault.isEmpty()) {
                QTest::qFail(qPrintable("Tab stop " + QString::number(i + 1) + ": " + fault),
                             __FILE__, __LINE__);
                return names;
            }
        }
        return names;
    }
    std::optional<std::string> stored(const char *key)
    {
        return *settle(secureGet(m_bridge, key)).value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        m_scene.context.services.bridge = &m_bridge;
        m_scene.context.services.makeVoiceStore =
            [this](NativeBridge *) -> std::unique_ptr<VoiceStore> {
            if (m_voiceStored)
                return std::make_unique<StoredVoice>();
            return std::make_unique<VoiceStore>(nullptr, nullptr);
        };
    }

    void init()
    {
        vt::test::failOnQmlWarnings();
        m_emulator.reset();
        m_voiceStored = false;
        QVERIFY(settle(KeychainTokenStore(m_bridge).clear()).ok());
        QVERIFY(m_scene.open());
    }
    void cleanup() { m_scene.close(); }

    // The pairing screen needs neither playback, the microphone, the voice's encryption and
    // encoding, nor the update feed's libraries: Qt Multimedia, the sound server's client library
    // and the rest are read only when a screen first needs them.
    void startLoadsNothingTheScreenDoesNotUse()
    {
        QVERIFY(item("screen-pairing"));
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // Qt Quick Shapes too: the screen's icons and the button's spinner are painted.
        for (const char *library :
             {"libQt6Multimedia", "libpulse", "vitrella-media", "libcrypto", "libopusenc",
              "libopusfile", "libsodium", "libarchive", "libQt6QuickShapes"})
            QVERIFY2(!mapped.contains(library), library);
    }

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
        m_scene.window->restartScene();
        const QString code = QString::fromStdString(m_emulator.pairingCode());
        m_scene.typeInto("codeField", "   " + code + "  ");
        QVERIFY(item("connectButton")->isEnabled());
        m_scene.click("connectButton");
        QTRY_COMPARE(int(m_scene.root->screen()), screen);
        QVERIFY(item(layout));
        QCOMPARE(item("sidebar") != nullptr, voiceStored);
        QVERIFY(m_scene.root->userId().startsWith("u-"));
        QCOMPARE(stored("device_id"),
                 std::optional<std::string>(code.section(':', 0, 0).toStdString()));
        QCOMPARE(stored("refresh_token"),
                 std::optional<std::string>(code.section(':', 1).toStdString()));
    }

    void keyboardFocusShowsOnEveryTabStop()
    {
        m_scene.typeInto("codeField", "dev-1:rt-1");
        m_scene.window->contentItem()->forceActiveFocus(); // Tab starts from nowhere
        QStringList pairingStops = walkWithTab();
        if (QTest::currentTestFailed())
            return;
        pairingStops.sort();
        QCOMPARE(pairingStops, (QStringList{"codeField", "connectButton"}));

        // The tabbed layout, with the banner that a saved voice leaves.
        m_scene.typeInto("codeField", QString::fromStdString(m_emulator.pairingCode()));
        m_scene.click("connectButton");
        QTRY_COMPARE(m_scene.root->screen(), AppRoot::Screen::Onboarding);
        m_scene.root->voiceSaved();
        QTRY_VERIFY(item("sidebar") && item("bannerClose") && item("bannerClose")->isVisible());
        m_scene.window->contentItem()->forceActiveFocus();
        const QStringList tabbedStops = walkWithTab();
        if (QTest::currentTestFailed())
            return;
        for (const char *name : {"tab-2", "tab-3", "tab-5", "tab-6", "bannerClose"})
            QVERIFY2(tabbedStops.contains(name), qPrintable(tabbedStops.join(", ")));
    }

    // The layouts' measures at a narrow and a wide window.
    void measuresAtWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<qreal>("columnWidth");
        QTest::newRow("720: the column fills the pane less 4 % each side") << 720 << 430.0;
        QTest::newRow("1920: at most 1440 with its paddings") << 1920 << 1328.0;
    }
    void measuresAtWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(qreal, columnWidth);
        m_voiceStored = true;
        m_scene.window->restartScene();
        m_scene.window->resize(windowWidth, 900);
        QTRY_COMPARE(m_scene.window->contentItem()->width(), qreal(windowWidth));
        m_scene.typeInto("codeField", QString::fromStdString(m_emulator.pairingCode()));
        QCOMPARE(item("connectButton")->height(), 44.0);
        const auto onWholePixels = [](QQuickItem *box) {
            const QPointF origin = box->mapToScene(QPointF(0, 0));
            return origin == QPointF(std::round(origin.x()), std::round(origin.y()));
        };
        // A hairline border at a half pixel blurs over two.
        QVERIFY(onWholePixels(item("centredColumn")));

        m_scene.click("connectButton");
        QTRY_VERIFY(item("sidebar") && item("contentColumn"));
        auto *column = item("contentColumn");
        QTRY_COMPARE(column->width(), columnWidth);
        QVERIFY(onWholePixels(column));

        auto *sidebar = item("sidebar");
        auto *firstTab = item("tab-2");
        QVERIFY(firstTab);
        // Padding 38, the brand's 30 px tile and 16 below it.
        QCOMPARE(firstTab->mapToItem(sidebar, QPointF(0, 0)), QPointF(12, 84));
        QCOMPARE(firstTab->height(), 40.0);
    }

    // The window-wide scroll bar follows the content: a screen that fits shows none. A bar that
    // never heard from the content (size 0) would show a stray thumb in the corner.
    void scrollBarHiddenWhileTheScreenFits()
    {
        auto *bar = item("windowScrollBar");
        QVERIFY(bar);
        QTRY_COMPARE(bar->property("size").toReal(), 1.0);
        QVERIFY(!bar->isVisible());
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
        m_scene.typeInto("codeField", code);
        m_scene.click("connectButton");
        QTRY_VERIFY(item("errorLine") && item("errorLine")->isVisible());
        QCOMPARE(item("errorLine")->property("text").toString(),
                 QStringLiteral("Неверный код — скопируйте его целиком из бота"));
        QCOMPARE(m_scene.root->screen(), AppRoot::Screen::Pairing);
        QCOMPARE(stored("device_id"), std::nullopt);
        QVERIFY(m_emulator.requestLines().isEmpty());
        QVERIFY(item("connectButton")->isEnabled()); // ready for the next try
    }

    void refusedExchangeKeepsThePair()
    {
        m_scene.typeInto("codeField", "dev-x:rt-wrong");
        m_scene.click("connectButton");
        QTRY_COMPARE(item("errorLine")->property("text").toString(),
                     QStringLiteral("api 401: token exchange failed"));
        QCOMPARE(m_scene.root->screen(), AppRoot::Screen::Pairing);
        QCOMPARE(stored("device_id"), std::optional<std::string>("dev-x"));
        QCOMPARE(stored("refresh_token"), std::optional<std::string>("rt-wrong"));
    }

    // A code is no word: an input method must neither complete it nor capitalise it.
    void codeFieldAsksForNoPredictionOrCapitals()
    {
        QCOMPARE(item("codeField")->property("inputMethodHints").toInt(),
                 int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase));
    }

    void blankFieldKeepsTheButtonInactive()
    {
        QVERIFY(!item("connectButton")->isEnabled());
        m_scene.typeInto("codeField", "   ");
        QVERIFY(!item("connectButton")->isEnabled());
        m_scene.click("connectButton");
        QVERIFY(m_emulator.requestLines().isEmpty());
    }
    // The code arrives from the clipboard: by the paste shortcut, or through the field's context
    // menu, opened and used with the mouse or with the keyboard alone.
    void codeIsPasted_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("by the shortcut") << "shortcut";
        QTest::newRow("by the context menu") << "mouse";
        QTest::newRow("by the Menu key") << "Menu";
        QTest::newRow("by Shift+F10") << "Shift+F10";
    }
    void codeIsPasted()
    {
        QFETCH(QString, way);
        const QString code = QString::fromStdString(m_emulator.pairingCode());
        QGuiApplication::clipboard()->setText(code);
        QQuickItem *field = item("codeField");
        QVERIFY(field);
        if (way == "mouse") {
            QTest::mouseClick(
                m_scene.window.get(), Qt::RightButton, {},
                field->mapToScene({field->width() / 2, field->height() / 2}).toPoint());
            QQuickItem *paste = nullptr;
            QTRY_VERIFY((paste = item("pasteItem")) && paste->isVisible());
            QVERIFY(paste->isEnabled());
            QTest::mouseClick(
                paste->window(), Qt::LeftButton, {},
                paste->mapToScene({paste->width() / 2, paste->height() / 2}).toPoint());
        } else if (way == "shortcut") {
            field->forceActiveFocus();
            QTest::keySequence(m_scene.window.get(), QKeySequence::Paste);
        } else {
            field->forceActiveFocus();
            QTest::keySequence(m_scene.window.get(), QKeySequence(way));
            QQuickItem *paste = nullptr;
            QTRY_VERIFY((paste = item("pasteItem")) && paste->isVisible());
            // At the text cursor, not wherever the pointer happens to be.
            const auto *menu = field->findChild<QObject *>("textEditMenu");
            QVERIFY(menu);
            const QRectF cursor = field->property("cursorRectangle").toRectF();
            QVERIFY(qAbs(menu->property("x").toReal() - cursor.left()) <= 2);
            QVERIFY(qAbs(menu->property("y").toReal() - cursor.bottom()) <= 2);
            // Down to "Вставить" (the items without a selection to act on are passed over).
            for (int step = 0; step < 4 && !paste->property("highlighted").toBool(); ++step)
                QTest::keyClick(m_scene.window.get(), Qt::Key_Down);
            QVERIFY(paste->property("highlighted").toBool());
            QTest::keyClick(m_scene.window.get(), Qt::Key_Return);
        }
        QTRY_COMPARE(field->property("text").toString(), code);
        QVERIFY(item("connectButton")->isEnabled()); // the view-model has the code too
        m_scene.click("connectButton");
        QTRY_VERIFY(m_scene.root->screen() != AppRoot::Screen::Pairing);
    }
};

VT_TEST_MAIN(PairingScreenTest)
#include "tst_pairingscreen.moc"
