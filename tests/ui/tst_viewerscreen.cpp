// The clip viewer in the real scene under Xvfb: the clip really plays (frames counted) from the
// compiled-in demo clip and from the stand-in platform, the keyboard works its controls, and the
// whole road from pairing to published runs in one scene.

#include "emulatorprocess.h"
#include "oggopusencoder.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "settle.h"
#include "syntheticinput.h"
#include "testmain.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QAccessible>
#include <QMediaPlayer>
#include <QPointer>
#include <QTest>
#include <QVideoSink>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::ManualClock;
using vt::test::SceneFixture;
using vt::test::SyntheticInput;
using vt::test::SyntheticMicrophone;
using Screen = AppRoot::Screen;

// Drives the QML scene through real key and mouse events and checks both what it shows and what
// the emulated platform was asked for. One emulator, scene fixture, microphone and manual clock
// serve the whole class, and the factories installed in initTestCase() capture this, so a test
// steers them by changing members. Each test opens the scene, pairs it and then moves to the clip
// viewer, either directly by job id or through recording and generation. Settings that shape the
// scene, such as m_withSample, have to be in place before open(). Between tests the emulator is
// reset and the scene closed.
class ViewerScreenTest : public QObject
{
    Q_OBJECT
private:
    // Declared before m_scene, whose initializer calls origin() on it; members are built in
    // declaration order and destroyed in reverse, so the emulator also outlives the scene.
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    SyntheticMicrophone m_microphone;
    ManualClock m_clock;
    // Whether the next voice store starts with a saved sample. With one, pairing leads to the
    // feed; without one, it leads to the voice intro.
    bool m_withSample = true;

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    void pair() { m_scene.pair(m_emulator.pairingCode()); }
    // Gives an empty string when no accessible interface is found, so a missing control fails the
    // caller's comparison instead of crashing the test.
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        return face ? face->text(QAccessible::Name) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test in the class, so on other platforms nothing
        // here runs.
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("video is drawn only on a real display (xcb under Xvfb)");
        QVERIFY(m_emulator.running());
        // The lambda reads m_withSample when it is called, not when it is installed, so one
        // factory serves the tests with a sample and the one without.
        m_scene.context.services.makeVoiceStore = [this](NativeBridge *) {
            auto store = std::make_unique<VoiceStore>(nullptr, nullptr);
            if (m_withSample)
                vt::test::settle(store->saveEncrypted({"voice", "audio/ogg", 35}));
            return store;
        };
        // The recorder takes its time from m_clock, which lets a test record for half a minute
        // without waiting.
        m_scene.context.makeVoiceRecorder = [this] {
            return std::make_unique<VoiceRecorder>(
                [this] { return std::make_unique<SyntheticInput>(m_microphone); },
                [] { return std::make_unique<OggOpusEncoder>(); }, m_clock.function());
        };
    }
    // Runs before each test and each data row. The emulator's request log must start empty because
    // wholeRoad() compares all of it, and m_withSample must be restored because that test turns it
    // off.
    void init()
    {
        vt::test::failOnQmlWarnings();
        m_emulator.reset();
        m_withSample = true;
    }
    // Runs after a failed test as well, where a failed check has returned early and code at the
    // end of the test body would be passed over.
    void cleanup() { m_scene.close(); }

    // The clip plays in the view, started and paused with Space; its controls are named.
    void clipPlays_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("the compiled-in demo clip") << true;
        QTest::newRow("a clip from the platform") << false;
    }
    void clipPlays()
    {
        QFETCH(bool, demo);
        // Set before open() and put back to false once the scene is open, since the context
        // outlives this row and later tests open their scenes from it.
        m_scene.context.services.demoMode = demo;
        QVERIFY(m_scene.open());
        m_scene.context.services.demoMode = false;
        pair();
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
        m_scene.root->openClip("job-seed-1");
        QTRY_VERIFY(item("clipPlayer") && item("clipPlayer")->isVisible());
        auto *video = item("video");
        auto *sink = video->property("videoSink").value<QVideoSink *>();
        QVERIFY(sink);
        int frames = 0;
        // Connected before playback is started, so the count includes the first frames.
        connect(sink, &QVideoSink::videoFrameChanged, this, [&frames] { ++frames; });

        for (const char *name : {"playButton", "seekBar", "muteButton"})
            QVERIFY2(!accessibleName(item(name)).isEmpty(), name);
        // The name tells what a press would do: play while the clip stands still, pause while it
        // runs.
        QCOMPARE(accessibleName(item("playButton")), QStringLiteral("Воспроизвести"));
        // Focus goes to the player itself, so Space is tested as the player's key and not as a
        // press of a focused button.
        item("clipPlayer")->forceActiveFocus();
        QTest::keyClick(m_scene.window.get(), Qt::Key_Space);
        // Ten frames show that the clip keeps running; a single one could be just a still opening
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 10, 10000);
        QCOMPARE(accessibleName(item("playButton")), QStringLiteral("Пауза"));
        QTest::keyClick(m_scene.window.get(), Qt::Key_Space);
        QTRY_COMPARE(accessibleName(item("playButton")), QStringLiteral("Воспроизвести"));

        // The paused player keeps its source; the picture it was given goes before it. The media
        // framework would go on writing frames to the output it was given.
        QPointer<QMediaPlayer> player =
            item("clipPlayer")->property("player").value<QMediaPlayer *>();
        // The QPointer turns null if the player is destroyed, so the later check tells a living
        // player without an output from one that is gone.
        QVERIFY(player && player->videoOutput() == video);
        item("clipPlayer")->parentItem()->setProperty("active", false);
        QTRY_VERIFY(!item("clipPlayer"));
        QVERIFY(player && !player->videoOutput());
    }

    // An empty job id still opens the viewer, which then shows its message and a link back to the
    // feed.
    void noClipAndBack()
    {
        QVERIFY(m_scene.open());
        pair();
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
        m_scene.root->openClip({});
        QTRY_VERIFY(item("noClip") && item("noClip")->isVisible());
        QCOMPARE(m_scene.text("noClip"), QStringLiteral("Ролик не выбран."));
        m_scene.click("backLink");
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
    }

    // The channel toggles and the approval box answer the keyboard as the pointer: the form
    // itself changes, not only the drawn box.
    void rowsAnswerTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        // Return and the keypad's Enter are different key codes in Qt, so each needs its own row.
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void rowsAnswerTheKeyboard()
    {
        QFETCH(int, key);
        QVERIFY(m_scene.open());
        pair();
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
        m_scene.root->openClip("job-seed-1");
        QTRY_VERIFY(item("approval") && item("approval")->isVisible());
        // Focuses the row as tabbing to it would, then sends the key to the window, which delivers
        // it to the focused item.
        auto press = [&](const char *name) {
            item(name)->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(m_scene.window.get(), Qt::Key(key));
        };
        press("approval");
        QTRY_VERIFY(item("publishButton")->isEnabled());
        QVERIFY(item("approval")->property("checked").toBool());
        // Telegram starts out chosen, so adding VK makes two channels; taking Telegram away below
        // leaves VK alone.
        press("channel-vk");
        QTRY_COMPARE(m_scene.text("publishButton"), QStringLiteral("Опубликовать в 2 площадки"));
        QVERIFY(item("channel-vk")->property("checked").toBool());
        press("channel-telegram");
        QTRY_COMPARE(m_scene.text("publishButton"), QStringLiteral("Опубликовать в ВКонтакте"));
        QVERIFY(!item("channel-telegram")->property("checked").toBool());
    }

    // Pairing, a voice recorded on the synthetic microphone, an offer picked, the panel, the
    // viewer, both channels, and the posts: the platform sees exactly these requests, in order.
    void wholeRoad()
    {
        // Must come before open(), so that pairing leads to the intro and a voice has to be
        // recorded.
        m_withSample = false;
        QVERIFY(m_scene.open());
        pair();
        QTRY_VERIFY(item("introView") && item("introView")->isVisible());
        for (const char *box : {"consentBiometric", "consentVoluntary", "consentMarking"})
            m_scene.click(box);
        m_microphone.heardAtOpen = vt::test::sine(0.2, 0.1);
        m_scene.click("startButton");
        QTRY_VERIFY(item("recordingView")->isVisible());
        m_microphone.push(vt::test::sine(0.2, 2));
        // The clock jumps 34200 ms and the counter shows 34: the fraction of a second is dropped.
        m_clock.ms += 34200;
        QTRY_COMPARE(m_scene.text("counter"), "34");
        m_scene.click("stopButton");
        QTRY_VERIFY(item("reviewView") && item("reviewView")->isVisible());
        m_scene.click("saveButton");
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);

        // Holds the generation answer back for 600 ms, so the panel stays up long enough for the
        // polling check below to see it before the viewer replaces it.
        m_emulator.fault(
            {{"method", "POST"}, {"path", "/v1/promoter/generate"}, {"delay_ms", 600}});
        // A width above zero shows that the offer has been laid out; the click point below is
        // computed from its geometry.
        QTRY_VERIFY(item("offer-camp-nord-06") && item("offer-camp-nord-06")->width() > 0);
        QQuickItem *button = vt::test::findItem(item("offer-camp-nord-06"), "generate");
        // Scrolling comes before mapToScene(), because it moves the button and would make an
        // earlier point stale.
        SceneFixture::scrollIntoView(button);
        QTest::mouseClick(
            m_scene.window.get(), Qt::LeftButton, {},
            button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        QTRY_VERIFY(item("generationPanel") && item("generationPanel")->isVisible());
        QTRY_COMPARE(m_scene.root->screen(), Screen::Viewer);
        QTRY_VERIFY(item("publishButton") && item("publishButton")->isVisible());
        QCOMPARE(m_scene.text("publishButton"), QStringLiteral("Опубликовать в Telegram"));
        // A channel is already chosen, yet publishing stays disabled until the approval box is
        // ticked.
        QVERIFY(!item("publishButton")->isEnabled());

        m_scene.click("channel-vk");
        m_scene.click("approval");
        QTRY_COMPARE(m_scene.text("publishButton"), QStringLiteral("Опубликовать в 2 площадки"));
        m_scene.click("publishButton");
        QTRY_VERIFY(item("successView") && item("successView")->isVisible());
        QCOMPARE(m_scene.text("successTitle"), QStringLiteral("Опубликовано!"));
        QCOMPARE(m_scene.text("successText"), QStringLiteral("Ролик ушёл: Telegram, ВКонтакте."));

        // The job was created during this run, so its id is read from the root and built into the
        // expected paths.
        const QString job = m_scene.root->jobId();
        QStringList expected{"POST /v1/devices/token",
                             "GET /v1/promoter/catalog",
                             "POST /v1/promoter/generate",
                             "GET /v1/promoter/clip_meta/" + job,
                             "GET /v1/promoter/clip/" + job,
                             "POST /v1/promoter/approve",
                             "POST /v1/promoter/publish_telegram",
                             "POST /v1/promoter/publish_vk",
                             "POST /v1/promoter/published"};
        // Poster requests are left out, so the comparison covers only the steps of the road
        // itself.
        QStringList seen;
        for (const QString &line : m_emulator.requestLines())
            if (!line.contains("/poster/"))
                seen << line;
        // The metadata and the video go out side by side, in either order.
        if (seen.size() > 4 && seen[3].contains("/clip/"))
            seen.swapItemsAt(3, 4);
        // Whole lists are compared, so a missing, repeated or extra request fails too. The size
        // check before the swap keeps its indexes valid when the list is short, and such a list
        // then fails here.
        QCOMPARE(seen, expected);

        m_scene.click("backToClips");
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);

        // The same clip shown again: a fresh form, not the posts.
        m_scene.root->openClip(job);
        QTRY_VERIFY(item("publishButton") && item("publishButton")->isVisible());
        QVERIFY(!item("successView")->isVisible());
        QCOMPARE(m_scene.text("publishButton"), QStringLiteral("Опубликовать в Telegram"));
        QVERIFY(!item("publishButton")->isEnabled());
        QVERIFY(!item("approval")->property("checked").toBool());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
VT_TEST_MAIN(ViewerScreenTest)
#include "tst_viewerscreen.moc"
