// The clip viewer's view-model against the stand-in platform: the form's rules, the publishing
// sequence and its order, failures and the press again, and the video's blob address.

#include "blobregistry.h"
#include "clipviewerviewmodel.h"
#include "emulatorservices.h"
#include "httptransport.h"
#include "pairing.h"
#include "promoterapi.h"
#include "settle.h"
#include "testmain.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::settle;
using View = ClipViewerViewModel::View;

// Drives a real ClipViewerViewModel over HTTP and checks two sides of each action: what the model
// then shows, and which requests the emulator logged. Before each test or data row, init() resets
// the emulator, pairs new services and has one clip generated, whose id the tests pass to
// viewer(). Replies arrive through the event loop, so checks on later states wait with QTRY
// macros, while checks placed straight after a call test what it does synchronously. cleanup()
// lets the services go and requires an empty blob registry, so an address not given back fails
// whichever test held it.
class ClipViewerTest : public QObject
{
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the emulator, network manager and registry
    // outlive m_services, which is built from them.
    EmulatorProcess m_emulator;
    QNetworkAccessManager m_network;
    BlobRegistry m_blobs;
    ServicesPtr m_services;
    QString m_job;

    // Setting the job is what starts the loading of metadata and video; no test makes a further
    // call for it. The caller owns the model and can end the viewer early with reset().
    std::unique_ptr<ClipViewerViewModel> viewer(const QString &job)
    {
        auto model = std::make_unique<ClipViewerViewModel>(m_services);
        model->setJobId(job);
        return model;
    }
    // The platform's requests since the reset that concern publishing, as "METHOD /path".
    QStringList publishing()
    {
        QStringList lines;
        // The substring "publish" covers publish_telegram, publish_vk and published alike.
        // Generation, metadata and video requests are dropped, so the lists compared do not depend
        // on when those happen to arrive.
        for (const QString &line : m_emulator.requestLines())
            if (line.contains("approve") || line.contains("publish"))
                lines << line;
        return lines;
    }
    static bool settled(ClipViewerViewModel &model)
    {
        // A metadata error counts as settled too, so the caller still has to check which of the
        // two outcomes it got. False means neither came before the wait ran out.
        return QTest::qWaitFor([&] { return model.hasMeta() || !model.metaError().isEmpty(); });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_emulator.running()); }

    void init()
    {
        m_emulator.reset();
        m_services = vt::test::pairedServices(m_emulator, m_network, m_blobs);
        const auto made =
            settle(m_services->promoterApi().generateClip({"camp-brusnika-01", "dm9pY2U="}));
        // Must stand before the next line: a failed generation ends init() here instead of reading
        // a value that is not there.
        QVERIFY(made.ok());
        m_job = QString::fromStdString(made.value->job_id);
    }
    void cleanup()
    {
        QVERIFY(vt::test::letGo(m_services));
        // Counted only after the services are let go; the test's own model, a local, is already
        // destroyed by then.
        QCOMPARE(m_blobs.count(), 0); // every clip shown was given back
    }

    // The button's label and whether it acts, for each choice of channels and the approval.
    void publishButton_data()
    {
        QTest::addColumn<QStringList>("toggles"); // from the start: Telegram ticked
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("active");
        // The names tell what stays ticked, the lists what is toggled. Starting from telegram,
        // toggling telegram leaves nothing, toggling vk leaves both, and toggling telegram then vk
        // leaves vk alone.
        const QStringList none{"telegram"}, both{"vk"}, onlyVk{"telegram", "vk"};
        QTest::newRow("Telegram, not approved")
            << QStringList{} << false << "Опубликовать в Telegram" << false;
        QTest::newRow("Telegram, approved")
            << QStringList{} << true << "Опубликовать в Telegram" << true;
        // With no channel ticked the label asks for one and the button stays inactive, whatever
        // the approval.
        QTest::newRow("nothing, approved") << none << true << "Выберите площадку" << false;
        QTest::newRow("nothing, not approved") << none << false << "Выберите площадку" << false;
        QTest::newRow("ВКонтакте, approved")
            << onlyVk << true << "Опубликовать в ВКонтакте" << true;
        QTest::newRow("both, approved") << both << true << "Опубликовать в 2 площадки" << true;
        QTest::newRow("both, not approved")
            << both << false << "Опубликовать в 2 площадки" << false;
    }
    void publishButton()
    {
        QFETCH(QStringList, toggles);
        QFETCH(bool, approved);
        QFETCH(QString, label);
        QFETCH(bool, active);
        auto model = viewer(m_job);
        QCOMPARE(model->channels(), QStringList{"telegram"});
        QVERIFY(!model->approved());
        for (const QString &key : toggles)
            model->toggleChannel(key);
        model->setApproved(approved);
        QCOMPARE(model->publishLabel(), label);
        QCOMPARE(model->canPublish(), active);
        model->publish(); // an inactive button does nothing
        if (!active)
            QCOMPARE(publishing(), QStringList{});
        // In the active rows the press above starts a real sequence; it is waited out so that the
        // model is not destroyed in the middle of it.
        QTRY_VERIFY(!model->busy());
    }

    // The list keeps the order the channels were last ticked in, and publishing follows it.
    void publishesInTheOrderTicked_data()
    {
        QTest::addColumn<QStringList>("toggles");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("text");
        QTest::newRow("Telegram ticked first")
            << QStringList{"vk"} << QStringList{"publish_telegram", "publish_vk"}
            << "Ролик ушёл: Telegram, ВКонтакте.";
        // The list goes from telegram to empty, then vk, then vk and telegram: a channel ticked
        // again joins at the end instead of returning to its old place.
        QTest::newRow("untick Telegram, tick ВКонтакте, tick Telegram")
            << QStringList{"telegram", "vk", "telegram"}
            << QStringList{"publish_vk", "publish_telegram"} << "Ролик ушёл: ВКонтакте, Telegram.";
    }
    void publishesInTheOrderTicked()
    {
        QFETCH(QStringList, toggles);
        QFETCH(QStringList, order);
        QFETCH(QString, text);
        auto model = viewer(m_job);
        for (const QString &key : toggles)
            model->toggleChannel(key);
        model->setApproved(true);
        model->publish();
        // Busy has to be set before publish() returns, since no event has been processed yet; this
        // is what shuts out a second press.
        QVERIFY(model->busy());
        QTRY_COMPARE(model->view(), View::Success);
        QVERIFY(!model->busy());
        QCOMPARE(model->successText(), text);
        // Approval comes first and the mark of publication last, with one request per channel
        // between them. The second row thus expects approve, publish_vk, publish_telegram,
        // published.
        QStringList expected{"POST /v1/promoter/approve"};
        for (const QString &channel : order)
            expected << "POST /v1/promoter/" + channel;
        expected << "POST /v1/promoter/published";
        QCOMPARE(publishing(), expected);
        const QVariantList links = model->published();
        QCOMPARE(links.size(), 2);
        QVERIFY(links[0].toMap()["permalink"].toString().startsWith("https://"));
    }

    // A failed second publication keeps the form as it was; a press again runs everything again.
    void failedPublicationThenAgain()
    {
        // The fault is used up by one request, which is why the second press below gets through.
        m_emulator.fault(
            {{"method", "POST"}, {"path", "/v1/promoter/publish_vk"}, {"status", 500}});
        auto model = viewer(m_job);
        model->toggleChannel("vk");
        model->setApproved(true);
        model->publish();
        QTRY_VERIFY(!model->busy());
        QCOMPARE(model->error(), QStringLiteral("api 500: POST /v1/promoter/publish_vk"));
        QCOMPARE(model->view(), View::Form);
        QVERIFY(model->approved());
        QCOMPARE(model->channels(), (QStringList{"telegram", "vk"}));
        // The sequence stops at the first failure, but Telegram already has its post by then.
        QCOMPARE(publishing(),
                 (QStringList{"POST /v1/promoter/approve", "POST /v1/promoter/publish_telegram",
                              "POST /v1/promoter/publish_vk"})); // nothing marked

        model->publish();
        // The old message is cleared as the new sequence starts, not when it succeeds.
        QVERIFY(model->error().isEmpty());
        QTRY_COMPARE(model->view(), View::Success);
        // Skips the three requests of the first press. The four left include publish_telegram
        // again, so Telegram gets the clip twice.
        QCOMPARE(publishing().mid(3),
                 (QStringList{"POST /v1/promoter/approve", "POST /v1/promoter/publish_telegram",
                              "POST /v1/promoter/publish_vk", "POST /v1/promoter/published"}));
    }

    // By the time the mark is sent the posts are out, so its failure must not be shown as a failed
    // publication.
    void failedMarkStillSucceeds()
    {
        m_emulator.fault({{"method", "POST"}, {"path", "/v1/promoter/published"}, {"status", 500}});
        auto model = viewer(m_job);
        model->setApproved(true);
        model->publish();
        QTRY_VERIFY(!model->busy());
        QCOMPARE(model->view(), View::Success);
        QCOMPARE(model->successText(), QStringLiteral("Ролик ушёл: Telegram."));
    }

    // Toggles during a sequence change the next one, not the running one.
    void channelsAreTakenAtThePress()
    {
        // Holding the approval back keeps the sequence at its first step while the toggle and the
        // second press are made.
        m_emulator.fault({{"method", "POST"}, {"path", "/v1/promoter/approve"}, {"delay_ms", 200}});
        auto model = viewer(m_job);
        model->setApproved(true);
        model->publish();
        model->toggleChannel("vk");
        model->publish(); // busy: a second press does nothing
        QTRY_COMPARE(model->view(), View::Success);
        QCOMPARE(model->successText(), QStringLiteral("Ролик ушёл: Telegram."));
        // One approval shows that the second press was neither run at once nor queued for later.
        QCOMPARE(publishing().count("POST /v1/promoter/approve"), 1);
    }

    // What the details show, for the platform's seeded clips and a fresh one.
    void details_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("badge");
        QTest::newRow("a promo code")
            << "job-seed-1"
            << "Реклама. ООО «Норд Кофе», ИНН 7805551234 · Промокод: NORD99";
        // Without a code the badge ends after the INN: the separator and the promo code label go
        // as well.
        QTest::newRow("an empty promo code") << "job-seed-2"
                                             << "Реклама. ИП Светлова А. В., ИНН 503212345678";
    }
    void details()
    {
        QFETCH(QString, job);
        QFETCH(QString, badge);
        auto model = viewer(job);
        // The form is shown at once, before the metadata has come.
        QCOMPARE(model->view(), View::Form);
        QVERIFY(settled(*model));
        QCOMPARE(model->badge(), badge);
        QVERIFY(!model->title().isEmpty() && !model->brand().isEmpty());
        QVERIFY(model->caption().contains("\n\n")); // line breaks kept as they came
    }

    void failedMetadataShowsItsMessage()
    {
        auto model = viewer("job-unknown");
        QVERIFY(settled(*model));
        QVERIFY(!model->hasMeta());
        QCOMPARE(model->metaError(),
                 QStringLiteral("api 404: GET /v1/promoter/clip_meta/job-unknown"));
        // Failed metadata does not turn the view into NoClip; that one is for an empty job id.
        QCOMPARE(model->view(), View::Form);
    }

    void noJobShowsNoClip()
    {
        auto model = viewer({});
        QCOMPARE(model->view(), View::NoClip);
        model->setApproved(true);
        model->publish();
        // Gives the event loop time to let out a request, so that one sent late would be seen too.
        QTest::qWait(50);
        QCOMPARE(publishing(), QStringList{});
    }

    // The video's blob address: held while shown, given back when the viewer goes or the job
    // changes, and at once when it arrives after that.
    void videoAddressIsGivenBack_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("the viewer goes while it is shown") << "shown";
        QTest::newRow("it arrives after the viewer went") << "late";
        QTest::newRow("the job changes") << "job";
    }
    void videoAddressIsGivenBack()
    {
        QFETCH(QString, when);
        // The delay has to be set before viewer() is called, because the model asks for the video
        // as soon as it has its job.
        if (when == "late")
            m_emulator.fault({{"method", "GET"},
                              {"path", "/v1/promoter/clip/" + m_job.toStdString()},
                              {"delay_ms", 300}});
        auto model = viewer(m_job);
        if (when == "late") {
            model.reset();
            // The answer is held for 300 ms, so after 500 ms it has come to a viewer already gone,
            // and the count shows whether its address was kept.
            QTest::qWait(500);
            QCOMPARE(m_blobs.count(), 0);
            return;
        }
        QTRY_VERIFY(!model->videoAddress().isEmpty());
        QCOMPARE(m_blobs.count(), 1);
        if (when == "job") {
            model->setJobId("job-seed-1");
            QTRY_COMPARE(model->videoAddress().isEmpty(), false);
            // A count of two would mean that the first clip's address was still held.
            QCOMPARE(m_blobs.count(), 1); // the new clip only
        }
        model.reset();
        // No waiting here: the address is given back by the model's destruction itself.
        QCOMPARE(m_blobs.count(), 0);
    }
};

VT_TEST_MAIN(ClipViewerTest)
#include "tst_clipviewer.moc"
