#include "apiclient.h"
#include "blobregistry.h"
#include "promoterapi.h"
#include "scriptedtransport.h"
#include "settle.h"
#include "tokenstore.h"

#include <QTest>

using namespace vt;
using vt::test::ScriptedTransport;
using vt::test::settle;

namespace {

const std::string kOrigin = "https://api.vitrella.test";
const std::string kCatalog = "/v1/promoter/catalog";
const std::string kExchange = "/v1/devices/token";

std::string tokenAnswer(std::int64_t expiresIn, const std::string &token = "h.eyJzdWIiOiJ1LTEifQ.s")
{
    return R"({"access_token":")" + token + R"(","token_type":"Bearer","expires_in":)" +
           std::to_string(expiresIn) + "}";
}

QList<QString> warnings;
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings.append(text);
}

// A client over a scripted transport and a settable clock, with a paired memory store.
struct Fixture {
    std::int64_t now = 1'700'000'000'000;
    MemoryTokenStore store;
    BlobRegistry blobs;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>(kOrigin);
    ApiClient client;

    explicit Fixture(std::string apiUrl = kOrigin, bool paired = true)
        : client(ApiClientOptions{std::move(apiUrl), &store, &blobs, transport,
                                  [this] { return now; }})
    {
        if (paired)
            settle(store.setPairing("dev-1", "rt-1"));
        transport->answer(kExchange, 200, tokenAnswer(3600));
        transport->answer(kCatalog, 200, R"({"items":[]})");
    }

    auto catalog() { return settle(client.get<CatalogResponse>(kCatalog)); }
};

} // namespace

class ApiClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        warnings.clear();
        qInstallMessageHandler(captureWarnings);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void trailingSlashesAreRemoved_data()
    {
        QTest::addColumn<QString>("apiUrl");
        QTest::newRow("none") << QString::fromStdString(kOrigin);
        QTest::newRow("one") << QString::fromStdString(kOrigin + "/");
        QTest::newRow("several") << QString::fromStdString(kOrigin + "///");
    }
    void trailingSlashesAreRemoved()
    {
        QFETCH(QString, apiUrl);
        Fixture f(apiUrl.toStdString());
        QVERIFY(f.catalog().ok());
        QCOMPARE(f.transport->requests.at(0).url, kOrigin + kExchange);
        QCOMPARE(f.transport->requests.at(1).url, kOrigin + kCatalog);
        QCOMPARE(f.client.fileUrl("/v1/promoter/clip/j-1"), kOrigin + "/v1/promoter/clip/j-1");
    }

    void tokenIsReusedUntilThirtySecondsBeforeExpiry()
    {
        Fixture f;
        const auto t = f.now;
        QVERIFY(f.catalog().ok());
        QCOMPARE(f.store.getAccess()->expiresAt, t + 3570000);
        f.now = t + 3569999;
        QVERIFY(f.catalog().ok());
        QCOMPARE(f.transport->count(kExchange), 1);
        f.now = t + 3570000;
        QVERIFY(f.catalog().ok());
        QCOMPARE(f.transport->count(kExchange), 2);
    }

    void shortLifetimeTokenServesOnlyItsOwnCall()
    {
        Fixture f;
        f.transport->answers[kExchange] = {};
        f.transport->answer(kExchange, 200, tokenAnswer(30, "h.eyJzdWIiOiJ1LTEifQ.first"));
        QVERIFY(f.catalog().ok());
        QCOMPARE(f.transport->requests.at(1).headers.at(0).second,
                 std::string("Bearer h.eyJzdWIiOiJ1LTEifQ.first"));
        QVERIFY(f.catalog().ok());
        QCOMPARE(f.transport->paths(),
                 (std::vector<std::string>{"POST " + kExchange, "GET " + kCatalog,
                                           "POST " + kExchange, "GET " + kCatalog}));
    }

    void repeatedUnauthorized_data()
    {
        QTest::addColumn<bool>("tokenHeld");
        QTest::addColumn<int>("exchanges");
        QTest::newRow("valid token held") << true << 1;
        QTest::newRow("no token held") << false << 2;
    }
    void repeatedUnauthorized()
    {
        QFETCH(bool, tokenHeld);
        QFETCH(int, exchanges);
        Fixture f;
        if (tokenHeld)
            f.store.setAccess(AccessToken{"held", f.now + 60000});
        f.transport->answers[kCatalog] = {};
        f.transport->answer(kCatalog, 401);
        const auto outcome = f.catalog();
        QCOMPARE(outcome.error, std::optional<std::string>("api 401: GET " + kCatalog));
        QCOMPARE(f.transport->count(kCatalog), 2);
        QCOMPARE(f.transport->count(kExchange), exchanges);
        QCOMPARE(
            warnings,
            QList<QString>{QStringLiteral(
                R"([vt-desktop] api request failed {"method":"GET","path":"/v1/promoter/catalog","status":401})")});
    }

    void unauthorizedThenRecovered()
    {
        Fixture f;
        f.store.setAccess(AccessToken{"stale", f.now + 60000});
        f.transport->answers[kCatalog] = {};
        f.transport->answer(kCatalog, 401);
        f.transport->answer(kCatalog, 200, R"({"items":[]})");
        QVERIFY(f.catalog().ok());
        QCOMPARE(
            f.transport->paths(),
            (std::vector<std::string>{"GET " + kCatalog, "POST " + kExchange, "GET " + kCatalog}));
        QVERIFY(warnings.isEmpty());
    }

    void forcedExchangeRefused()
    {
        Fixture f;
        f.store.setAccess(AccessToken{"held", f.now + 60000});
        f.transport->answers[kCatalog] = {};
        f.transport->answer(kCatalog, 401);
        f.transport->answers[kExchange] = {};
        f.transport->answer(kExchange, 401);
        QCOMPARE(f.catalog().error, std::optional<std::string>("api 401: token exchange failed"));
        QCOMPARE(f.transport->count(kCatalog), 1);
        QVERIFY(warnings.isEmpty());
        QCOMPARE(*settle(f.store.getRefresh()).value, std::optional<std::string>("rt-1"));
    }

    // Closed while a call is on its way, as when its interface goes: the late 401 starts no
    // exchange and no repeat, and nothing is sent afterwards.
    void closedWhileACallIsOnItsWay()
    {
        Fixture f;
        f.store.setAccess(AccessToken{"held", f.now + 60000});
        f.transport->answers[kCatalog] = {};
        f.transport->answer(kCatalog, 401);
        f.transport->answerAfter = std::chrono::milliseconds(0);
        f.transport->onSend = [&f](const HttpRequest &) { f.client.close(); };
        QCOMPARE(f.catalog().error,
                 std::optional<std::string>("the client closed before the answer came"));
        QCOMPARE(f.transport->paths(), std::vector<std::string>{"GET " + kCatalog});

        f.transport->onSend = nullptr;
        QCOMPARE(f.catalog().error, std::optional<std::string>("the client is closed"));
        QCOMPARE(settle(f.client.exchangeToken()).error,
                 std::optional<std::string>("the client is closed"));
        QCOMPARE(f.transport->requests.size(), 1u);
        QVERIFY(warnings.isEmpty());
    }

    // The computer is unpaired, or paired to another account, while an exchange for the old
    // pairing is on its way: its token is not kept; the exchange starts over with what is stored
    // now.
    void pairingChangedDuringTheExchange_data()
    {
        QTest::addColumn<bool>("pairedAnew");
        QTest::newRow("unpaired") << false;
        QTest::newRow("paired to another account") << true;
    }
    void pairingChangedDuringTheExchange()
    {
        QFETCH(bool, pairedAnew);
        Fixture f;
        f.transport->answers[kExchange] = {};
        f.transport->answer(kExchange, 200, tokenAnswer(3600, "h.old"));
        f.transport->answer(kExchange, 200, tokenAnswer(3600, "h.new"));
        f.transport->answerAfter = std::chrono::milliseconds(0);
        f.transport->onSend = [&](const HttpRequest &) {
            f.transport->onSend = nullptr;
            settle(f.store.clear());
            if (pairedAnew)
                settle(f.store.setPairing("dev-2", "rt-2"));
        };
        const auto exchanged = settle(f.client.exchangeToken());
        if (pairedAnew) {
            QVERIFY(exchanged.ok());
            QCOMPARE(f.store.getAccess()->token, std::string("h.new"));
            QCOMPARE(f.transport->count(kExchange), 2);
            QVERIFY(f.transport->requests.back().body->find("rt-2") != std::string::npos);
        } else {
            QCOMPARE(exchanged.errorName, std::optional<std::string>("NotPairedError"));
            QVERIFY(!f.store.getAccess());
            QCOMPARE(f.transport->count(kExchange), 1);
        }
    }

    // A pairing that changes under every exchange is not waited out: the second attempt gives up
    // and keeps no token.
    void pairingThatKeepsChanging()
    {
        Fixture f;
        f.transport->answerAfter = std::chrono::milliseconds(0);
        int pairings = 0;
        f.transport->onSend = [&](const HttpRequest &) {
            settle(f.store.setPairing("dev-" + std::to_string(++pairings), "rt"));
        };
        QCOMPARE(
            settle(f.client.exchangeToken()).error,
            std::optional<std::string>("the pairing changed while its token was being exchanged"));
        QVERIFY(!f.store.getAccess());
        QCOMPARE(f.transport->count(kExchange), 2);
    }

    void failedCallIsLoggedOnce()
    {
        Fixture f;
        f.transport->answers[kCatalog] = {};
        f.transport->answer(kCatalog, 500);
        QCOMPARE(f.catalog().error, std::optional<std::string>("api 500: GET " + kCatalog));
        QCOMPARE(f.transport->count(kCatalog), 1);
        QCOMPARE(
            warnings,
            QList<QString>{QStringLiteral(
                R"([vt-desktop] api request failed {"method":"GET","path":"/v1/promoter/catalog","status":500})")});
    }

    void deletionsAndDownloads()
    {
        // A poster is taken only as an image its first bytes name.
        const char *kPng = "\x89PNG\r\n\x1a\nBYTES";
        Fixture f;
        PromoterApi api(f.client, false);
        f.transport->answer("/v1/promoter/creatives/gone", 404);
        f.transport->answer("/v1/promoter/creatives/broken", 500);
        f.transport->answer("/v1/promoter/creatives/denied", 401);
        f.transport->answer("/v1/promoter/poster/denied", 401);
        f.transport->answer("/v1/promoter/poster/c-1", 200, kPng, "image/png");
        QVERIFY(settle(api.deleteCreative("gone")).ok());
        QCOMPARE(settle(api.deleteCreative("broken")).error,
                 std::optional<std::string>("api 500: DELETE /v1/promoter/creatives/broken"));
        QCOMPARE(settle(api.deleteCreative("denied")).error,
                 std::optional<std::string>("api 401: DELETE /v1/promoter/creatives/denied"));
        QCOMPARE(settle(api.posterBlobUrl("denied")).error,
                 std::optional<std::string>("api 401: GET /v1/promoter/poster/denied"));
        QCOMPARE(f.transport->count("/v1/promoter/creatives/denied"), 1);
        QCOMPARE(f.transport->count("/v1/promoter/poster/denied"), 1);
        QVERIFY(warnings.isEmpty());

        const QString address = *settle(api.posterBlobUrl("c-1")).value;
        QVERIFY(address.startsWith("blob:"));
        QCOMPARE(f.blobs.get(address)->bytes, QByteArray(kPng));
        QCOMPARE(f.blobs.get(address)->mimeType, QStringLiteral("image/png"));
        f.blobs.release(address);
        QCOMPARE(f.blobs.count(), 0);
    }

    void notPairedFailsBeforeSending()
    {
        Fixture f(kOrigin, false);
        PromoterApi api(f.client, false);
        const std::string message = "device is not paired (no refresh token)";
        QCOMPARE(f.catalog().error, message);
        QCOMPARE(settle(api.deleteCreative("j")).error, message);
        QCOMPARE(settle(api.clipVideoUrl("j")).error, message);
        QCOMPARE(settle(api.requestPayout(PayoutRequest{"1", "k", {}})).error, message);
        QCOMPARE(settle(f.client.exchangeToken()).errorName,
                 std::optional<std::string>("NotPairedError"));
        QVERIFY(f.transport->requests.empty());
        QCOMPARE(api.clipUrl("j"), kOrigin + "/v1/promoter/clip/j");
    }

    void exchangeFailures()
    {
        Fixture f;
        f.transport->answers[kExchange] = {};
        f.transport->answer(kExchange, 200,
                            R"({"access_token":"t","token_type":"bearer","expires_in":60})");
        QCOMPARE(f.catalog().errorName, std::optional<std::string>("ValidationError"));
        QVERIFY(!f.store.getAccess());
        f.transport->answers[kExchange] = {};
        f.transport->answer(kExchange, 503, "down");
        QCOMPARE(f.catalog().error, std::optional<std::string>("api 503: token exchange failed"));
        QVERIFY(warnings.isEmpty());
        QCOMPARE(f.transport->count(kCatalog), 0);
    }

    void answerThatIsNotJson_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("empty") << "";
        QTest::newRow("html") << "<html>";
    }
    void answerThatIsNotJson()
    {
        QFETCH(QString, body);
        Fixture f;
        f.transport->answers[kCatalog] = {};
        f.transport->answer(kCatalog, 200, body.toStdString(), "text/html");
        const auto outcome = f.catalog();
        QCOMPARE(outcome.errorName, std::optional<std::string>("JsonError"));
        QVERIFY(outcome.error->find("parse error") != std::string::npos);
    }

    void headerSets()
    {
        Fixture f;
        PromoterApi api(f.client, false);
        f.transport->answer("/v1/promoter/approve", 200, R"({"job_id":"j","approved":true})");
        f.transport->answer("/v1/promoter/creatives/j", 204, "");
        f.transport->answer("/v1/promoter/clip/j", 200, "MP4", "video/mp4");
        QVERIFY(f.catalog().ok());
        QVERIFY(settle(api.approve("j")).ok());
        QVERIFY(settle(api.deleteCreative("j")).ok());
        const auto clip = settle(api.clipVideoUrl("j"));
        QVERIFY(clip.ok());
        f.blobs.release(*clip.value);

        const auto names = [&](std::size_t i) {
            std::vector<std::string> out;
            for (const auto &[name, value] : f.transport->requests.at(i).headers)
                out.push_back(name + ": " + value);
            return out;
        };
        const std::string bearer = "authorization: Bearer h.eyJzdWIiOiJ1LTEifQ.s";
        QCOMPARE(names(0), (std::vector<std::string>{"content-type: application/json"}));
        QCOMPARE(f.transport->requests.at(0).body,
                 std::optional<std::string>(R"({"device_id":"dev-1","refresh_token":"rt-1"})"));
        QCOMPARE(names(1), (std::vector<std::string>{bearer}));
        QCOMPARE(names(2), (std::vector<std::string>{bearer, "content-type: application/json"}));
        QCOMPARE(f.transport->requests.at(2).body, std::optional<std::string>(R"({"job_id":"j"})"));
        QCOMPARE(names(3), (std::vector<std::string>{bearer}));
        QCOMPARE(f.transport->requests.at(3).method, std::string("DELETE"));
        QCOMPARE(names(4), (std::vector<std::string>{bearer}));
        QVERIFY(!f.transport->requests.at(4).body);
    }

    void demoModeSendsNothingForMedia()
    {
        Fixture f(kOrigin, false);
        PromoterApi api(f.client, true);
        QCOMPARE(*settle(api.posterBlobUrl("any")).value, QStringLiteral("/demo-poster.png"));
        QCOMPARE(*settle(api.creativePosterBlobUrl("any")).value,
                 QStringLiteral("/demo-poster.png"));
        QCOMPARE(*settle(api.clipVideoUrl("any")).value, QStringLiteral("/demo-clip.mp4"));
        QVERIFY(settle(api.deleteCreative("any")).ok());
        QCOMPARE(api.posterUrl("c"), std::string("/demo-poster.png"));
        QCOMPARE(api.clipUrl("j"), std::string("/demo-clip.mp4"));
        QVERIFY(f.transport->requests.empty());
        // everything else still calls the platform
        QCOMPARE(settle(api.getCatalog()).errorName, std::optional<std::string>("NotPairedError"));
        QCOMPARE(mediaSource("/demo-clip.mp4"), QUrl("qrc:/demo-clip.mp4"));
        QCOMPARE(mediaSource("blob:x"), QUrl("blob:x"));
    }

    void servicePathsAndRecords()
    {
        Fixture f;
        PromoterApi api(f.client, false);
        f.transport->answer("/v1/users/u-1/balance", 200,
                            R"({"user_id":"u-1","ai_credits":"1.00"})");
        f.transport->answer("/v1/payouts/mine", 200, R"({"items":[]})");
        f.transport->answer("/v1/payouts/request", 200, "[]");
        QCOMPARE(settle(api.getBalance("u-1")).value->ai_credits, std::string("1.00"));
        QCOMPARE(settle(api.listPayouts()).errorName,
                 std::optional<std::string>("ValidationError"));
        QCOMPARE(settle(api.requestPayout(PayoutRequest{"1", "k", {}})).errorName,
                 std::optional<std::string>("ValidationError"));
        QCOMPARE(f.transport->paths().at(1), std::string("GET /v1/users/u-1/balance"));
    }
};

QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_apiclient.moc"
