// The application root's transitions, without a window.

#include "accesstoken.h"
#include "approot.h"
#include "blobregistry.h"
#include "scriptedbridge.h"
#include "scriptedtransport.h"
#include "settle.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QSignalSpy>
#include <QTest>

using namespace vt;
using Screen = AppRoot::Screen;
using vt::test::settle;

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
        : root(AppRootContext{&bridge, &blobs, transport, "https://api.test",
                              [voiceStored](NativeBridge *) { return voiceStore(voiceStored); }})
    {}

    void pairAs(const QByteArray &claims)
    {
        settle(root.tokenStore().setPairing("dev", "rt"));
        root.tokenStore().setAccess(AccessToken{test::accessTokenWithClaims(claims), 0});
        root.paired();
    }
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
        f.bridge.failures[f.bridge.calls.size()] = "Platform secure storage failure: boom";
        f.root.unpair();
        QTest::qWait(50);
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
    }
};

QTEST_GUILESS_MAIN(AppRootTest)
#include "tst_approot.moc"
