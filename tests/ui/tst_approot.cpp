// The application root's transitions, without a window.

#include "accesstoken.h"
#include "approot.h"
#include "blobregistry.h"
#include "pairingviewmodel.h"
#include "promoterapi.h"
#include "scriptedbridge.h"
#include "scriptedtransport.h"
#include "settle.h"
#include "testmain.h"
#include "tokenstore.h"
#include "voicedatabase.h"
#include "voicekeystore.h"
#include "voicestore.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;
using Screen = AppRoot::Screen;
using vt::test::settle;
using namespace std::chrono_literals;

namespace {

// A store in memory that holds a sample when asked to.
std::unique_ptr<VoiceStore> voiceStore(bool withSample)
{
    auto store = std::make_unique<VoiceStore>(nullptr, nullptr);
    if (withSample)
        settle(store->saveEncrypted({"voice", "audio/ogg", 35}));
    return store;
}

struct Fixture {
    test::ScriptedBridge bridge;
    BlobRegistry blobs;
    std::shared_ptr<test::ScriptedTransport> transport =
        std::make_shared<test::ScriptedTransport>("https://api.test");
    AppRoot root;

    explicit Fixture(bool voiceStored)
        : root(AppRootContext{{&bridge, &blobs, transport, "https://api.test",
                               [voiceStored](NativeBridge *) { return voiceStore(voiceStored); }}})
    {}

    void pairAs(const QByteArray &claims)
    {
        settle(root.tokenStore().setPairing("dev", "rt"));
        root.tokenStore().setAccess(AccessToken{test::accessTokenWithClaims(claims), 0});
        root.paired();
    }
};

const char *kTokenAnswer =
    R"({"access_token":"h.eyJzdWIiOiJ1LTEifQ.s","token_type":"Bearer","expires_in":3600})";
const char *kGenerated =
    R"({"status":"ready","job_id":"job-9","voice_engine":"e","voice_fell_back":false})";

// A root whose credential store answers later, as the real one does. The voice sample was saved
// by an earlier run, encrypted under a key in the credential store, so every pick reads the key
// through the bridge before the request can go.
struct SlowKeychain {
    test::ScriptedBridge bridge;
    BlobRegistry blobs;
    QTemporaryDir folder;
    std::shared_ptr<test::ScriptedTransport> transport =
        std::make_shared<test::ScriptedTransport>("https://api.test");
    std::unique_ptr<AppRoot> root;

    SlowKeychain()
    {
        const QString database = folder.filePath("voice.sqlite");
        {
            VoiceStore earlierRun(std::make_unique<VoiceKeyStore>(bridge),
                                  std::make_unique<VoiceDatabase>(database));
            settle(earlierRun.saveEncrypted({"voice", "audio/ogg", 35}));
        }
        root = std::make_unique<AppRoot>(AppRootContext{
            {&bridge, &blobs, transport, "https://api.test", [database](NativeBridge *bridge) {
                 return std::make_unique<VoiceStore>(std::make_unique<VoiceKeyStore>(*bridge),
                                                     std::make_unique<VoiceDatabase>(database));
             }}});
        transport->answer("/v1/devices/token", 200, kTokenAnswer);
        transport->answer("/v1/promoter/generate", 200, kGenerated);
        bridge.calls.clear();
    }

    // Paired, with the stored sample, on the feed; from here on the store and the network answer
    // on later turns of the event loop.
    void readyOnTheFeed()
    {
        QVERIFY(settle(root->tokenStore().setPairing("dev", "rt")).ok());
        root->tokenStore().setAccess(
            AccessToken{test::accessTokenWithClaims(R"({"sub":"u-1"})"), 0});
        root->paired();
        QTRY_COMPARE(root->screen(), Screen::Feed);
        bridge.answerAfter = 10ms;
        transport->answerAfter = 0ms;
    }

    int generateRequests() const { return transport->count("/v1/promoter/generate"); }
};

} // namespace

class AppRootTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsOnPairingWhateverIsStored()
    {
        Fixture f(true);
        f.bridge.items = {{"device_id", "dev"}, {"refresh_token", "rt"}};
        QCOMPARE(f.root.screen(), Screen::Pairing);
        QVERIFY(!f.root.tabbed());
        QVERIFY(f.bridge.calls.empty()); // the credential store is not consulted at start
    }

    void pairedWithASample()
    {
        Fixture f(true);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        QCOMPARE(f.root.userId(), QStringLiteral("u-1"));
        QVERIFY(f.root.hasVoice());
        QVERIFY(f.root.tabbed());
    }

    void onboardingThenFeedWithBanner()
    {
        Fixture f(false);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Onboarding);
        QVERIFY(!f.root.tabbed());
        f.root.voiceSaved();
        QCOMPARE(f.root.screen(), Screen::Feed);
        QVERIFY(f.root.tabbed());
        QCOMPARE(f.root.banner(), AppRoot::kVoiceSavedBanner);
        f.root.selectTab(Screen::Balance);
        QCOMPARE(f.root.screen(), Screen::Balance);
        QCOMPARE(f.root.banner(), AppRoot::kVoiceSavedBanner); // survives tab changes
        f.root.closeBanner();
        QVERIFY(f.root.banner().isEmpty());
    }

    void tabsViewerAndBack()
    {
        Fixture f(true);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        QSignalSpy changes(&f.root, &AppRoot::screenChanged);
        f.root.selectTab(Screen::Feed);
        QCOMPARE(changes.count(), 0); // the current tab changes nothing
        f.root.selectTab(Screen::Creatives);
        f.root.openClip("job-7");
        QCOMPARE(f.root.screen(), Screen::Viewer);
        QCOMPARE(f.root.jobId(), QStringLiteral("job-7"));
        f.root.back();
        QCOMPARE(f.root.screen(), Screen::Feed); // even when opened from My clips
    }

    void voiceWipedLeadsToOnboarding()
    {
        Fixture f(true);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        f.root.selectTab(Screen::Settings);
        f.root.voiceWiped();
        QCOMPARE(f.root.screen(), Screen::Onboarding);
        QVERIFY(!f.root.tabbed());
    }

    void unpairClearsTheCredentials()
    {
        Fixture f(true);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        f.root.unpair();
        QTRY_COMPARE(f.root.screen(), Screen::Pairing);
        QVERIFY(f.root.userId().isEmpty());
        QVERIFY(!f.root.hasVoice());
        QVERIFY(f.bridge.items.empty());
        QVERIFY(!f.root.tokenStore().getAccess());
    }

    void failedUnpairChangesNothing()
    {
        Fixture f(true);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        f.root.selectTab(Screen::Settings);
        const auto before = f.bridge.calls.size();
        f.bridge.failures[before] = "Platform secure storage failure: boom";
        f.root.unpair();
        QTRY_COMPARE(f.bridge.calls.size(), before + 1); // the first delete failed: no second
        QCoreApplication::processEvents();
        QCOMPARE(f.root.screen(), Screen::Settings);
        QCOMPARE(f.root.userId(), QStringLiteral("u-1"));
        QVERIFY(f.root.banner().isEmpty());
    }

    void generation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("banner");
        QTest::newRow("ready")
            << 200
            << R"({"status":"ready","job_id":"job-9","voice_engine":"e","voice_fell_back":false})"
            << int(Screen::Viewer) << "";
        QTest::newRow("refused") << 500 << "{}" << int(Screen::Balance)
                                 << "api 500: POST /v1/promoter/generate";
    }
    void generation()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, screen);
        QFETCH(QString, banner);
        Fixture f(true);
        f.transport->answer(
            "/v1/devices/token", 200,
            R"({"access_token":"h.eyJzdWIiOiJ1LTEifQ.s","token_type":"Bearer","expires_in":3600})");
        f.transport->answer("/v1/promoter/generate", status, body.toStdString());
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        f.root.voiceSaved(); // a banner the generation clears
        f.root.selectTab(Screen::Balance);
        QSignalSpy banners(&f.root, &AppRoot::bannerChanged);
        QSignalSpy generating(&f.root, &AppRoot::generatingChanged);
        f.root.generate("camp-1");
        QTRY_COMPARE(generating.count(), 2); // on while the request ran, then off
        QVERIFY(!f.root.generating());
        QVERIFY(f.root.banner().isEmpty() || banners.count() == 2); // cleared first
        QCOMPARE(int(f.root.screen()), screen);
        QCOMPARE(f.root.banner(), banner);
        if (screen == int(Screen::Viewer))
            QCOMPARE(f.root.jobId(), QStringLiteral("job-9"));
        const auto sent = vt::Json::parse(f.transport->requests.back().body.value_or("{}"));
        QCOMPARE(sent["ref_voice_b64"].get<std::string>(),
                 QByteArray("voice").toBase64().toStdString());
    }

    void generationWithoutASampleLeadsToOnboarding()
    {
        Fixture f(true);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        settle(f.root.voiceStore().wipe());
        f.root.generate("camp-1");
        QTRY_COMPARE(f.root.screen(), Screen::Onboarding);
        QVERIFY(!f.root.hasVoice());
        QVERIFY(f.transport->requests.empty());
    }

    void unreadableSubjectAsksForANewCode_data()
    {
        QTest::addColumn<QByteArray>("claims");
        QTest::newRow("no subject") << QByteArray(R"({"iss":"v"})");
        QTest::newRow("numeric subject") << QByteArray(R"({"sub":7})");
        QTest::newRow("empty subject") << QByteArray(R"({"sub":""})");
    }
    void unreadableSubjectAsksForANewCode()
    {
        QFETCH(QByteArray, claims);
        Fixture f(true);
        f.pairAs(claims);
        QTRY_COMPARE(f.root.banner(), AppRoot::kUnknownAccountBanner);
        QCOMPARE(f.root.screen(), Screen::Pairing);
        QVERIFY(!f.root.tabbed());
        // A new code that names the account: the request to get one goes with it.
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Feed);
        QVERIFY(f.root.banner().isEmpty());
    }

    // Layout and screen change in one step: whoever hears of one change already sees the other.
    void layoutAndScreenChangeTogether()
    {
        Fixture f(false);
        QList<std::pair<bool, Screen>> seen;
        const auto look = [&] { seen.append({f.root.tabbed(), f.root.screen()}); };
        QObject::connect(&f.root, &AppRoot::tabbedChanged, look);
        QObject::connect(&f.root, &AppRoot::screenChanged, look);
        f.pairAs(R"({"sub":"u-1"})");
        QTRY_COMPARE(f.root.screen(), Screen::Onboarding);
        f.root.voiceSaved();
        f.root.voiceWiped();
        for (const auto &[tabbed, screen] : seen) {
            const bool tabbedScreen = screen != Screen::Pairing && screen != Screen::Onboarding;
            QCOMPARE(tabbed, tabbedScreen);
        }
        QCOMPARE(seen.size(), 5); // onboarding; tabbed + feed; centred + onboarding
    }

    // A demo build: offers and clips show the compiled-in poster and clip, fetched from nowhere.
    void demoModeShowsTheCompiledInMedia()
    {
        BlobRegistry blobs;
        auto transport = std::make_shared<test::ScriptedTransport>("https://api.test");
        AppRoot root(AppRootContext{{nullptr, &blobs, transport, "https://api.test",
                                     [](NativeBridge *) { return voiceStore(false); }, true}});
        QVERIFY(root.demoMode());
        PromoterApi &api = root.services()->promoterApi();
        const auto poster = settle(api.posterBlobUrl("camp-1"));
        const auto clip = settle(api.clipVideoUrl("job-1"));
        QCOMPARE(*poster.value, "/demo-poster.png");
        QCOMPARE(*clip.value, "/demo-clip.mp4");
        QVERIFY(transport->requests.empty());
        const QImage image(mediaSource(*poster.value).toString().mid(3)); // ":/demo-poster.png"
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor("#061229"));
        QVERIFY(QFile::exists(mediaSource(*clip.value).toString().mid(3)));
    }

    // A second pick while the sample is still loading from the credential store is the same
    // clip already being made: one request, one panel, the viewer once.
    void secondPickWhileTheSampleLoadsSendsNothing()
    {
        SlowKeychain k;
        k.readyOnTheFeed();
        k.transport->answerAfter = 100ms;
        QSignalSpy generating(k.root.get(), &AppRoot::generatingChanged);
        QSignalSpy screens(k.root.get(), &AppRoot::screenChanged);
        k.root->generate("camp-1");
        k.root->generate("camp-2"); // the key has not arrived yet
        QTRY_VERIFY(k.root->generating());
        k.root->generate("camp-3"); // the request runs
        QTRY_COMPARE(generating.count(), 2);
        QCOMPARE(k.generateRequests(), 1);
        QCOMPARE(k.root->screen(), Screen::Viewer);
        QCOMPARE(screens.count(), 1);
        // Once it has ended, the next pick makes the next clip.
        k.root->back();
        k.root->generate("camp-4");
        QTRY_COMPARE(k.generateRequests(), 2);
        QTRY_VERIFY(!k.root->generating());
    }

    // The voice is deleted, or the computer unpaired, while a pick's sample still loads: the
    // pick is dropped, and nothing of the deleted voice or the old pairing goes out.
    void voiceOrPairingGoneWhileTheSampleLoads_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("voice deleted") << "delete";
        QTest::newRow("voice to be recorded anew") << "re-record";
        QTest::newRow("voice recorded anew") << "re-record, save";
        QTest::newRow("unpaired") << "unpair";
    }
    void voiceOrPairingGoneWhileTheSampleLoads()
    {
        QFETCH(QString, meanwhile);
        SlowKeychain k;
        k.readyOnTheFeed();
        QSignalSpy generating(k.root.get(), &AppRoot::generatingChanged);
        const auto callsBefore = k.bridge.calls.size();
        k.root->generate("camp-1");
        QCOMPARE(k.bridge.calls.size(), callsBefore + 1); // the key is asked for
        if (meanwhile == "delete")
            k.root->wipeVoice();
        if (meanwhile.startsWith("re-record"))
            k.root->voiceWiped();
        if (meanwhile.endsWith("save"))
            k.root->voiceSaved();
        if (meanwhile == "unpair")
            k.root->unpair();
        QTest::qWait(200); // the key, and after it the sample, have long arrived
        QCOMPARE(k.generateRequests(), 0);
        QCOMPARE(generating.count(), 0);
        QCOMPARE(k.root->banner(), meanwhile.endsWith("save") ? AppRoot::kVoiceSavedBanner : "");
        QVERIFY(k.root->screen() != Screen::Viewer);
        // The next pick, with the voice and pairing of now, is made.
        if (meanwhile == "re-record, save") {
            k.root->generate("camp-2");
            QTRY_COMPARE(k.generateRequests(), 1);
        }
    }

    // The root (and with it the interface) goes while a credential-store command runs: the
    // command's answer resumes into services that are still there, nothing reaches the root and
    // nothing is sent.
    void rootDroppedWhileTheStoreAnswers_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("pairing") << "pairing";
        QTest::newRow("generation") << "generation";
        QTest::newRow("generation, the key lost") << "generation, key lost";
        QTest::newRow("unpairing") << "unpairing";
    }
    void rootDroppedWhileTheStoreAnswers()
    {
        QFETCH(QString, during);
        SlowKeychain k;
        QObject screen;
        PairingViewModel *pairing = nullptr;
        if (during == "pairing") {
            k.bridge.answerAfter = 10ms;
            pairing = k.root->createPairing(&screen);
            pairing->setCode("dev-1:rt-abc");
            pairing->submit();
        } else {
            k.readyOnTheFeed();
            if (during == "generation, key lost")
                k.bridge.items.erase("voice_enc_key"); // reading the sample makes no key
            if (during.startsWith("generation"))
                k.root->generate("camp-1");
            else
                k.root->unpair();
        }
        const auto commands = k.bridge.calls.size();
        k.root.reset();
        // The running action finishes its local work over the services it holds; nothing more
        // goes to the platform.
        if (during == "pairing") {
            QTRY_COMPARE(pairing->error(), QStringLiteral("the client is closed"));
            QCOMPARE(k.bridge.items["refresh_token"], "rt-abc");
            QCOMPARE(k.transport->count("/v1/devices/token"), 0);
        } else if (during == "unpairing") {
            QTRY_COMPARE(k.bridge.calls.size(), commands + 1); // the refresh token follows
            QVERIFY(!k.bridge.items.contains("refresh_token"));
        } else if (during == "generation, key lost") {
            QTest::qWait(50); // the key's absence is read, for nobody
            QCOMPARE(k.bridge.calls.size(), commands);
            QVERIFY(!k.bridge.items.contains("voice_enc_key"));
        } else {
            QTest::qWait(50); // the key arrives and the sample is decrypted, for nobody
        }
        QCOMPARE(k.generateRequests(), 0); // a dropped root sends no clip request
    }
};

VT_TEST_GUILESS_MAIN(AppRootTest)
#include "tst_approot.moc"
