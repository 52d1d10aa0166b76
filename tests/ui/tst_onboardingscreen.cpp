// The voice onboarding screen in the real scene: consents, a take from a synthetic microphone,
// review, re-record and save into the encrypted store of the test session's Secret Service.

#include "accesstoken.h"
#include "credentialstore.h"
#include "hostbridge.h"
#include "oggopusencoder.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "securestoragehandler.h"
#include "settle.h"
#include "syntheticinput.h"
#include "testkeychain.h"
#include "testmain.h"
#include "tokenstore.h"
#include "voicekeystore.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;
using namespace vt::test;

namespace {

// The paired account's token claims.
const QByteArray kAccount = "{\"sub\":\"u-1\"}";

// Lines captureLog has kept since the last init(), which empties the list, so a test that counts
// entries sees its own messages alone.
QStringList g_logLines;
// The handler that was in place before captureLog. captureLog calls it without a null check, so it
// has to be filled from the return value of qInstallMessageHandler.
QtMessageHandler g_testLog = nullptr;

// Keeps a copy of the application's own log lines and passes each message on, kept or not, so Qt
// Test still prints and judges it as usual.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith("[vt-desktop]"))
        g_logLines.append(message);
    g_testLog(type, context, message);
}

// The host bridge, refusing to store the voice key when asked to.
class KeyRefusingBridge final : public NativeBridge
{
public:
    // Holds a reference to the inner bridge, which must therefore outlive this object.
    explicit KeyRefusingBridge(NativeBridge &inner)
        : m_inner(inner)
    {}
    bool refuse = false;

    // Fails just the write of the voice key. Other commands, and secure_set for other keys, go to
    // the inner bridge, so the pairing can still be stored while refuse is set. As this is a
    // coroutine, the exception reaches the caller through the awaited task.
    QCoro::Task<Json> invoke(std::string command, Json args) override
    {
        if (refuse && command == "secure_set" && args.value("key", "") == kVoiceKeyName)
            throw BridgeError("Platform secure storage failure: refused");
        co_return co_await m_inner.invoke(std::move(command), std::move(args));
    }

private:
    NativeBridge &m_inner;
};

} // namespace

// Each test gets a new scene, voice database and recorder settings from init(), while the fixture,
// the bridges and the factories live as long as the class. The factories read the members when
// they are called, so a changed flag takes effect at the next scene built, not in the one on
// display.
class OnboardingScreenTest : public QObject
{
    Q_OBJECT
private:
    // No emulator is started here: enterOnboarding() puts an access token into the token store by
    // hand instead of exchanging a code.
    SceneFixture m_scene{"http://127.0.0.1:9"};
    // This member and the next three are each built from the one before, so their order of
    // declaration matters.
    KeychainCredentialStore m_credentials{vt::test::kKeychainService};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_host{m_handler};
    KeyRefusingBridge m_bridge{m_host};
    SyntheticMicrophone m_microphone;
    ManualClock m_clock;
    bool m_microphoneMissing = false;
    int m_onboardingScreensBuilt = 0; // each one makes its recorder
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed from the store last handed to the scene, which owns it. Use it while that scene is
    // open.
    VoiceStore *m_store = nullptr;

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    // False both for an item that does not exist and for one that exists but is hidden.
    bool shows(const QString &name)
    {
        auto *found = item(name);
        return found && found->isVisible();
    }
    // Unlike item(), gathers every visible item of the name, since reasons and warnings may be
    // several lines or none. An empty list means that none is shown.
    QStringList texts(const QString &name)
    {
        QStringList found;
        collect(m_scene.window->contentItem(), name, found);
        return found;
    }
    // Walks the visual tree depth first, parent before children, so the texts come in tree order.
    void collect(QQuickItem *at, const QString &name, QStringList &found)
    {
        if (at->objectName() == name && at->isVisible())
            found.append(at->property("text").toString());
        for (auto *child : at->childItems())
            collect(child, name, found);
    }
    // Paired, with no sample yet: the root opens the onboarding.
    void enterOnboarding()
    {
        m_scene.root->tokenStore().setAccess(AccessToken{accessTokenWithClaims(kAccount), 0});
        m_scene.root->paired();
        QTRY_COMPARE(m_scene.root->screen(), AppRoot::Screen::Onboarding);
        QTRY_VERIFY(shows("introView"));
    }
    // The clicks toggle, so call this with all three boxes clear; a second call would untick them.
    void tickAll()
    {
        for (const char *box : {"consentBiometric", "consentVoluntary", "consentMarking"})
            m_scene.click(box);
    }
    // Starts a take of a sine of the amplitude, heard from the first frame on, and stops it at
    // the given second.
    void record(double amplitude, double seconds)
    {
        // Must be set before the click, because the input opens during it.
        m_microphone.heardAtOpen = sine(amplitude, 0.1);
        m_scene.click("startButton");
        QTRY_VERIFY(shows("recordingView"));
        m_microphone.push(sine(amplitude, 1));
        // The take's length comes from this clock and not from the amount of sound: with 12.3 the
        // clock moves 12300 ms while about 1.1 s of sine is heard. The counter drops the fraction
        // and shows 12.
        m_clock.ms += seconds * 1000;
        QTRY_COMPARE(m_scene.text("counter"), QString::number(int(seconds)));
        m_scene.click("stopButton");
        QTRY_VERIFY(shows("reviewView"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_scene.context.services.bridge = &m_bridge;
        // Reads m_dir at the time of the call, so init() has to make the folder before it opens
        // the scene.
        m_scene.context.services.makeVoiceStore = [this](NativeBridge *bridge) {
            auto store = std::make_unique<VoiceStore>(
                std::make_unique<VoiceKeyStore>(*bridge),
                std::make_unique<VoiceDatabase>(m_dir->filePath("vitrella-voice.sqlite")));
            m_store = store.get();
            return store;
        };
        m_scene.context.makeVoiceRecorder = [this]() -> std::unique_ptr<AbstractVoiceRecorder> {
            ++m_onboardingScreensBuilt;
            if (m_microphoneMissing)
                return std::make_unique<UnavailableRecorder>();
            return std::make_unique<VoiceRecorder>(
                [this] { return std::make_unique<SyntheticInput>(m_microphone); },
                [] { return std::make_unique<OggOpusEncoder>(); }, m_clock.function());
        };
        g_testLog = qInstallMessageHandler(captureLog);
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void init()
    {
        vt::test::failOnQmlWarnings();
        m_dir = std::make_unique<QTemporaryDir>();
        m_microphone = {};
        m_clock = {};
        m_microphoneMissing = false;
        m_onboardingScreensBuilt = 0;
        m_bridge.refuse = false;
        g_logLines.clear();
        // The key outlives a test in the Secret Service, so it is removed before the scene opens.
        // The call goes to m_host directly, past the refusing bridge.
        QVERIFY(settle(secureDelete(m_host, kVoiceKeyName)).ok());
        QVERIFY(m_scene.open());
        // The token store belongs to the root, so the pairing can be written only once the scene
        // is open.
        QVERIFY(settle(m_scene.root->tokenStore().setPairing("dev-1", "rt-1")).ok());
        enterOnboarding();
    }
    void cleanup() { m_scene.close(); }

    void startWaitsForAllThreeConsents()
    {
        auto *start = item("startButton");
        QVERIFY(!start->isEnabled());
        QCOMPARE(start->property("tooltip").toString(), "Отметьте все согласия выше");
        m_scene.click("consentBiometric");
        m_scene.click("consentVoluntary");
        QVERIFY(!start->isEnabled());
        m_scene.click("consentMarking");
        QVERIFY(start->isEnabled());
        QCOMPARE(start->property("tooltip").toString(), QString());
        // Withdrawing one consent must disable the button again.
        m_scene.click("consentVoluntary");
        QVERIFY(!start->isEnabled());
        // Ticking the boxes must not open the microphone by itself.
        QCOMPARE(m_microphone.opens, 0);
    }

    void everyStartFailureShowsOneText_data()
    {
        QTest::addColumn<bool>("microphoneMissing");
        QTest::newRow("device refused") << false;
        QTest::newRow("no capture service") << true;
    }
    void everyStartFailureShowsOneText()
    {
        QFETCH(bool, microphoneMissing);
        m_microphoneMissing = microphoneMissing;
        // Set for both rows, but it matters for the refused device alone: UnavailableRecorder is
        // built without the synthetic microphone.
        m_microphone.refusal = "the microphone could not be opened";
        m_scene.window->restartScene(); // a fresh screen with the recorder of this row
        enterOnboarding();
        tickAll();
        m_scene.click("startButton");
        QTRY_VERIFY(shows("errorLine"));
        QCOMPARE(item("errorLine")->property("text").toString(),
                 "Не удалось получить доступ к микрофону. Разрешите доступ в системе и "
                 "попробуйте снова.");
        QVERIFY(shows("introView"));
        QVERIFY(item("startButton")->isEnabled()); // the promoter may try again
    }

    void shortTakeCannotBeSavedAndRerecordKeepsTheTicks()
    {
        tickAll();
        record(1.0, 12.3);
        // A full-scale sine has an RMS of 0.707, which is 20·log10(0.707) ≈ -3 dB.
        QCOMPARE(m_scene.text("reviewLine"), "Длительность: <b>12 с</b> · уровень: -3 дБ");
        QCOMPARE(texts("reason"),
                 QStringList{"⚠ Запись короче 20 секунд. Запишите 30–60 секунд в тихой комнате."});
        QCOMPARE(
            texts("warning"),
            QStringList{"• Громковато — возможны искажения. Немного отодвиньтесь от микрофона."});
        QVERIFY(!item("saveButton")->isEnabled());

        m_scene.click("rerecordButton");
        QTRY_VERIFY(shows("introView"));
        QVERIFY(!shows("reviewView"));
        for (const char *box : {"consentBiometric", "consentVoluntary", "consentMarking"})
            QVERIFY2(item(box)->property("checked").toBool(), box);
        QVERIFY(item("startButton")->isEnabled());
        QCOMPARE(m_scene.blobs.count(), 0); // the take's playback address is released
    }

    void goodTakeIsSavedLoggedAndLeadsToTheFeed()
    {
        tickAll();
        m_microphone.heardAtOpen = sine(0.1, 0.1); // −23 dB
        m_scene.click("startButton");
        QTRY_VERIFY(shows("recordingView"));
        m_microphone.push(sine(0.1, 6));
        // Ten milliseconds short of 20 s: the counter must still read 19, not round up, and the
        // hint to keep reading must still show.
        m_clock.ms += 19990;
        QTRY_COMPARE(m_scene.text("counter"), "19");
        QVERIFY(shows("keepReading"));
        // Brings the total to 41600 ms. The counter cuts this to 41, while the review line below
        // rounds it to 42.
        m_clock.ms += 41600 - 19990;
        QTRY_COMPARE(m_scene.text("counter"), "41");
        QVERIFY(!shows("keepReading"));
        m_scene.click("stopButton");
        QTRY_VERIFY(shows("reviewView"));
        QCOMPARE(m_scene.text("reviewLine"), "Длительность: <b>42 с</b> · уровень: -23 дБ");
        QVERIFY(texts("reason").isEmpty());
        QVERIFY(texts("warning").isEmpty());

        // The review player has the take, from memory.
        auto *player = qobject_cast<QMediaPlayer *>(
            item("reviewPlayer")->property("player").value<QObject *>());
        QVERIFY(player);
        QTRY_COMPARE(player->mediaStatus(), QMediaPlayer::LoadedMedia);
        // The player reports the encoded sound, about 6.1 s, and not the 41.6 s of the manual
        // clock.
        QVERIFY(player->duration() > 5000);
        QCOMPARE(m_scene.blobs.count(), 1);
        m_scene.click("playButton");
        QTRY_VERIFY(player->position() > 0);
        m_scene.click("playButton");
        // Paused from here on, so the position stays put and the exact comparison with 1000 below
        // can hold.
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);
        // A press at three quarters of the bar seeks there, and the bar follows the player again.
        auto *seekBar = item("seekBar");
        // Three quarters of about 6.1 s is near 4.6 s, well past the half that is checked.
        QTest::mouseClick(
            m_scene.window.get(), Qt::LeftButton, {},
            seekBar->mapToScene({seekBar->width() * 0.75, seekBar->height() / 2}).toPoint());
        QTRY_VERIFY(player->position() > player->duration() / 2);
        player->setPosition(1000);
        QTRY_COMPARE(seekBar->property("value").toDouble(), 1000.0);

        QVERIFY(item("saveButton")->isEnabled());
        m_scene.click("saveButton");
        QTRY_COMPARE(m_scene.root->screen(), AppRoot::Screen::Feed);
        QVERIFY(m_scene.root->hasVoice());
        QCOMPARE(m_scene.root->banner(),
                 "Голос сохранён. Выберите ролик и сделайте его своим голосом.");
        QTRY_VERIFY(shows("tabbedLayout"));
        // The layout and the screen changed in one step: no onboarding screen was built in the
        // new layout only to be thrown away.
        QCOMPARE(m_onboardingScreensBuilt, 1);

        const auto logged = g_logLines.filter("voice consent recorded");
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged[0].contains("\"version\":\"promoter-consent/2026-06\""));
        QVERIFY(logged[0].contains("\"sample_ref\":\"local:voice:"));
        QVERIFY(logged[0].contains("\"ts\":"));

        // ok() tells that the read worked, has_value() that a sample was there; both are needed
        // before the value is used.
        const auto meta = settle(m_store->meta());
        QVERIFY(meta.ok() && meta.value->has_value());
        QCOMPARE((*meta.value)->mime, "audio/ogg; codecs=opus");
        // The stored length is the unrounded one, 41600 ms as seconds.
        QCOMPARE((*meta.value)->durationSec, 41.6);
        const auto b64 = settle(m_store->loadRefB64());
        QVERIFY(b64.ok() && b64.value->has_value());
        // Ogg pages begin with these four letters, so finding them shows that the sample came back
        // from the encrypted store readable.
        QVERIFY(QByteArray::fromBase64((*b64.value)->toLatin1()).startsWith("OggS"));
    }

    void failedSaveStaysInReview()
    {
        // Set after init() has stored the pairing, so the save is what meets the refusal.
        m_bridge.refuse = true;
        tickAll();
        // Long enough at 35 s and quiet enough at -23 dB for the save button to be enabled.
        record(0.1, 35);
        m_scene.click("saveButton");
        QTRY_COMPARE(m_scene.text("saveButton"), "Сохранить голос");
        QTRY_VERIFY(item("saveButton")->isEnabled());
        QVERIFY(shows("reviewView"));
        QCOMPARE(m_scene.root->screen(), AppRoot::Screen::Onboarding);
        // The consent must not be logged for a voice that was not stored.
        QVERIFY(g_logLines.filter("voice consent recorded").isEmpty());
    }
};

VT_TEST_MAIN(OnboardingScreenTest)
#include "tst_onboardingscreen.moc"
