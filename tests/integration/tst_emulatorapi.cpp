// The API client and promoter service over loopback against the stand-in platform server.

#include "apiclient.h"
#include "blobregistry.h"
#include "emulatorprocess.h"
#include "money.h"
#include "pairing.h"
#include "promoterapi.h"
#include "settle.h"
#include "tokenstore.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <set>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::settle;

namespace {

// Filled by captureWarnings and emptied in init(), so a test sees the warnings of its own
// requests. It is global because a message handler is a plain function with no object to reach.
QStringList warnings;
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // A message that does not match is dropped, not passed on: while this handler is installed,
    // other output of qDebug and qWarning appears nowhere.
    if (type == QtWarningMsg && text.startsWith("[vt-desktop]"))
        warnings.append(text);
}

} // namespace

// The tests share one server process, one token store, one blob registry and one client. Qt Test
// runs initTestCase() once, then init(), the test and cleanup() for every test or data row, so
// what a row changes on the server is undone before the next. A test that needs an authorised
// client starts with pair().
class EmulatorApiTest : public QObject
{
    Q_OBJECT
private:
    // Members are destroyed in reverse order: the API goes before the client it was made from, and
    // the client before the store, registry and network manager it was given. Keep that order when
    // adding one.
    EmulatorProcess m_emulator;
    QNetworkAccessManager m_network;
    MemoryTokenStore m_store;
    BlobRegistry m_blobs;
    // Made in initTestCase(), not with the object, so that a server that failed to start is
    // reported before its origin is used.
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<PromoterApi> m_api;

    // Short bounds, so that a breach is quick to see.
    ApiClientOptions boundedOptions()
    {
        ExchangeBounds bounds;
        for (RequestBounds *each : {&bounds.json, &bounds.poster}) {
            each->connect = std::chrono::milliseconds(2000);
            each->idle = std::chrono::milliseconds(1000);
        }
        // The two size bounds differ, so the "1 MiB" or "2 MiB" in an error message tells which of
        // them was applied.
        bounds.json.maxBody = RequestBounds::kMiB;
        bounds.poster.maxBody = 2 * RequestBounds::kMiB;
        // The values follow the order of the fields; the empty braces leave the fifth at its
        // default to reach the bounds. Store and registry are the shared ones: a client made from
        // this uses the token pair() obtained through m_client, and its blobs show in m_blobs.
        return {m_emulator.origin(),
                &m_store,
                &m_blobs,
                std::make_shared<NetworkTransport>(m_network, m_emulator.origin()),
                {},
                bounds};
    }

    // The pairing has to be stored before the exchange, which reads it from the store. It costs
    // one POST to /v1/devices/token, so the request lists the tests expect begin with that line.
    QCoro::Task<> pair()
    {
        // The added spaces and newline stand for a code pasted carelessly; the parser has to
        // accept them, or every test that pairs fails.
        const auto code = parsePairingCode("  " + m_emulator.pairingCode() + "\n");
        co_await m_store.setPairing(code.deviceId, code.refreshToken);
        co_await m_client->exchangeToken();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the remaining test functions, so none of them runs
        // against a missing server.
        QVERIFY2(m_emulator.running(), "the emulator did not start");
        // The client gets the origin with a trailing slash and the transport gets it without. The
        // request lines expected below have a single leading slash, so the client has to join the
        // two without doubling it.
        m_client = std::make_unique<ApiClient>(
            ApiClientOptions{m_emulator.origin() + "/",
                             &m_store,
                             &m_blobs,
                             std::make_shared<NetworkTransport>(m_network, m_emulator.origin()),
                             {}});
        m_api = createPromoterApi(*m_client);
    }

    void init()
    {
        // After a reset the catalog has its eight offers again and the request log is empty, which
        // the exact comparisons of requestLines() rely on.
        m_emulator.reset();
        // Clears the access token left by the test before; the stored pairing is not touched here
        // and is replaced by the next pair().
        m_store.setAccess(std::nullopt);
        warnings.clear();
        qInstallMessageHandler(captureWarnings);
    }
    // Null puts Qt's default handler in place. Qt Test calls cleanup() after a failed test as
    // well, so the capture does not outlast its test.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void pairingLeadsToCatalogAndPosters()
    {
        QVERIFY(settle(pair()).ok());
        const auto subject = jwtSubject(m_store.getAccess()->token);
        QVERIFY(subject && subject->starts_with("u-"));

        const auto catalog = settle(m_api->getCatalog());
        QVERIFY(catalog.ok());
        QCOMPARE(catalog.value->items.size(), std::size_t(8));
        const auto poster = settle(m_api->posterBlobUrl(catalog.value->items[0].campaign_id));
        QVERIFY(poster.ok());
        const auto blob = m_blobs.get(*poster.value);
        QVERIFY(blob && blob->bytes.startsWith("\x89PNG"));
        QCOMPARE(blob->mimeType, QStringLiteral("image/png"));
        // Whoever obtains a blob address has to release it: the registry counts it until then, and
        // several tests expect a count of zero at the end.
        m_blobs.release(*poster.value);
        QCOMPARE(m_blobs.count(), 0);
        // The whole list is compared, so an additional request, such as a poster fetched ahead of
        // need or a second token exchange, fails the test.
        QCOMPARE(m_emulator.requestLines(),
                 (QStringList{"POST /v1/devices/token", "GET /v1/promoter/catalog",
                              "GET /v1/promoter/poster/" +
                                  QString::fromStdString(catalog.value->items[0].campaign_id)}));
    }

    // A catalog of any length for the feed's tests and benchmarks: the eight offers again and
    // again, each repeat with an id of its own and its offer's poster; out of range is refused.
    void catalogOfAnyLength()
    {
        QVERIFY(settle(pair()).ok());
        const auto eight = settle(m_api->getCatalog()).value->items;
        QCOMPARE(eight.size(), std::size_t(8));

        QVERIFY(m_emulator.catalogSize(20));
        const auto twenty = settle(m_api->getCatalog()).value->items;
        QCOMPARE(twenty.size(), std::size_t(20));
        std::set<std::string> ids;
        for (std::size_t i = 0; i < twenty.size(); ++i) {
            const auto &offer = eight[i % 8];
            // The offer index wraps at eight and the suffix counts the rounds: item 7 keeps its
            // plain id, item 8 is offer 0 with "~1", and item 19 is offer 3 with "~2".
            const std::string suffix = i < 8 ? "" : "~" + std::to_string(i / 8);
            QCOMPARE(twenty[i].campaign_id, offer.campaign_id + suffix);
            QCOMPARE(twenty[i].brand_name, offer.brand_name);
            QCOMPARE(twenty[i].title, offer.title);
            ids.insert(twenty[i].campaign_id);
        }
        // A set drops duplicates, so equal sizes mean that no two of the twenty ids are the same.
        QCOMPARE(ids.size(), twenty.size());

        // A repeat's poster is its offer's, also for a repeat past the current catalog.
        const auto posterOf = [this](const std::string &campaignId) {
            // Gives the poster's bytes, or an empty array if the fetch failed. Because nord is
            // first checked to be a PNG, a failed fetch cannot compare equal to it.
            const auto address = settle(m_api->posterBlobUrl(campaignId));
            if (!address.ok())
                return QByteArray();
            // The bytes are taken out before the release, after which the address can no longer be
            // relied on to lead to them.
            const QByteArray bytes = m_blobs.get(*address.value)->bytes;
            m_blobs.release(*address.value);
            return bytes;
        };
        const QByteArray nord = posterOf("camp-nord-06");
        QVERIFY(nord.startsWith("\x89PNG"));
        QCOMPARE(posterOf("camp-nord-06~1"), nord);
        QCOMPARE(posterOf("camp-nord-06~2"), nord);
        QVERIFY(posterOf("camp-lampa-03") != nord);
        // What follows "~" has to be a positive number without leading zeros, and what precedes it
        // a known offer: zero, "01", an empty number and the unknown "nord" are refused.
        for (const char *unknown : {"camp-nord-06~0", "camp-nord-06~01", "camp-nord-06~", "nord~1"})
            QCOMPARE(settle(m_api->posterBlobUrl(unknown)).errorName,
                     std::optional<std::string>("ApiError"));
        // Generation takes a repeat as its offer.
        const auto generated = settle(m_api->generateClip({"camp-nord-06~1", "AAEC"}));
        QVERIFY(generated.ok());
        // The brand comes from the job's own record, which shows that the repeat's id was resolved
        // to its offer when the clip was made.
        QCOMPARE(settle(m_api->getClipMeta(generated.value->job_id)).value->brand_name,
                 std::string("Nord Coffee"));

        // Sizes from 0 to 1000 are accepted, both ends included. A refused size changes nothing:
        // after 1001 and -1 the catalog still has the 1000 offers set before.
        QVERIFY(m_emulator.catalogSize(0));
        QVERIFY(settle(m_api->getCatalog()).value->items.empty());
        QVERIFY(m_emulator.catalogSize(1000));
        QCOMPARE(settle(m_api->getCatalog()).value->items.size(), std::size_t(1000));
        QVERIFY(!m_emulator.catalogSize(1001));
        QVERIFY(!m_emulator.catalogSize(-1));
        QCOMPARE(settle(m_api->getCatalog()).value->items.size(), std::size_t(1000));
        m_emulator.reset();
        QCOMPARE(settle(m_api->getCatalog()).value->items.size(), std::size_t(8));
        QCOMPARE(m_blobs.count(), 0);
    }

    void expiredTokenIsRecovered()
    {
        QVERIFY(settle(pair()).ok());
        m_emulator.expireTokens();
        QVERIFY(settle(m_api->getCreatives()).ok());
        // The first request for creatives is the one refused for its expired token. The client
        // then exchanges the token and repeats the request, and the caller sees only the success.
        QCOMPARE(m_emulator.requestLines(),
                 (QStringList{"POST /v1/devices/token", "GET /v1/promoter/creatives",
                              "POST /v1/devices/token", "GET /v1/promoter/creatives"}));
        // A refusal the client recovers from by itself is not worth a warning; one that reaches
        // the caller is logged, as the next test shows.
        QVERIFY(warnings.isEmpty());
    }

    void serverErrorIsLoggedAndReported()
    {
        QVERIFY(settle(pair()).ok());
        // A fault is used up by one matching request; boundedExchanges() relies on this when it
        // fetches the catalog again after a failure.
        m_emulator.fault({{"method", "GET"},
                          {"path", "/v1/promoter/catalog"},
                          {"status", 500},
                          {"body", R"({"detail":"boom"})"}});
        // The message names the status, method and path. The "boom" of the answer's body is in
        // neither the message nor the log line.
        QCOMPARE(settle(m_api->getCatalog()).error,
                 std::optional<std::string>("api 500: GET /v1/promoter/catalog"));
        // Comparing the list as a whole also requires that the failure is logged once.
        QCOMPARE(
            warnings,
            QStringList{
                R"([vt-desktop] api request failed {"method":"GET","path":"/v1/promoter/catalog","status":500})"});
    }

    void brokenAnswers()
    {
        QVERIFY(settle(pair()).ok());
        m_emulator.fault({{"method", "GET"},
                          {"path", "/v1/promoter/creatives"},
                          {"status", 200},
                          {"body", "{\"items\":["}});
        QCOMPARE(settle(m_api->getCreatives()).errorName, std::optional<std::string>("JsonError"));
        // An answer that arrived but cannot be parsed and a connection that broke off carry
        // different error names, so callers can tell them apart.
        m_emulator.fault({{"method", "GET"}, {"path", "/v1/payouts/mine"}, {"drop", true}});
        QCOMPARE(settle(m_api->listPayouts()).errorName,
                 std::optional<std::string>("TransportError"));
    }

    // A success status whose body breaks off or does not decode is no answer: neither a JSON
    // record nor a download takes what arrived as the whole.
    void successWhoseBodyDoesNotDecode_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("record") << "/v1/promoter/catalog";
        QTest::newRow("download") << "/v1/promoter/poster/camp-nord-06";
    }
    void successWhoseBodyDoesNotDecode()
    {
        QFETCH(QString, path);
        QVERIFY(settle(pair()).ok());
        m_emulator.fault({{"method", "GET"},
                          {"path", path.toStdString()},
                          {"status", 200},
                          {"headers", {{"Content-Encoding", "gzip"}}},
                          // A type the stand-in server never compresses: the only content
                          // encoding is the fault's.
                          {"content_type", "image/png"},
                          {"body", "not gzip at all"}});
        // The path of the row decides which call is made, so that the request meets the fault set
        // for it.
        const auto outcome = path.contains("poster")
                                 ? settle(m_api->posterBlobUrl("camp-nord-06")).errorName
                                 : settle(m_api->getCatalog()).errorName;
        QCOMPARE(outcome, std::optional<std::string>("TransportError"));
        // A failed download must not leave a blob behind, since the caller has received no address
        // to release it by.
        QCOMPARE(m_blobs.count(), 0);
    }

    // Hostile answers: nesting far past any real answer is refused as malformed; a literal field
    // holding a nested value gives a message of bounded size, whatever the answer's size.
    void nestedAnswers_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("errorName");
        // Sixty levels still parse, and the answer is refused later because the status is not a
        // plain value. From 10 000 levels on the parser itself gives up, hence the other error
        // name.
        QTest::newRow("60 levels in the status") << 60 << "ValidationError";
        QTest::newRow("10 000 levels") << 10000 << "JsonError";
        QTest::newRow("100 000 levels") << 100000 << "JsonError";
    }
    void nestedAnswers()
    {
        QFETCH(int, depth);
        QVERIFY(settle(pair()).ok());
        // As many closing brackets as opening ones, so the text is well formed and its depth is
        // the sole reason to refuse it. 100 000 levels make 200 000 characters.
        const std::string nested = std::string(depth, '[') + std::string(depth, ']');
        m_emulator.fault({{"method", "POST"},
                          {"path", "/v1/promoter/generate"},
                          {"status", 200},
                          {"body", R"({"status":)" + nested + R"(,"job_id":"j"})"}});
        const auto generated = settle(m_api->generateClip({"camp-nord-06", "AAEC"}));
        // An unexpected success becomes an empty name and fails here. The test then returns, so
        // the next line can read the error without checking that there is one.
        QTEST(QString::fromStdString(generated.errorName.value_or("")), "errorName");
        QVERIFY2(generated.error->size() < 2000, generated.error->substr(0, 200).c_str());
    }

    void payoutWithTheSameKeyIsMadeOnce()
    {
        QVERIFY(settle(pair()).ok());
        const auto before = settle(m_api->listPayouts()).value->size();
        // The key is made once and belongs to the request, so sending the same object twice is a
        // retry of one payout. A fresh key would make a second payout.
        const PayoutRequest request{"1500.50", newIdempotencyKey("payout"), std::nullopt};
        const auto first = settle(m_api->requestPayout(request));
        const auto second = settle(m_api->requestPayout(request));
        QVERIFY(first.ok() && second.ok());
        // The repeated request succeeds and returns the first payout, not an error, so a client
        // that lost the first answer can simply ask again.
        QCOMPARE(first.value->id, second.value->id);
        QCOMPARE(first.value->amount, std::string("1500.50"));
        QCOMPARE(settle(m_api->listPayouts()).value->size(), before + 1);
        const auto user = *jwtSubject(m_store.getAccess()->token);
        // This is 12450.00 less 1500.50, taken once; a second deduction would leave 9449.00.
        // Amounts are strings, so the comparison is exact to the last digit.
        QCOMPARE(settle(m_api->getBalance(user)).value->ai_credits, std::string("10949.50"));
    }

    void clipRoundTrip()
    {
        QVERIFY(settle(pair()).ok());
        const auto generated = settle(m_api->generateClip({"camp-nord-06", "AAEC"}));
        QVERIFY(generated.ok());
        const std::string job = generated.value->job_id;
        const auto meta = settle(m_api->getClipMeta(job));
        QVERIFY(meta.ok());
        // The caption has several lines, and the line breaks have to survive the way through JSON.
        QVERIFY(meta.value->caption.find('\n') != std::string::npos);
        const auto video = settle(m_api->clipVideoUrl(job));
        QVERIFY(video.ok());
        QCOMPARE(m_blobs.get(*video.value)->mimeType, QStringLiteral("video/mp4"));
        m_blobs.release(*video.value);
        QVERIFY(settle(m_api->approve(job)).ok());
        const auto telegram = settle(m_api->publishTelegram(job));
        QVERIFY(telegram.ok() && telegram.value->permalink.starts_with("https://t.me/"));
        QVERIFY(settle(m_api->markPublished(job)).ok());
        // Creatives start empty after the reset in init(), so the first item is this clip. With an
        // empty list at() throws, where an index would be undefined behaviour.
        QCOMPARE(settle(m_api->getCreatives()).value->items.at(0).status, std::string("published"));
        QVERIFY(settle(m_api->deleteCreative(job)).ok());
        QVERIFY(settle(m_api->deleteCreative(job)).ok()); // 404 is success

        // Only a request with a body says how long it is: every POST of the client has one, GET,
        // DELETE and downloads have none and say nothing.
        for (const auto &request : m_emulator.requests()) {
            const bool post = request["method"] == "POST";
            // The two sides must differ: for a POST the length must not be null, for other methods
            // it must be. The log covers the whole test, including the token exchange of pair().
            QVERIFY2(request["content_length"].is_null() != post, request.dump().c_str());
        }
    }

    void demoModeSendsNothingForMediaAndDeletion()
    {
        // The second argument turns on demo mode. The test does not pair, and even an attempt to
        // obtain a token would show in the request list at the end.
        auto demo = createPromoterApi(*m_client, true);
        QCOMPARE(*settle(demo->posterBlobUrl("camp-1")).value, QStringLiteral("/demo-poster.png"));
        QCOMPARE(*settle(demo->clipVideoUrl("job-1")).value, QStringLiteral("/demo-clip.mp4"));
        QVERIFY(settle(demo->deleteCreative("job-1")).ok());
        QVERIFY(m_emulator.requestLines().isEmpty());
    }

    void otherOriginsAreRefused()
    {
        NetworkTransport transport(m_network, m_emulator.origin());
        const auto outcome =
            settle(transport.send({"http://127.0.0.1:8080/v1/promoter/catalog", "GET", {}, {}}));
        QCOMPARE(outcome.errorName, std::optional<std::string>("TransportError"));
        // A dropped connection is a TransportError as well, so the name alone would not show that
        // the policy refused the address; the message does.
        QVERIFY(outcome.error->starts_with("Connection refused by the content policy"));
    }

    // Every exchange is bounded in time and size, and a breach says which request it was: an
    // answer that never comes, a body without end, a body announced larger than its bound.
    void boundedExchanges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("message");
        const QString catalog = QStringLiteral("/v1/promoter/catalog");
        const QString poster = QStringLiteral("/v1/promoter/poster/camp-nord-06");
        // The server waits 3 s against the 1 s of silence allowed, a margin wide enough that the
        // outcome does not hang on exact timing.
        QTest::newRow("held record") << catalog << QByteArray(R"({"delay_ms": 3000})")
                                     << "GET /v1/promoter/catalog: timed out: nothing arrived "
                                        "for 1 s";
        QTest::newRow("endless record") << catalog << QByteArray(R"({"endless": true})")
                                        << "GET /v1/promoter/catalog: the answer is larger than "
                                           "1 MiB";
        // One byte more than 1 MiB, the smallest excess. It is no whole number of MiB, so the
        // message gives it in bytes, while the 2097152 of the last row is written as 2 MiB.
        QTest::newRow("record announced too large")
            << catalog << QByteArray(R"({"length": 1048577})")
            << "GET /v1/promoter/catalog: the answer announces 1048577 bytes, more than the 1 MiB "
               "allowed";
        QTest::newRow("held poster") << poster << QByteArray(R"({"delay_ms": 3000})")
                                     << "GET " + poster + ": timed out: nothing arrived for 1 s";
        QTest::newRow("endless poster") << poster << QByteArray(R"({"endless": true})")
                                        << "GET " + poster + ": the answer is larger than 2 MiB";
        // The 4096 bytes announced are well within the size bound. The bound on silence has to
        // hold between pieces of a body too, not only before its first byte.
        QTest::newRow("poster stalled mid-body")
            << poster << QByteArray(R"({"length": 4096, "pace_ms": 3000})")
            << "GET " + poster + ": timed out: nothing arrived for 1 s";
        // An answer to a request with a body arrives while the body may still be on its way.
        const QString approve = QStringLiteral("/v1/promoter/approve");
        QTest::newRow("endless answer to a post")
            << approve << QByteArray(R"({"endless": true})")
            << "POST " + approve + ": the answer is larger than 1 MiB";
        QTest::newRow("post answer announced too large")
            << approve << QByteArray(R"({"length": 2097152})")
            << "POST " + approve + ": the answer announces 2 MiB, more than the 1 MiB allowed";
    }
    void boundedExchanges()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, fault);
        QFETCH(QString, message);
        QVERIFY(settle(pair()).ok());
        // Pairing went through the shared client; this one has the short bounds and takes the
        // token from the same store.
        ApiClient client(boundedOptions());
        auto api = createPromoterApi(client);
        Json spec = Json::parse(fault.toStdString());
        const bool approval = path.endsWith("approve"); // the one request with a body here
        // The row gives only the misbehaviour; method and path are added here so that the fault
        // meets the request made below.
        spec["method"] = approval ? "POST" : "GET";
        spec["path"] = path.toStdString();
        m_emulator.fault(spec);

        const auto outcome = approval ? settle(api->approve("job-1")).error
                             : path.contains("poster")
                                 ? settle(api->posterBlobUrl("camp-nord-06")).error
                                 : settle(api->getCatalog()).error;
        // A call that succeeds has no error and shows as "(none)" in the failed comparison.
        QCOMPARE(QString::fromStdString(outcome.value_or("(none)")), message);
        QCOMPARE(m_blobs.count(), 0);
        // The exchange after it goes through.
        QVERIFY(settle(api->getCatalog()).ok());
    }

    // A download is bounded by inactivity, not in total: a poster that keeps moving is taken
    // however long it takes as a whole.
    void slowButMovingDownloadIsTaken()
    {
        QVERIFY(settle(pair()).ok());
        // With these bounds a poster may take 2 MiB and pause for 1 s. The 24 KiB sent at 150 ms a
        // piece stay within both, so the download has no reason to be cut off.
        ApiClient client(boundedOptions());
        auto api = createPromoterApi(client);
        // 24 KiB, one every 150 ms: 3.6 s in all, more than three times the 1 s bound.
        m_emulator.fault({{"method", "GET"},
                          {"path", "/v1/promoter/poster/camp-nord-06"},
                          {"length", 24 * 1024},
                          {"pace_ms", 150},
                          {"content_type", "image/png"}});
        const auto outcome = settle(api->posterBlobUrl("camp-nord-06"));
        // The spaces it is made of are no image: refused for that, and only for that.
        QCOMPARE(outcome.errorName, std::optional<std::string>("MediaError"));
    }

    // A body that arrives in many pieces is handed on whole and in order.
    void bodyInPiecesIsKeptWhole()
    {
        // The numbers from 0 upwards, separated by commas: a piece lost, repeated or swapped
        // changes the text. The loop stops after 35984 at exactly 204800 bytes, which makes fifty
        // pieces of 4096.
        QByteArray body;
        for (int i = 0; body.size() < 200 * 1024; ++i)
            body += QByteArray::number(i) + ',';
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Null until the client connects, which the timer checks because it is already running by
        // then. The socket belongs to the server and is deleted with it.
        QTcpSocket *peer = nullptr;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            // The answer starts without the request being read. The announced length tells the
            // client when the body is complete, as the connection is not closed after it.
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n");
        });
        // One piece of 4 KiB at a time, each after the client has taken the one before.
        qsizetype sent = 0;
        QTimer pieces;
        pieces.setInterval(1);
        connect(&pieces, &QTimer::timeout, this, [&] {
            if (!peer || peer->bytesToWrite() > 0 || sent == body.size())
                return;
            peer->write(body.mid(sent, 4096));
            // The cap matters if the body's size is ever no multiple of 4096: without it the count
            // would pass the end, never equal the size, and the timer would go on writing empty
            // pieces.
            sent = std::min(sent + 4096, body.size());
        });
        pieces.start();
        const std::string origin = "http://127.0.0.1:" + std::to_string(server.serverPort());
        // A transport accepts only the origin it was made for, so this server needs one of its
        // own.
        NetworkTransport transport(m_network, origin);
        const auto outcome =
            settle(transport.send({origin + "/v1/promoter/clip/job-1", "GET", {}, {}}));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->body.size(), body.size());
        QVERIFY(outcome.value->body == body);
    }

    // The connection itself is bounded: a server that takes the connection and never answers the
    // TLS handshake leaves the request unsent.
    void connectionNeverMade()
    {
        // Nothing handles its connections: the system completes the TCP connection, and then no
        // byte comes back. The https address is what makes the client wait for a handshake.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const std::string origin = "https://127.0.0.1:" + std::to_string(silent.serverPort());
        NetworkTransport transport(m_network, origin);
        HttpRequest request{origin + "/v1/promoter/catalog", "GET", {}, {}};
        // Set on the request itself, since no client with its own bounds is involved.
        request.bounds.connect = std::chrono::milliseconds(300);
        const auto outcome = settle(transport.send(request));
        QCOMPARE(outcome.error, std::optional<std::string>("GET /v1/promoter/catalog: timed out: "
                                                           "no connection within 300 ms"));
    }

    // Posters become blob addresses only as the image kinds the decoders are meant for, told by
    // their bytes and registered as such, whatever the answer declares.
    void posterKinds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("registered"); // empty: refused
        // Declared as SVG and still registered as PNG: the first bytes decide, and the declared
        // type neither helps nor harms.
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n....") << "image/svg+xml"
                             << "image/png";
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0....") << "image/png"
                              << "image/jpeg";
        // The length is given because the text contains zero bytes; without it the array would end
        // at the first of them, after 5 of the 16 bytes.
        QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << "image/webp"
                              << "image/webp";
        // No raw string: moc takes the "//" of an address in one for a comment.
        QTest::newRow("svg") << QByteArray("<svg xmlns='http:/"
                                           "/www.w3.org/2000/svg'><image "
                                           "href='file:/"
                                           "//etc/passwd'/></svg>")
                             << "image/svg+xml" << QString();
        QTest::newRow("gif") << QByteArray("GIF89a....") << "image/gif" << QString();
        // Sound and other data share the RIFF header with WebP, so the first four bytes are not
        // enough; the kind is in bytes 8 to 11, here "WAVE".
        QTest::newRow("riff without webp")
            << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << "image/webp" << QString();
        QTest::newRow("empty") << QByteArray() << "image/png" << QString();
    }
    void posterKinds()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, declared);
        QFETCH(QString, registered);
        QVERIFY(settle(pair()).ok());
        // The body travels in base64 because the fault is described in JSON, whose strings are
        // Unicode text, and bytes such as 0x89 or 0xff are not valid UTF-8 on their own.
        m_emulator.fault({{"method", "GET"},
                          {"path", "/v1/promoter/poster/camp-nord-06"},
                          {"status", 200},
                          {"content_type", declared.toStdString()},
                          {"body_base64", body.toBase64().toStdString()}});
        const auto outcome = settle(m_api->posterBlobUrl("camp-nord-06"));
        if (registered.isEmpty()) {
            QCOMPARE(outcome.errorName, std::optional<std::string>("MediaError"));
            QCOMPARE(m_blobs.count(), 0);
            return;
        }
        QVERIFY2(outcome.ok(), outcome.error.value_or("").c_str());
        QCOMPARE(m_blobs.get(*outcome.value)->mimeType, registered);
        m_blobs.release(*outcome.value);
    }

    void hundredPostersAtOnce()
    {
        QVERIFY(settle(pair()).ok());
        const auto catalog = *settle(m_api->getCatalog()).value;
        std::vector<QCoro::Task<QString>> tasks;
        // Every call is made before the first result is awaited, so the downloads overlap. The
        // index wraps at eight: the first four posters are fetched 13 times each and the other
        // four 12 times.
        for (int i = 0; i < 100; ++i)
            tasks.push_back(m_api->posterBlobUrl(catalog.items[std::size_t(i) % 8].campaign_id));
        std::set<QString> addresses;
        for (auto &task : tasks) {
            const auto outcome = settle(std::move(task));
            QVERIFY(outcome.ok());
            addresses.insert(*outcome.value);
        }
        // A hundred different addresses for eight posters: each download registers a blob of its
        // own, so releasing one does not take the picture from another holder.
        QCOMPARE(addresses.size(), std::size_t(100));
        QCOMPARE(m_blobs.count(), 100);
        for (const auto &address : addresses)
            m_blobs.release(address);
        QCOMPARE(m_blobs.count(), 0);
        // The byte total is checked besides the count, since a registry could forget an address
        // and still reckon its size as held.
        QCOMPARE(m_blobs.bytesHeld(), 0);
    }
};

// Runs the tests under a QCoreApplication: there is the event loop that sockets and timers need,
// but no display is required.
QTEST_GUILESS_MAIN(EmulatorApiTest)
#include "tst_emulatorapi.moc"
