// The balance screen's view-model against the stand-in platform: the figures as shown, the amount
// check, the idempotency key's life, and the reload after a payout.

#include "apiclient.h"
#include "balanceviewmodel.h"
#include "blobregistry.h"
#include "emulatorservices.h"
#include "httptransport.h"
#include "pairing.h"
#include "settle.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::settle;

// Drives BalanceViewModel through real services against an emulator process, and checks both what
// the model shows and what the emulator logged. Before each test the emulator is reset, a paired
// client is built and its token exchanged, and the user id is read from that token. Tests then
// script faults before the call they are meant to hit, and wait for the model's flags, since
// answers arrive through the event loop. The emulator is shared by all tests, so the figures and
// request counts hold only from a fresh reset.
class BalanceTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    QNetworkAccessManager m_network;
    BlobRegistry m_blobs;
    ServicesPtr m_services;
    QString m_userId;

    // Returns a model whose first load has ended, or null if that takes longer than the default
    // wait, so callers verify the pointer first. A failed load also counts as ended:
    // failedBalanceSkipsThePayouts gets its model here.
    std::unique_ptr<BalanceViewModel> loaded()
    {
        auto model = std::make_unique<BalanceViewModel>(m_services, m_userId);
        model->load();
        if (!QTest::qWaitFor([&] { return model->loaded(); }))
            return nullptr;
        return model;
    }
    // Picks the logged request lines containing the given text and keeps their order, so a test
    // can compare both number and sequence.
    QStringList requests(const QString &part)
    {
        QStringList lines;
        for (const QString &line : m_emulator.requestLines())
            if (line.contains(part))
                lines << line;
        return lines;
    }

private Q_SLOTS:
    // If this fails, Qt Test runs none of the test functions, so a missing emulator gives one
    // clear failure.
    void initTestCase() { QVERIFY(m_emulator.running()); }
    void init()
    {
        m_emulator.reset();
        m_services = vt::test::pairedServices(m_emulator, m_network, m_blobs);
        // The exchange has to succeed before the next line, which dereferences the access token.
        QVERIFY(settle(m_services->apiClient().exchangeToken()).ok());
        const auto subject = jwtSubject(m_services->tokenStore().getAccess()->token);
        // The subject becomes part of the balance path that the tests fault and compare.
        m_userId = QString::fromStdString(subject.value_or(""));
    }
    // The models are locals of the test functions, so they are already destroyed when the services
    // are let go here.
    void cleanup() { QVERIFY(vt::test::letGo(m_services)); }

    void figuresAsShown()
    {
        // Built without loaded(), because the placeholders can be seen only before load() is
        // called.
        auto model = std::make_unique<BalanceViewModel>(m_services, m_userId);
        QCOMPARE(model->available(), QStringLiteral("…"));
        QCOMPARE(model->pending(), QStringLiteral("…"));
        // Replaces the payout list with a successful answer, one amount well formed and one with a
        // comma. It must be set before load() sends the request.
        m_emulator.fault(
            {{"method", "GET"},
             {"path", "/v1/payouts/mine"},
             {"status", 200},
             {"body",
              R"([{"id":"po-7","amount":"1500","currency":"RUB","status":"paid",)"
              R"("provider":"p","provider_ref":null,"created_at":"2026-01-01T00:00:00Z"},)"
              R"({"id":"po-8","amount":"12,5","currency":"RUB","status":"requested",)"
              R"("provider":"p","provider_ref":null,"created_at":"2026-01-01T00:00:00Z"}])"}});
        model->load();
        QTRY_VERIFY(model->loaded());
        QCOMPARE(model->available(), QStringLiteral("12 450,00 ₽"));
        QCOMPARE(model->pending(), QStringLiteral("1 500,00 ₽"));
        QCOMPARE(model->lifetime(), QStringLiteral("48 200,50 ₽"));
        QVERIFY(model->note().endsWith(QStringLiteral(" Порог вывода: 1 000,00 ₽.")));
        const QVariantList payouts = model->payouts();
        QCOMPARE(payouts.size(), 2);
        // The platform's "1500" gains grouping and two decimals, followed by the payout's own
        // currency code instead of the sign used for the balance.
        QCOMPARE(payouts[0].toMap()["amount"].toString(), QStringLiteral("1 500,00 RUB"));
        QCOMPARE(payouts[0].toMap()["status"].toString(), QStringLiteral("paid"));
        // A malformed amount from the platform is shown as it came; the screen stays usable.
        QCOMPARE(payouts[1].toMap()["amount"].toString(), QStringLiteral("12,5 RUB"));
        QVERIFY(model->error().isEmpty());
    }

    void failedBalanceSkipsThePayouts()
    {
        m_emulator.fault({{"method", "GET"},
                          {"path", "/v1/users/" + m_userId.toStdString() + "/balance"},
                          {"status", 500}});
        auto model = loaded();
        QVERIFY(model);
        QCOMPARE(model->error(), "api 500: GET /v1/users/" + m_userId + "/balance");
        QCOMPARE(model->available(), QStringLiteral("0 ₽"));
        QCOMPARE(model->pending(), QStringLiteral("—"));
        QCOMPARE(model->lifetime(), QStringLiteral("—"));
        // The payouts are asked for only after the balance has arrived, so its failure leaves no
        // such request in the log.
        QCOMPARE(requests("/v1/payouts/mine"), QStringList{});
    }

    void amountCheck_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("sent");
        QTest::newRow("100") << "100" << true;
        QTest::newRow("100.5") << "100.5" << true;
        QTest::newRow("100.50") << "100.50" << true;
        QTest::newRow("blanks around, sent as typed") << " 100 " << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("-5") << "-5" << false;
        QTest::newRow("a comma") << "100,50" << false;
        QTest::newRow("three decimals") << "1.234" << false;
        QTest::newRow("empty") << "" << false;
    }
    void amountCheck()
    {
        QFETCH(QString, amount);
        QFETCH(bool, sent);
        auto model = loaded();
        QVERIFY(model);
        model->setAmount(amount);
        model->requestPayout();
        if (!sent) {
            // The check runs inside requestPayout(), so the error is there at once, and no key is
            // made for a refused amount.
            QCOMPARE(model->error(), BalanceViewModel::kInvalidAmount);
            QVERIFY(model->idempotencyKey().isEmpty());
            // Gives a request sent by mistake time to reach the log; without the wait the empty
            // list would prove nothing.
            QTest::qWait(50);
            QCOMPARE(requests("/v1/payouts/request"), QStringList{});
            return;
        }
        QVERIFY(model->submitting());
        QTRY_VERIFY(!model->submitting());
        QCOMPARE(requests("/v1/payouts/request").size(), 1);
        // The body carries the amount exactly as typed: its length tells the blanks.
        for (const auto &line : m_emulator.requests())
            if (line["path"] == "/v1/payouts/request")
                QCOMPARE(line["content_length"].get<std::string>(),
                         std::to_string(Json{
                             {"amount", amount.toStdString()},
                             {"idempotency_key", "payout:00000000-0000-4000-8000-000000000000"}}
                                            .dump()
                                            .size()));
    }

    // After a payout: the notice, an empty field, and the balance and payouts loaded again.
    void payoutThenReload()
    {
        auto model = loaded();
        QVERIFY(model);
        model->setAmount(" 1500 ");
        model->requestPayout();
        QTRY_VERIFY(!model->submitting());
        QVERIFY2(model->error().isEmpty(), qPrintable(model->error()));
        QVERIFY(model->notice().startsWith(QStringLiteral("Заявка #")));
        QVERIFY(model->notice().endsWith(QStringLiteral(": requested")));
        QVERIFY(model->amount().isEmpty());
        // The first pair comes from loaded(), the second from the reload after the payout. The
        // payout itself is a POST and does not match the filter.
        QCOMPARE(requests("GET /v1/"),
                 (QStringList{"GET /v1/users/" + m_userId + "/balance", "GET /v1/payouts/mine",
                              "GET /v1/users/" + m_userId + "/balance", "GET /v1/payouts/mine"}));
        // The starting 12 450,00 less the 1 500 just requested.
        QCOMPARE(model->available(), QStringLiteral("10 950,00 ₽"));
    }

    // The key lives from the first attempt until success or an edit.
    void idempotencyKeyLife()
    {
        auto model = loaded();
        QVERIFY(model);
        // Three failures cover the first attempt, the unedited retry and the retyped amount; the
        // fourth request gets through.
        m_emulator.fault(
            {{"method", "POST"}, {"path", "/v1/payouts/request"}, {"status", 500}, {"times", 3}});
        model->setAmount("2500");
        model->requestPayout();
        QTRY_VERIFY(!model->submitting());
        QCOMPARE(model->error(), QStringLiteral("api 500: POST /v1/payouts/request"));
        const QString first = model->idempotencyKey();
        QVERIFY(first.startsWith("payout:"));

        model->requestPayout(); // again, unedited: the same key
        QTRY_VERIFY(!model->submitting());
        QCOMPARE(model->idempotencyKey(), first);

        // Any call to setAmount() drops the key, even with equal text, so comparing old and new
        // text inside the model would break this.
        model->setAmount("2500"); // the same text typed over: a new payout
        QVERIFY(model->idempotencyKey().isEmpty());
        model->requestPayout();
        QTRY_VERIFY(!model->submitting());
        QVERIFY(!model->idempotencyKey().isEmpty() && model->idempotencyKey() != first);

        model->setAmount("250");
        model->setAmount("2500"); // edited back: still a new payout
        QVERIFY(model->idempotencyKey().isEmpty());
        model->requestPayout();
        // Read before the event loop runs again, because success will drop the key.
        const QString second = model->idempotencyKey();
        QVERIFY(second.startsWith("payout:") && second != first);
        QTRY_VERIFY(!model->submitting());
        QVERIFY(model->error().isEmpty());
        QVERIFY(model->idempotencyKey().isEmpty()); // dropped on success
    }

    // While a payout is on its way its amount and key stay as sent: typed over and failed, the
    // retry still carries the key the platform may already have booked.
    void amountHoldsWhileSubmitting()
    {
        auto model = loaded();
        QVERIFY(model);
        // The delay keeps the request in flight while the test tries its edits; the drop then
        // makes it fail without an answer.
        m_emulator.fault({{"method", "POST"},
                          {"path", "/v1/payouts/request"},
                          {"delay_ms", 600},
                          {"drop", true}});
        model->setAmount("2500");
        model->requestPayout();
        QVERIFY(model->submitting());
        QVERIFY(!model->amountEditable());
        const QString sent = model->idempotencyKey();
        // Created after the first setAmount(), so it counts just the two refused edits below.
        QSignalSpy amountChanges(model.get(), &BalanceViewModel::amountChanged);
        model->setAmount("2500");
        model->setAmount("900");
        QCOMPARE(model->amount(), QStringLiteral("2500"));
        QCOMPARE(model->idempotencyKey(), sent);
        QCOMPARE(amountChanges.count(), 2); // the field is told to show the amount as sent
        QTRY_VERIFY(!model->submitting());
        QVERIFY(!model->error().isEmpty());

        // The retry books it; the reload that follows carries no key, and the next amount can be
        // typed meanwhile.
        m_emulator.fault({{"method", "GET"}, {"path", "/v1/payouts/mine"}, {"delay_ms", 600}});
        model->requestPayout();
        QCOMPARE(model->idempotencyKey(), sent);
        // The notice marks the payout as booked. From here submitting() stays true for the reload
        // alone, while the amount is already free to edit.
        QTRY_VERIFY(!model->notice().isEmpty());
        QVERIFY(model->submitting());
        QVERIFY(model->amountEditable());
        model->setAmount("700");
        QCOMPARE(model->amount(), QStringLiteral("700"));
        QTRY_VERIFY(!model->submitting());
        QVERIFY2(model->error().isEmpty(), qPrintable(model->error()));
        // The field was emptied when the payout was booked, not when the reload ended, so the
        // newly typed 700 survives.
        QCOMPARE(model->amount(), QStringLiteral("700"));
    }
};

QTEST_MAIN(BalanceTest)
#include "tst_balance.moc"
