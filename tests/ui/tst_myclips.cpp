// The clips screen's view-model: how a clip's card reads, and deletion behind the undo toast,
// against the stand-in platform.

#include "blobregistry.h"
#include "cliplistmodel.h"
#include "emulatorservices.h"
#include "httptransport.h"
#include "myclipsviewmodel.h"
#include "pairing.h"
#include "settle.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::settle;

namespace {

// Builds one list entry in the shape the server sends. Without a promo argument the code is a JSON
// null, not an absent key.
Json clip(const std::string &id, const std::string &createdAt, Json promo = nullptr)
{
    return {{"job_id", id},
            {"campaign_id", "camp-nord-06"},
            {"promo_code", promo},
            {"status", "ready"},
            {"approved", false},
            {"created_at", createdAt},
            {"thumbnail_url", nullptr}};
}

} // namespace

// Each test starts from a reset emulator and fresh services, loads a view-model, acts on it, and
// compares two things: the clips the model lists and the DELETE requests the emulator received.
// The second shows whether a deletion was really sent or merely hidden the card.
class MyClipsTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    QNetworkAccessManager m_network;
    BlobRegistry m_blobs;
    ServicesPtr m_services;

    // Loading is asynchronous, so this runs the event loop until it ends and gives null on a
    // timeout, which callers check. A failed list also ends loading, so a returned model may be in
    // the failed state.
    std::unique_ptr<MyClipsViewModel> loaded()
    {
        auto model = std::make_unique<MyClipsViewModel>(m_services);
        model->load();
        if (!QTest::qWaitFor([&] { return !model->loading(); }))
            return nullptr;
        return model;
    }
    // Sets the list reply in place of the emulator's own seed clips. It must be called before
    // loaded(), which makes the request.
    void listOnce(const Json &items)
    {
        m_emulator.fault({{"method", "GET"},
                          {"path", "/v1/promoter/creatives"},
                          {"status", 200},
                          {"body", Json{{"items", items}}.dump()}});
    }
    // Keeps the model's order, so comparisons check sorting as well as content.
    static QStringList ids(MyClipsViewModel &model)
    {
        QStringList list;
        for (const Creative &clip : model.clips()->clips())
            list << QString::fromStdString(clip.job_id);
        return list;
    }
    QStringList deletions()
    {
        QStringList lines;
        for (const QString &line : m_emulator.requestLines())
            if (line.startsWith("DELETE"))
                lines << line;
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        // Fixes local time, so the expected card times do not depend on the machine's zone.
        qputenv("TZ", "Europe/Moscow"); // +03:00 all year
    }
    void init()
    {
        // The tests compare all the DELETE lines in the request log, so they count on starting
        // without those of the previous test.
        m_emulator.reset();
        m_services = vt::test::pairedServices(m_emulator, m_network, m_blobs);
    }
    void cleanup() { QVERIFY(vt::test::letGo(m_services)); }

    // Title and brand from the promo code; the status's label and tone; the time in local time.
    void cardText_data()
    {
        QTest::addColumn<QString>("promo"); // "<missing>", "<null>" or the code
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("created");
        // 07:00 UTC is 10:00 at +03:00. The brand is the part of the code before the dash; in the
        // next row there is no dash, and the whole code is the brand.
        QTest::newRow("ABC-123, published") << "ABC-123"
                                            << "published"
                                            << "2026-01-02T07:00:00Z"
                                            << "Ролик · ABC-123"
                                            << "ABC"
                                            << "Опубликован" << 1 << "02.01.2026, 10:00:00";
        QTest::newRow("PROMO, ready") << "PROMO"
                                      << "ready"
                                      << "2026-01-02T10:00:00+03:00"
                                      << "Ролик · PROMO"
                                      << "PROMO"
                                      << "Готов к публикации" << 2 << "02.01.2026, 10:00:00";
        // Three hours on from 21:00 crosses into the new year, and the fraction of a second is
        // dropped.
        QTest::newRow("missing, failed") << "<missing>"
                                         << "failed"
                                         << "2025-12-31T21:00:00.250Z"
                                         << "Ролик"
                                         << "VT"
                                         << "Ошибка" << 2 << "01.01.2026, 00:00:00";
        QTest::newRow("null, unknown status shown as is")
            << "<null>"
            << "generating"
            << "2026-06-30T23:59:59+00:00"
            << "Ролик"
            << "VT"
            << "generating" << 2 << "01.07.2026, 02:59:59";
        // An empty code is not the same as no code: both give the plain title, but here the brand
        // is empty instead of "VT".
        QTest::newRow("empty: no brand; not a timestamp: shown as it came")
            << ""
            << "ready"
            << "вчера"
            << "Ролик"
            << ""
            << "Готов к публикации" << 2 << "вчера";
    }
    void cardText()
    {
        QFETCH(QString, promo);
        QFETCH(QString, status);
        QFETCH(QString, createdAt);
        Creative clip{"job-1",      "camp-1",
                      std::nullopt, status.toStdString(),
                      false,        createdAt.toStdString(),
                      std::nullopt};
        // Both markers leave the optional unset, while an empty string does set it; the last data
        // row depends on that difference.
        if (promo != "<missing>" && promo != "<null>")
            clip.promo_code = promo.toStdString();
        const ClipCardText text = clipCardText(clip);
        QTEST(text.title, "title");
        QTEST(text.brand, "brand");
        QTEST(text.status, "label");
        QTEST(text.tone, "tone");
        QTEST(text.created, "created");
    }

    // The only clip deleted: the list is empty with the toast up; undo brings it back unsent.
    void deleteTheOnlyClipThenUndo()
    {
        listOnce(Json::array({clip("job-a", "2026-01-01T10:00:00Z", "A-1")}));
        auto model = loaded();
        QVERIFY(model);
        model->remove("job-a");
        QVERIFY(model->pending());
        QVERIFY(model->empty());
        model->undo();
        QVERIFY(!model->pending());
        QVERIFY(!model->empty());
        QCOMPARE(ids(*model), QStringList{"job-a"});
        // Gives a request sent by mistake time to reach the emulator before the log is checked.
        QTest::qWait(50);
        QCOMPARE(deletions(), QStringList{});
    }

    // Undo sorts the whole list newest first (as text), even when the server's order was not.
    void undoSortsNewestFirst()
    {
        // The server's order is old, new, mid, mid-2. Removing job-mid leaves old, new, mid-2;
        // undo puts it back and sorts by created_at. The two February clips have equal times, so
        // their order shows where the returned clip goes among equals.
        listOnce(Json::array(
            {clip("job-old", "2026-01-01T10:00:00Z"), clip("job-new", "2026-03-01T10:00:00Z"),
             clip("job-mid", "2026-02-01T10:00:00Z"), clip("job-mid-2", "2026-02-01T10:00:00Z")}));
        auto model = loaded();
        QVERIFY(model);
        model->remove("job-mid");
        model->undo();
        // Ties keep their order, the returned clip after the others.
        QCOMPARE(ids(*model), (QStringList{"job-new", "job-mid-2", "job-mid", "job-old"}));
    }

    // Expiry sends the deletion once; a 404 counts as done. Leaving sends nothing.
    void expirySendsOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("deleted") << 204;
        QTest::newRow("already gone (404)") << 404;
    }
    // The 204 row uses the emulator's own answer; only the 404 row needs a prepared one. In both,
    // the clip must stay off the list afterwards.
    void expirySendsOnce()
    {
        QFETCH(int, answer);
        if (answer == 404)
            m_emulator.fault({{"method", "DELETE"},
                              {"path", "/v1/promoter/creatives/job-seed-1"},
                              {"status", 404},
                              {"body", R"({"detail":"unknown job"})"}});
        auto model = loaded();
        QVERIFY(model);
        model->remove("job-seed-1");
        model->expire();
        model->expire(); // a second expiry has nothing to send
        QVERIFY(!model->pending());
        // The request goes out asynchronously, so the log is polled.
        QTRY_COMPARE(deletions(), QStringList{"DELETE /v1/promoter/creatives/job-seed-1"});
        QCOMPARE(ids(*model), QStringList{"job-seed-2"});
    }

    // Destroys the model while its deletion is still waiting. The log must stay empty, and a newly
    // loaded model must list both seed clips again, which shows that the removal was local.
    void leavingSendsNothing()
    {
        auto model = loaded();
        QVERIFY(model);
        model->remove("job-seed-1");
        model.reset();
        QTest::qWait(100);
        QCOMPARE(deletions(), QStringList{});
        auto again = loaded();
        QCOMPARE(ids(*again), (QStringList{"job-seed-2", "job-seed-1"}));
    }

    // A second deletion while the first waits sends the first at once; the second waits.
    void secondDeletionSendsTheFirst()
    {
        auto model = loaded();
        QVERIFY(model);
        model->remove("job-seed-1");
        model->remove("job-seed-2");
        // The toast now belongs to job-seed-2. The undo below therefore restores that clip alone;
        // job-seed-1 has already been sent and cannot come back.
        QVERIFY(model->pending());
        QTRY_COMPARE(deletions(), QStringList{"DELETE /v1/promoter/creatives/job-seed-1"});
        model->undo();
        QCOMPARE(ids(*model), QStringList{"job-seed-2"});
        // After the wait the count must still be one, as the undone second deletion is not to be
        // sent.
        QTest::qWait(50);
        QCOMPARE(deletions().size(), 1);
    }

    // The message is made of the status, the method and the path. A failed list must not count as
    // empty, or the screen could not tell an error from having no clips.
    void failedListShowsItsMessage()
    {
        m_emulator.fault({{"method", "GET"}, {"path", "/v1/promoter/creatives"}, {"status", 500}});
        auto model = loaded();
        QVERIFY(model);
        QVERIFY(model->failed());
        QCOMPARE(model->error(), QStringLiteral("api 500: GET /v1/promoter/creatives"));
        QVERIFY(!model->empty());
    }
};

QTEST_MAIN(MyClipsTest)
#include "tst_myclips.moc"
