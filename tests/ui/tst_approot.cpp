// The application root's transitions, without a window.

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

class FixedVoiceStore final : public VoiceStore
{
public:
    explicit FixedVoiceStore(bool exists)
        : VoiceStore(nullptr, nullptr)
        , m_exists(exists)
    {}
    QCoro::Task<bool> exists() override { co_return m_exists; }

private:
    bool m_exists;
};

std::string tokenFor(const QByteArray &claims)
{
    return "h." +
           claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
               .toStdString() +
           ".s";
}

struct Fixture {
    test::ScriptedBridge bridge;
    BlobRegistry blobs;
    AppRoot root;

    explicit Fixture(bool voiceStored)
        : root(AppRootContext{
              &bridge, &blobs, std::make_shared<test::ScriptedTransport>("https://api.test"),
              "https://api.test", [voiceStored](NativeBridge *) -> std::unique_ptr<VoiceStore> {
                  return std::make_unique<FixedVoiceStore>(voiceStored);
              }})
    {}

    void pairAs(const QByteArray &claims)
    {
        settle(root.tokenStore().setPairing("dev", "rt"));
        root.tokenStore().setAccess(AccessToken{tokenFor(claims), 0});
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
