// Grabs of the real window under Xvfb (so shadows render), written to build/ci/tests/ui/screens/
// for a person to compare with the design: the pairing screen empty, with an error and busy, the
// tabbed layout with the sidebar, the feed in its four states, the generation panel along its
// clock, my clips, the balance and the settings, loaded, empty, failed and with their toast or
// message up, in a narrow and a wide window.

#include "emulatorprocess.h"
#include "generationprogress.h"
#include "oggopusencoder.h"
#include "pairing.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "settle.h"
#include "syntheticinput.h"
#include "testmain.h"
#include "tokenstore.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::ManualClock;
using vt::test::SceneFixture;
using vt::test::StoredVoice;
using vt::test::SyntheticInput;
using vt::test::SyntheticMicrophone;

// Leads one window through the application's screens and saves a picture of each state, named
// after the test or its data row. init() opens a new scene for every row; the test then sets
// faults on the emulator ahead of the request they are meant for, drives the interface, waits for
// the items that mark the state and calls grab(). The factories installed once in initTestCase()
// read the flags, clocks and current test name when they are called, which is how a test decides
// what its scene gets.
class ScreenshotsTest : public QObject
{
    Q_OBJECT
private:
    // Has to stay above m_scene: members are built in order of declaration, and the scene's
    // initializer already asks for the emulator's origin.
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    QDir m_out;
    QTemporaryDir m_settingsDir;
    // Read when the scene makes its voice store, so init() sets it before opening the scene.
    bool m_voiceStored = true;
    SyntheticMicrophone m_microphone;
    // Time for the voice recorder only; the generation panel runs on m_panelClock.
    ManualClock m_clock;
    // The rows of generationPanel add to it and nothing sets it back, so a row starts at the time
    // the one before it ended.
    qint64 m_panelClock = 1'000'000; // ms, moved by hand

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    // Takes the user's id from the subject of the access token. Needs a finished pairing, since
    // the token is dereferenced; a token without a subject gives an empty text.
    std::string userId() const
    {
        return jwtSubject(m_scene.root->tokenStore().getAccess()->token).value_or("");
    }
    // Whether an image under the item is still loading (Image.Loading is 2).
    static bool imageLoading(QQuickItem *item)
    {
        // The class is matched by name and its status read as a plain number, which needs no
        // private Qt Quick header.
        if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2)
            return true;
        const auto children = item->childItems();
        // Goes down the tree depth first and stops at the first image still loading. An item
        // without children ends the descent with false.
        return std::any_of(children.begin(), children.end(), imageLoading);
    }
    // Saves the window as it stands, once its images have loaded. A failed check here marks the
    // test as failed but returns only to the caller, which then goes on.
    void grab(const QString &name)
    {
        QTRY_VERIFY(!imageLoading(m_scene.window->contentItem()));
        const QImage image = m_scene.window->grabWindow();
        QVERIFY(!image.isNull());
        // The picture is in device pixels and the window in logical ones: at a ratio of 2 a window
        // of 720 by 900 gives 1440 by 1800, which divides back to 720 by 900.
        QCOMPARE(image.size() / image.devicePixelRatio(), m_scene.window->size());
        QVERIFY(image.save(m_out.filePath(name + ".png")));
    }
    void enterCode(const QString &code) { m_scene.pair(code.toStdString()); }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole test class, so no picture is written on another
        // platform.
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("grabs need a real display (xcb under Xvfb)");
        QVERIFY(m_emulator.running());
        // Picks the store by the running test, in this order: a saved sample for rows named
        // "settings-sample…", then StoredVoice, then a store that is filled for generationPanel
        // and left empty for onboarding. A test without data has a null tag, which becomes an
        // empty QByteArray and matches no prefix.
        m_scene.context.services.makeVoiceStore =
            [this](NativeBridge *) -> std::unique_ptr<VoiceStore> {
            if (QByteArray(QTest::currentDataTag()).startsWith("settings-sample")) {
                auto store = std::make_unique<VoiceStore>(nullptr, nullptr);
                // Waited for here, so the sample is in the store before the scene first asks for
                // it. Its 45.5 seconds are shown rounded, as 46.
                vt::test::settle(store->saveEncrypted({"voice", "audio/ogg", 45.5}));
                return store;
            }
            if (m_voiceStored)
                return std::make_unique<StoredVoice>();
            auto store = std::make_unique<VoiceStore>(nullptr, nullptr);
            // init() turns m_voiceStored off for this test too, so that it gets a store with a
            // saved sample in place of StoredVoice.
            if (QByteArray(QTest::currentTestFunction()) == "generationPanel")
                vt::test::settle(store->saveEncrypted({"voice", "audio/ogg", 35}));
            return store;
        };
        // Reads the member at every call, so a test moves the panel's time by adding to
        // m_panelClock.
        m_scene.context.clock = [this] { return m_panelClock; };
        // Kept in a temporary folder, away from the settings of whoever runs the test.
        m_scene.context.services.settingsFile = m_settingsDir.filePath("settings.ini");
        // Every input is made over the one m_microphone, so a test can feed sound to a recorder it
        // never sees itself.
        m_scene.context.makeVoiceRecorder = [this] {
            return std::make_unique<VoiceRecorder>(
                [this] { return std::make_unique<SyntheticInput>(m_microphone); },
                [] { return std::make_unique<OggOpusEncoder>(); }, m_clock.function());
        };
        // Lies beside the test program. mkpath() also succeeds when the folder exists, and a
        // picture of the same name is replaced.
        m_out = QDir(QCoreApplication::applicationDirPath() + "/screens");
        m_out.mkpath(".");
    }

    void init()
    {
        vt::test::failOnQmlWarnings();
        m_emulator.reset();
        // The settings test writes a connected account here; left in place it would show up in the
        // row that has nothing stored.
        QFile::remove(m_settingsDir.filePath("settings.ini"));
        const QByteArray test = QTest::currentTestFunction();
        // Has to come before open(). Only these two tests go without StoredVoice: onboarding needs
        // a user with no sample, and generationPanel brings its own.
        m_voiceStored = test != "onboarding" && test != "generationPanel";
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
        // Set before the code is entered. The three seconds hold the token request open long
        // enough to see and grab the busy button.
        m_emulator.fault({{"method", "POST"}, {"path", "/v1/devices/token"}, {"delay_ms", 3000}});
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_COMPARE(item("connectButton")->property("text").toString(),
                     QStringLiteral("Подключение…"));
        grab("pairing-busy");
        // The delay alone takes 3 of the 5 seconds QTRY_VERIFY would allow, hence the longer
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(item("sidebar"), 10000); // let the exchange finish
    }

    void tabbedLayoutWithSidebar()
    {
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        grab("tabbed-feed");
    }

    void onboarding()
    {
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        // The view may not exist yet, so each poll looks for the item before asking whether it is
        // visible. The same pair of checks is used for other items that are made late.
        QTRY_VERIFY(item("introView") && item("introView")->isVisible());
        grab("onboarding-intro");
        for (const char *box : {"consentBiometric", "consentVoluntary", "consentMarking"})
            m_scene.click(box);
        // Set before the start button is pressed, as the recording opens the microphone. The level
        // is that of the mean power: 0.2 / √2 is about 0.141, and 20·log10(0.141) is about −17.
        m_microphone.heardAtOpen = vt::test::sine(0.2, 0.1); // −17 dB: the good band
        m_scene.click("startButton");
        QTRY_VERIFY(item("recordingView")->isVisible());
        m_microphone.push(vt::test::sine(0.2, 2));
        // Moves the recorder's clock without waiting. The counter shows whole seconds, so 34200 ms
        // reads as 34.
        m_clock.ms += 34200;
        QTRY_COMPARE(m_scene.text("counter"), "34");
        grab("onboarding-recording");
        m_scene.click("stopButton");
        QTRY_VERIFY(item("reviewView")->isVisible());
        grab("onboarding-review");
    }

    // The feed loading, loaded, failed and empty, in the narrowest usual window and a wide one.
    void feed_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("state");
        for (const int width : {720, 1280}) {
            for (const char *state : {"loading", "loaded", "error", "empty"}) {
                // The row name is also the name of the picture, as in "feed-loading-720".
                const QString name = QStringLiteral("feed-%1-%2").arg(state).arg(width);
                QTest::newRow(qPrintable(name)) << width << QString::fromLatin1(state);
            }
        }
    }
    void feed()
    {
        QFETCH(int, width);
        QFETCH(QString, state);
        // Takes the fault by value and completes it with the method and path of the catalog
        // request, so each state below gives only what differs.
        const auto catalogAnswers = [this](Json fault) {
            fault["method"] = "GET";
            fault["path"] = "/v1/promoter/catalog";
            m_emulator.fault(fault);
        };
        // Set before pairing, because the feed asks for the catalog as soon as pairing leads to
        // it. The loaded state sets no fault and gets the emulator's own catalog.
        if (state == "loading")
            catalogAnswers({{"delay_ms", 4000}});
        else if (state == "error")
            catalogAnswers({{"status", 500}});
        else if (state == "empty")
            catalogAnswers({{"status", 200}, {"body", R"({"items":[]})"}});
        m_scene.window->resize(width, 900);
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("screen-feed"));
        // An item can exist before the layout gives it a size, so a width above zero is waited for
        // too. The loading state has no wait of its own: the delayed answer keeps it up.
        if (state == "loaded")
            QTRY_VERIFY(item("offer-camp-zdorovo-08") &&
                        item("offer-camp-zdorovo-08")->width() > 0);
        // Generous: beside the longest tests of a full run the scene can be slow to settle.
        else if (state == "error")
            QTRY_VERIFY_WITH_TIMEOUT(item("feedErrorLine")->isVisible(), 15000);
        else if (state == "empty")
            QTRY_VERIFY_WITH_TIMEOUT(item("emptyLine")->isVisible(), 15000);
        QTest::qWait(100); // the grid's layout and the posters' first frame
        grab(QString::fromLatin1(QTest::currentDataTag()));
    }

    // The balance with the platform's figures and one payout after an amount it refused; with no
    // payouts yet; after a balance that failed to load.
    void balance_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("state");
        for (const int width : {720, 1280})
            QTest::newRow(qPrintable(QStringLiteral("balance-%1").arg(width)))
                << width << QStringLiteral("loaded");
        QTest::newRow("balance-empty-720") << 720 << QStringLiteral("empty");
        QTest::newRow("balance-failed-720") << 720 << QStringLiteral("failed");
    }
    void balance()
    {
        QFETCH(int, width);
        QFETCH(QString, state);
        m_scene.window->resize(width, 900);
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        // Set after pairing and before the tab is opened: the balance path contains the user's id,
        // which is known only from the token, and the requests to be caught are those the tab
        // makes.
        if (state == "empty")
            m_emulator.fault(
                {{"method", "GET"}, {"path", "/v1/payouts/mine"}, {"status", 200}, {"body", "[]"}});
        else if (state == "failed")
            m_emulator.fault({{"method", "GET"},
                              {"path", "/v1/users/" + userId() + "/balance"},
                              {"status", 500}});
        m_scene.root->selectTab(AppRoot::Screen::Balance);
        if (state == "loaded") {
            // The payout is waited for first, so the picture has both the loaded list and the
            // refusal.
            QTRY_VERIFY(item("payout-po-1001"));
            m_scene.typeInto("amountField", "100,5");
            m_scene.click("payButton");
            QTRY_VERIFY(item("payoutError")->isVisible());
        } else if (state == "empty") {
            QTRY_VERIFY(item("noPayouts") && item("noPayouts")->isVisible());
        } else {
            // The line that shows a refused amount also shows a balance that could not be loaded.
            QTRY_VERIFY(item("payoutError") && item("payoutError")->isVisible());
        }
        grab(QString::fromLatin1(QTest::currentDataTag()));
    }

    // My clips: the platform's two clips, and the only one deleted with the toast up.
    void clips_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("deleted");
        for (const int width : {720, 1280}) {
            // The name becomes the picture's file name, so the width has to be part of it to keep
            // the two sizes apart.
            QTest::newRow(qPrintable(QStringLiteral("clips-%1").arg(width))) << width << false;
            QTest::newRow(qPrintable(QStringLiteral("clips-deleted-%1").arg(width)))
                << width << true;
        }
    }
    void clipsFailed()
    {
        // Set before pairing, so it is waiting whenever the list of clips is first asked for.
        m_emulator.fault({{"method", "GET"}, {"path", "/v1/promoter/creatives"}, {"status", 500}});
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        m_scene.root->selectTab(AppRoot::Screen::Creatives);
        QTRY_VERIFY(item("clipsError") && item("clipsError")->isVisible());
        grab("clips-failed-720");
    }

    // Settings with a sample and Telegram connected; without a sample and nothing stored; with
    // the authorization message of ВКонтакте up.
    void settings_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("state");
        for (const int width : {720, 1280})
            QTest::newRow(qPrintable(QStringLiteral("settings-sample-%1").arg(width)))
                << width << QStringLiteral("sample");
        // Its name must not begin with "settings-sample", or the store factory would give it a
        // sample. It gets StoredVoice, which lets pairing go on to the tabs while the settings
        // find no record of a sample.
        QTest::newRow("settings-empty-720") << 720 << QStringLiteral("empty");
        // Keeps the "settings-sample" beginning so that the factory gives this row a saved sample
        // as well.
        QTest::newRow("settings-sample-message-720") << 720 << QStringLiteral("message");
    }
    void settings()
    {
        QFETCH(int, width);
        QFETCH(QString, state);
        // The temporary QSettings is destroyed at the end of the statement, which writes the value
        // out before the settings tab is opened.
        if (state != "empty")
            QSettings(m_settingsDir.filePath("settings.ini"), QSettings::IniFormat)
                .setValue("vt_connected_accounts", R"({"telegram":true})");
        m_scene.window->resize(width, 900);
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        m_scene.root->selectTab(AppRoot::Screen::Settings);
        QTRY_VERIFY(item("screen-settings"));
        // The sample's data arrives some time after the screen does. The empty state has no such
        // text to wait for and relies on the short pause before the grab.
        if (state != "empty")
            QTRY_VERIFY(m_scene.text("voiceLine").startsWith("Образец записан"));
        if (state == "message") {
            m_scene.click("account-vk");
            QTRY_VERIFY(item("messageText") && item("messageText")->isVisible());
        }
        QTest::qWait(100);
        grab(QString::fromLatin1(QTest::currentDataTag()));
    }
    void clips()
    {
        QFETCH(int, width);
        QFETCH(bool, deleted);
        m_scene.window->resize(width, 900);
        // Replaces the list with a single clip, so that deleting it leaves the list empty and
        // brings up the empty card. The literals join into one JSON text, and the null thumbnail
        // leaves no poster address to fetch.
        if (deleted)
            m_emulator.fault(
                {{"method", "GET"},
                 {"path", "/v1/promoter/creatives"},
                 {"status", 200},
                 {"body", R"({"items":[{"job_id":"job-seed-1","campaign_id":"camp-nord-06",)"
                          R"("promo_code":"NORD-99","status":"published","approved":true,)"
                          R"("created_at":"2026-01-02T07:00:00Z","thumbnail_url":null}]})"}});
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        m_scene.root->selectTab(AppRoot::Screen::Creatives);
        // Both lists contain this clip, so one wait serves both kinds of row. The width shows that
        // the layout has placed it.
        QTRY_VERIFY(item("clip-job-seed-1") && item("clip-job-seed-1")->width() > 0);
        if (deleted) {
            m_scene.click("menu");
            // The entry is looked for only after the menu is opened, and has to be visible before
            // it can be pressed.
            QTRY_VERIFY(item("deleteItem") && item("deleteItem")->isVisible());
            m_scene.click("deleteItem");
            QTRY_VERIFY(item("emptyCard") && item("emptyCard")->isVisible());
        }
        QTest::qWait(100);
        grab(QString::fromLatin1(QTest::currentDataTag()));
    }

    // The viewer's three views: no clip, the form (approved, both channels, a failed second
    // post) and the posts' addresses.
    void viewer_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("view");
        for (const int width : {720, 1280}) {
            for (const char *view : {"none", "form", "success"}) {
                const QString name = QStringLiteral("viewer-%1-%2").arg(view).arg(width);
                QTest::newRow(qPrintable(name)) << width << QString::fromLatin1(view);
            }
        }
    }
    void viewer()
    {
        QFETCH(int, width);
        QFETCH(QString, view);
        m_scene.window->resize(width, 900);
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        // An empty id opens the viewer without a clip, which is the first of the three views.
        m_scene.root->openClip(view == "none" ? QString() : QStringLiteral("job-seed-1"));
        if (view == "none") {
            QTRY_VERIFY(item("noClip") && item("noClip")->isVisible());
        } else {
            QTRY_VERIFY(item("publishButton") && item("publishButton")->isVisible());
            // Has to be in place before the first press of the publish button. It spoils one
            // request only, which is why a second press can succeed.
            m_emulator.fault(
                {{"method", "POST"}, {"path", "/v1/promoter/publish_vk"}, {"status", 500}});
            m_scene.click("channel-vk");
            m_scene.click("approval");
            m_scene.click("publishButton");
            QTRY_VERIFY(item("publishError")->isVisible());
            // The form view stops at the error. The success view presses again, now that the fault
            // is used up, and gets to the addresses.
            if (view == "success") {
                m_scene.click("publishButton");
                QTRY_VERIFY(item("successView") && item("successView")->isVisible());
            }
        }
        QTest::qWait(300); // the first frame of the clip
        grab(QString::fromLatin1(QTest::currentDataTag()));
    }

    // The panel at appearance, when the voice is being synthesised and in its last seconds, over
    // the feed in the narrowest usual window and a wide one.
    void generationPanel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("elapsed");
        for (const int width : {720, 1280}) {
            for (const qint64 elapsed : {0, 6000, 34600}) {
                // Both numbers go into the name: 6000 ms in the narrow window gives
                // "generation-6000ms-720".
                const QString name = QStringLiteral("generation-%1ms-%2").arg(elapsed).arg(width);
                QTest::newRow(qPrintable(name)) << width << elapsed;
            }
        }
    }
    void generationPanel()
    {
        QFETCH(int, width);
        QFETCH(qint64, elapsed);
        m_scene.window->resize(width, 900);
        enterCode(QString::fromStdString(m_emulator.pairingCode()));
        QTRY_VERIFY(item("sidebar"));
        // The clip takes long enough to grab the panel; the scene goes before the answer comes.
        m_emulator.fault(
            {{"method", "POST"}, {"path", "/v1/promoter/generate"}, {"delay_ms", 5000}});
        m_scene.root->generate("camp-brusnika-01");
        QTRY_VERIFY(item("generationPanel"));
        // value() gives null when the property holds another type, so the check below also catches
        // a changed model.
        auto *progress = item("generationPanel")->property("model").value<GenerationProgress *>();
        QVERIFY(progress);
        // Moved only once the panel exists, so its start was taken from the old time and exactly
        // this much has passed since.
        m_panelClock += elapsed;
        // Called by hand so that the panel takes in the new time before the grab.
        progress->tick();
        grab(QString::fromLatin1(QTest::currentDataTag()));
    }
};

VT_TEST_MAIN(ScreenshotsTest)
#include "tst_screenshots.moc"
