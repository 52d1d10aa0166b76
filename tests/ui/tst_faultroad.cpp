// The promoter's whole road in the real scene, against the stand-in platform, the test session's
// Secret Service and a real encrypted voice store, with the platform failing at each request of
// the road in turn: a problem answer (500), a refused access token (401), a garbled body, a
// connection cut before the body, an answer held back a while (under the client's time-out), and
// an answer that never comes.
// At each request the promoter sees what went wrong, or the client takes a fresh token and goes
// on, or the screen stays usable while it waits and then takes the answer; the promoter repeats
// the step (the fault was used up) and goes on. The voice sample and the pairing survive the
// whole road until the final unpair. The outcomes are printed as a table at the end.
//
// The client's bounds are short here, so that a time-out is quick to see; the held answer comes
// well within them.
//
// The road: pairing → the feed (catalog, posters) → a clip generated and shown → My clips (the
// list, its posters, a deletion behind the undo toast) → the new clip opened (metadata, video) →
// approved and published to Telegram and VK → the balance (figures, payouts, a payout request) →
// My clips again (the platform's record) → settings → unpair. The viewer's requests are failed on
// the second showing of the clip: its job id is only known once the first showing has asked.

#include "credentialstore.h"
#include "emulatorprocess.h"
#include "hostbridge.h"
#include "pairing.h"
#include "posterteardown.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "securestoragehandler.h"
#include "settle.h"
#include "testkeychain.h"
#include "testmain.h"
#include "tokenstore.h"
#include "voicedatabase.h"
#include "voicekeystore.h"
#include "voicestore.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::kSample;
using vt::test::SceneFixture;
using vt::test::settle;
using Screen = AppRoot::Screen;

namespace {

enum class Fault { Problem, Unauthorized, Malformed, Dropped, Delayed, Silent, Endless, Oversized };

// The rows' tags (a row runs alone as "road:<tag>"), in the order of Fault.
const QStringList kFaultTags{"problem", "unauthorized", "malformed", "dropped",
                             "delayed", "silent",       "endless",   "oversized"};
// Their names in the table of outcomes.
const QStringList kFaultNames{"500 problem",    "401",
                              "malformed body", "dropped connection",
                              "0.6 s delay",    "no answer (time-out)",
                              "endless body",   "Content-Length above the bound"};

// The client's bound on a silent exchange, here.
constexpr int kIdleMs = 1200;
constexpr int kConnectMs = 5000;
constexpr int kDelayMs = 600;
// An answer that never comes: the connection is closed long after the client has given up.
constexpr int kSilentMs = 2 * kIdleMs;
// An answer announced larger than every bound of shortBounds().
constexpr qint64 kOversized = 64 * RequestBounds::kMiB;
// A held answer, with room for a slow machine.
constexpr int kAnswerMs = kDelayMs + 10000;

// The undo toast's time and the deletion it lets out.
constexpr int kToastMs = 5000 + 3000;

// The first row of the feed, whose posters are failed; another offer whose poster is not.
const QStringList kFailedPosters{"camp-brusnika-01", "camp-sokol-02"};
const QString kOtherOffer = QStringLiteral("offer-camp-lampa-03");
// The platform's own clips beside the generated one; the second is deleted on the road.
const QString kSeedClip = QStringLiteral("job-seed-1");
const QString kDeletedClip = QStringLiteral("job-seed-2");

const QString kToken = QStringLiteral("POST /v1/devices/token");
const QString kCatalog = QStringLiteral("GET /v1/promoter/catalog");
const QString kGenerate = QStringLiteral("POST /v1/promoter/generate");
const QString kCreatives = QStringLiteral("GET /v1/promoter/creatives");
const QString kApprove = QStringLiteral("POST /v1/promoter/approve");
const QString kTelegram = QStringLiteral("POST /v1/promoter/publish_telegram");
const QString kVk = QStringLiteral("POST /v1/promoter/publish_vk");
const QString kPublished = QStringLiteral("POST /v1/promoter/published");
const QString kPayouts = QStringLiteral("GET /v1/payouts/mine");
const QString kPayout = QStringLiteral("POST /v1/payouts/request");

QString posterRequest(const QString &campaign)
{
    return "GET /v1/promoter/poster/" + campaign;
}
QString clipPosterRequest(const QString &job)
{
    return "GET /v1/promoter/creatives/" + job + "/poster";
}

// What the promoter saw, request by request and fault by fault, over all rows.
struct OutcomeTable {
    QStringList requests; // in the order of the road
    QHash<QString, QHash<int, QString>> cells;
};
OutcomeTable &outcomes()
{
    static OutcomeTable table;
    return table;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

namespace {

// The client's bounds, short: every silent exchange ends after kIdleMs, and the largest answer of
// the stand-in platform (the clip, 70 KiB) is far below every size bound. No fault here refuses a
// connection, and a request may queue behind the six connections a host is given: the connect
// bound keeps room for a loaded machine.
ExchangeBounds shortBounds()
{
    ExchangeBounds bounds;
    for (RequestBounds *each : {&bounds.json, &bounds.generation, &bounds.poster, &bounds.clip}) {
        each->connect = std::chrono::milliseconds(kConnectMs);
        each->idle = std::chrono::milliseconds(kIdleMs);
        each->maxBody = RequestBounds::kMiB;
    }
    bounds.clip.maxBody = 4 * RequestBounds::kMiB;
    return bounds;
}

} // namespace

class FaultRoadTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    // A service name of this process's own: each row runs as a process of its own, beside the
    // others and the other keychain tests.
    KeychainCredentialStore m_credentials{QStringLiteral("%1.road-%2")
                                              .arg(vt::test::kKeychainService)
                                              .arg(QCoreApplication::applicationPid())};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_bridge{m_handler};
    QTemporaryDir m_folder;

    Fault m_fault = Fault::Problem;
    // Requests whose answer has reached the client, as "METHOD /path".
    QHash<QString, int> m_answered;
    // Attempts the platform never carried out because a fault answered them instead.
    QHash<QString, int> m_refused;
    QString m_job; // the clip generated on this road
    QElapsedTimer m_clock;

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    bool visible(const QString &name)
    {
        auto *found = item(name);
        return found && found->isVisible();
    }
    QString database() const { return m_folder.filePath("voice.sqlite"); }
    std::unique_ptr<VoiceStore> voiceStore()
    {
        return std::make_unique<VoiceStore>(std::make_unique<VoiceKeyStore>(m_bridge),
                                            std::make_unique<VoiceDatabase>(database()));
    }
    bool failing() const { return m_fault != Fault::Unauthorized && m_fault != Fault::Delayed; }

    // The fault of this row, once, on the request "METHOD /path".
    void inject(const QString &request)
    {
        const QString method = request.section(' ', 0, 0);
        const QString path = request.section(' ', 1);
        Json fault{{"method", method.toStdString()}, {"path", path.toStdString()}, {"times", 1}};
        switch (m_fault) {
        case Fault::Problem:
            fault["status"] = 500;
            fault["content_type"] = "application/problem+json";
            fault["body"] = R"({"type":"about:blank","title":"Internal Server Error","status":500,)"
                            R"("detail":"the platform failed"})";
            break;
        case Fault::Unauthorized:
            fault["status"] = 401;
            fault["body"] = R"({"detail":"missing, unknown or expired bearer token"})";
            break;
        case Fault::Malformed:
            fault["status"] = 200;
            fault["body"] = R"({"oops":)";
            break;
        case Fault::Dropped:
            fault["drop"] = true;
            break;
        case Fault::Delayed:
            fault["delay_ms"] = kDelayMs;
            break;
        case Fault::Silent:
            fault["delay_ms"] = kSilentMs;
            fault["drop"] = true;
            break;
        case Fault::Endless:
            fault["endless"] = true;
            break;
        case Fault::Oversized:
            fault["length"] = kOversized;
            break;
        }
        m_emulator.fault(fault);
        if (m_fault != Fault::Delayed)
            ++m_refused[request];
    }
    int sent(const QString &request) { return m_emulator.requestLines().count(request); }
    int answered(const QString &request) const { return m_answered.value(request); }
    // The platform carried the request out this many times.
    int done(const QString &request) { return sent(request) - m_refused.value(request); }
    // The request was refused for its token, a fresh one was taken, and the request went again.
    void refreshed(const QString &request)
    {
        const QStringList lines = m_emulator.requestLines();
        const qsizetype again = lines.lastIndexOf(request);
        const qsizetype token = again < 0 ? -1 : lines.lastIndexOf(kToken, again);
        const qsizetype first = token < 0 ? -1 : lines.lastIndexOf(request, token);
        QVERIFY2(first >= 0, qPrintable(request + " not repeated with a fresh token after: " +
                                        lines.join(", ")));
    }

    // Whether the client comes to a state once its exchanges have ended: a refused request that
    // is repeated keeps the network busy until the repeat is answered.
    bool comesTo(const std::function<bool()> &state)
    {
        return QTest::qWaitFor([&] { return state() || m_scene.network.inFlight() == 0; },
                               kAnswerMs) &&
               state();
    }
    // Posters, videos and deletions are sent once only: a refusal for the token ends them (only
    // JSON requests are repeated with a fresh token), and the next showing asks again.
    static constexpr const char *kSentOnce =
        "a media fetch or deletion refused for its token is not repeated with a fresh one";

    void note(const QString &request, const QString &outcome)
    {
        OutcomeTable &table = outcomes();
        if (!table.requests.contains(request))
            table.requests << request;
        table.cells[request][int(m_fault)] = outcome;
    }
    void annotate(const QString &request, const QString &more)
    {
        QString &cell = outcomes().cells[request][int(m_fault)];
        cell += more;
    }
    // "<name>: <its text>", for the table, on one line.
    QString shown(const QString &name)
    {
        QString text = m_scene.text(name).simplified();
        if (text.size() > 90)
            text = text.left(87) + "...";
        return name + ": " + text;
    }
    // The named error line or banner is shown with a message that tells the fault.
    void expectMessage(const QString &name)
    {
        QTRY_VERIFY2(visible(name), qPrintable(name + " is not shown"));
        const QString text = m_scene.text(name);
        QVERIFY2(!text.trimmed().isEmpty(), qPrintable(name));
        // What went wrong; a bound's breach also names the request.
        const QString said = m_fault == Fault::Problem     ? "500"
                             : m_fault == Fault::Silent    ? "timed out"
                             : m_fault == Fault::Endless   ? "is larger than"
                             : m_fault == Fault::Oversized ? "more than the"
                                                           : "";
        QVERIFY2(text.contains(said), qPrintable(text));
    }

    void tab(Screen screen)
    {
        m_scene.click(QStringLiteral("tab-%1").arg(int(screen)));
        QTRY_COMPARE(m_scene.root->screen(), screen);
    }
    // Away to the settings, which ask the platform nothing, and back: a new showing of the tab.
    void showAgain(Screen screen)
    {
        tab(Screen::Settings);
        QTRY_VERIFY(item("screen-settings"));
        tab(screen);
    }

    static bool posterShown(QQuickItem *card)
    {
        auto *poster = card ? vt::test::findItem(card, "poster") : nullptr;
        return poster && poster->property("status").toInt() == 1; // Image.Ready
    }
    static bool placeholderShown(QQuickItem *card)
    {
        auto *letter = card ? vt::test::findItem(card, "placeholderLetter") : nullptr;
        return letter && letter->isVisible() && !posterShown(card);
    }
    QObject *viewer()
    {
        auto *screen = item("screen-viewer");
        return screen ? screen->property("model").value<QObject *>() : nullptr;
    }
    QString videoAddress()
    {
        QObject *model = viewer();
        return model ? model->property("videoAddress").toString() : QString();
    }
    QQuickItem *feed() { return item("screen-feed"); }
    bool feedLoaded()
    {
        auto *screen = feed();
        return screen &&
               !screen->property("model").value<QObject *>()->property("loading").toBool() &&
               item("offers") && item("offers")->property("count").toInt() == 8;
    }

    // ---- The road, step by step. Each step leaves the promoter where the next one starts.

    // The code typed and "Подключить" pressed. The feed asks for the catalog and posters at
    // once, so their faults are armed before the press that gets through.
    void pairing()
    {
        inject(kToken);
        m_scene.pair(m_emulator.pairingCode());
        if (m_fault == Fault::Delayed) {
            QTRY_COMPARE(m_scene.text("connectButton"), QStringLiteral("Подключение…"));
            QVERIFY(!item("connectButton")->isEnabled());
            m_scene.click("connectButton"); // inactive while waiting: no second exchange
            armFeed();
            QTRY_COMPARE_WITH_TIMEOUT(m_scene.root->screen(), Screen::Feed, kAnswerMs);
            QCOMPARE(sent(kToken), 1);
            note(kToken, "«Подключение…», button inactive; then the feed");
            return;
        }
        // The exchange is the token's own source: a refusal there is the code's, and says so.
        expectMessage("errorLine");
        if (m_fault == Fault::Unauthorized)
            QVERIFY(m_scene.text("errorLine").contains("401"));
        QCOMPARE(m_scene.root->screen(), Screen::Pairing);
        note(kToken, shown("errorLine") + "; pressed again: paired");
        armFeed();
        m_scene.click("connectButton"); // the code is still in the field
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
    }
    void armFeed()
    {
        inject(kCatalog);
        for (const QString &campaign : kFailedPosters)
            inject(posterRequest(campaign));
    }

    void catalog()
    {
        QTRY_VERIFY(feed());
        switch (m_fault) {
        case Fault::Delayed:
            QVERIFY(item("skeleton") && item("skeleton")->isVisible());
            QVERIFY(!visible("countPill"));
            QVERIFY(!visible("feedErrorLine"));
            QTRY_VERIFY_WITH_TIMEOUT(feedLoaded(), kAnswerMs);
            note(kCatalog, "skeleton cards while waiting; then 8 offers");
            break;
        case Fault::Unauthorized:
            QTRY_VERIFY(feedLoaded());
            refreshed(kCatalog);
            note(kCatalog, "fresh token; 8 offers");
            break;
        default:
            expectMessage("feedError");
            QVERIFY(!item("skeleton"));
            note(kCatalog, shown("feedError") + "; «Повторить»: paired again, 8 offers");
            // "Повторить" starts the interface afresh, at the pairing screen.
            m_scene.click("retry");
            QTRY_VERIFY(item("screen-pairing"));
            m_scene.pair(m_emulator.pairingCode());
            QTRY_VERIFY(feedLoaded());
        }
        QCOMPARE(m_scene.text("countText"), QStringLiteral("8 офферов"));
    }

    void feedPosters()
    {
        const QString request = "GET /v1/promoter/poster/<first row> ×2";
        QTRY_VERIFY(posterShown(item(kOtherOffer)));
        if (m_fault == Fault::Delayed) {
            for (const QString &campaign : kFailedPosters)
                QVERIFY(placeholderShown(item("offer-" + campaign)));
            QTRY_VERIFY_WITH_TIMEOUT(posterShown(item("offer-" + kFailedPosters[0])) &&
                                         posterShown(item("offer-" + kFailedPosters[1])),
                                     kAnswerMs);
            note(request, "placeholder letters while waiting; then the posters");
            return;
        }
        for (const QString &campaign : kFailedPosters)
            QTRY_VERIFY(answered(posterRequest(campaign)) >= 1);
        const auto bothShown = [this] {
            return posterShown(item("offer-" + kFailedPosters[0])) &&
                   posterShown(item("offer-" + kFailedPosters[1]));
        };
        if (m_fault == Fault::Unauthorized) {
            const bool shownNow = comesTo(bothShown);
            note(request, shownNow ? "fresh token; the posters"
                                   : "no fresh token: placeholder letter; next showing: the "
                                     "posters");
            QVERIFY2(!shownNow, kSentOnce);
            for (const QString &campaign : kFailedPosters)
                QVERIFY2(sent(posterRequest(campaign)) == 1, kSentOnce);
        } else {
            note(request, "placeholder letter, no message; next showing: the posters");
        }
        // A poster is decoration: the card keeps its letter, and the next showing asks again.
        for (const QString &campaign : kFailedPosters)
            QVERIFY(placeholderShown(item("offer-" + campaign)));
        showAgain(Screen::Feed);
        QTRY_VERIFY(feedLoaded());
        QTRY_VERIFY(bothShown());
    }

    void generate()
    {
        inject(kGenerate);
        auto pick = [this] {
            m_scene.click(vt::test::findItem(item("offer-" + kFailedPosters[0]), "generate"));
        };
        pick();
        switch (m_fault) {
        case Fault::Delayed:
            QTRY_VERIFY(visible("generationPanel"));
            // The clip is the root's to make: another tab can be chosen while it is made.
            tab(Screen::Settings);
            QTRY_VERIFY(item("screen-settings"));
            QVERIFY(visible("generationPanel"));
            QTRY_COMPARE_WITH_TIMEOUT(m_scene.root->screen(), Screen::Viewer, kAnswerMs);
            note(kGenerate, "progress panel; settings tab chosen meanwhile; then the viewer");
            break;
        case Fault::Unauthorized:
            QTRY_COMPARE(m_scene.root->screen(), Screen::Viewer);
            refreshed(kGenerate);
            note(kGenerate, "fresh token; the viewer");
            break;
        default:
            QTRY_VERIFY(!m_scene.root->banner().isEmpty());
            expectMessage("banner");
            QCOMPARE(m_scene.root->screen(), Screen::Feed);
            QVERIFY(!m_scene.root->generating());
            note(kGenerate, shown("banner") + "; picked again: the viewer");
            pick();
            QTRY_COMPARE(m_scene.root->screen(), Screen::Viewer);
        }
        QVERIFY(m_scene.root->banner().isEmpty());
        QCOMPARE(done(kGenerate), 1);
        m_job = m_scene.root->jobId();
        QVERIFY(m_job.startsWith("job-"));
        // The first showing, as it came.
        QTRY_VERIFY(visible("details"));
        QTRY_VERIFY(!videoAddress().isEmpty());
    }

    void armClips()
    {
        inject(kCreatives);
        for (const QString &job : {m_job, kSeedClip, kDeletedClip})
            inject(clipPosterRequest(job));
    }
    bool clipsListed()
    {
        return item("clip-" + m_job) && item("clip-" + m_job)->width() > 0 &&
               item("clip-" + kSeedClip) && item("clip-" + kSeedClip)->width() > 0;
    }

    void clipList()
    {
        armClips();
        tab(Screen::Creatives);
        QTRY_VERIFY(item("screen-creatives"));
        switch (m_fault) {
        case Fault::Delayed:
            QVERIFY(item("skeleton") && item("skeleton")->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(clipsListed(), kAnswerMs);
            note(kCreatives, "skeleton cards while waiting; then the clips");
            break;
        case Fault::Unauthorized:
            QTRY_VERIFY(clipsListed());
            refreshed(kCreatives);
            note(kCreatives, "fresh token; the clips");
            break;
        default:
            expectMessage("clipsError");
            note(kCreatives, shown("clipsError") + "; next showing: the clips");
            showAgain(Screen::Creatives);
            QTRY_VERIFY(clipsListed());
            QVERIFY(!visible("clipsError"));
        }
    }

    void deleteClip()
    {
        auto *card = item("clip-" + kDeletedClip);
        QVERIFY(card);
        auto *menuButton = vt::test::findItem(card, "menu");
        QVERIFY(menuButton);
        // This card's own menu: while the list settles under the error line, a press meant for
        // this card's menu can land on the card below it and open that one's.
        auto *menu = menuButton->findChild<QObject *>("clipMenu");
        QVERIFY(menu);
        const auto open = [menu] { return menu->property("opened").toBool(); };
        for (int press = 0; press < 5 && !open(); ++press) {
            m_scene.click(menuButton);
            if (QTest::qWaitFor(open, 1000))
                break;
        }
        QVERIFY(open());
        m_scene.click(menu->property("contentItem").value<QQuickItem *>());
        QTRY_VERIFY(!item("clip-" + kDeletedClip));
        QTRY_VERIFY(visible("undoToast"));
        // The toast's five seconds are another test's: here its time runs out at once, except on
        // the slow road, where the promoter goes on while the deletion waits.
        if (m_fault != Fault::Delayed)
            QVERIFY(QMetaObject::invokeMethod(item("undoToast"), "expire"));
    }

    // The clips' posters, and a deletion behind the undo toast while they load.
    void clipPostersAndDeletion()
    {
        const QString posters = "GET /v1/promoter/creatives/<job>/poster ×3";
        const QString deletion = "DELETE /v1/promoter/creatives/" + kDeletedClip;
        const QStringList jobs{m_job, kSeedClip, kDeletedClip};
        if (m_fault == Fault::Delayed) {
            for (const QString &job : {m_job, kSeedClip})
                QVERIFY(placeholderShown(item("clip-" + job)));
            inject(deletion);
            deleteClip();
            QTRY_VERIFY_WITH_TIMEOUT(sent(deletion) == 1, kToastMs);
            QVERIFY(!item("undoToast"));
            QTRY_VERIFY_WITH_TIMEOUT(posterShown(item("clip-" + m_job)) &&
                                         posterShown(item("clip-" + kSeedClip)),
                                     kAnswerMs);
            note(posters, "placeholder letters while waiting (a clip deleted meanwhile); then "
                          "the posters");
            // The promoter goes on while the deletion is still on its way.
            QCOMPARE(answered(deletion), 0);
            note(deletion, "sent after the toast; the promoter went on to the viewer meanwhile; "
                           "clip gone from the platform");
            return;
        }
        for (const QString &job : jobs)
            QTRY_VERIFY(answered(clipPosterRequest(job)) >= 1);
        const auto shownNow = [this] {
            return posterShown(item("clip-" + m_job)) && posterShown(item("clip-" + kSeedClip));
        };
        if (m_fault == Fault::Unauthorized) {
            const bool came = comesTo(shownNow);
            note(posters, came ? "fresh token; the posters"
                               : "no fresh token: placeholder letter; next showing: the posters");
            QVERIFY2(!came, kSentOnce);
            for (const QString &job : jobs)
                QVERIFY2(sent(clipPosterRequest(job)) == 1, kSentOnce);
        } else {
            for (const QString &job : {m_job, kSeedClip})
                QVERIFY(placeholderShown(item("clip-" + job)));
            note(posters, "placeholder letter, no message; next showing: the posters");
        }

        inject(deletion);
        deleteClip();
        QTRY_VERIFY_WITH_TIMEOUT(answered(deletion) == 1, kToastMs);
        QVERIFY(!item("undoToast"));
        switch (m_fault) {
        case Fault::Unauthorized: {
            const bool deleted = comesTo([&] { return answered(deletion) == 2; }) &&
                                 !item("clip-" + kDeletedClip) && !visible("deleteError");
            note(deletion, deleted ? "fresh token; deleted"
                                   : "no fresh token: " + shown("deleteError") +
                                         ", clip back; deleted again");
            QVERIFY2(!deleted, kSentOnce);
            QVERIFY2(sent(deletion) == 1, kSentOnce);
            break;
        }
        case Fault::Malformed:
            // A success status ends a deletion whatever its body says.
            QVERIFY(!item("clip-" + kDeletedClip));
            QVERIFY(!visible("deleteError"));
            note(deletion, "200 taken as deleted (body not read), no message");
            break;
        default:
            expectMessage("deleteError");
            QTRY_VERIFY(item("clip-" + kDeletedClip)); // back in the list
            note(deletion, shown("deleteError") + "; clip back in the list, deleted again");
        }
        if (item("clip-" + kDeletedClip)) {
            deleteClip();
            QTRY_VERIFY_WITH_TIMEOUT(answered(deletion) == 2, kToastMs);
            QVERIFY(!visible("deleteError"));
        }

        // The next showing: the posters, and the clip again only if the platform still has it
        // (a garbled 200 of this stand-in deleted nothing).
        showAgain(Screen::Creatives);
        QTRY_VERIFY(clipsListed());
        QTRY_VERIFY(shownNow());
        if (item("clip-" + kDeletedClip)) {
            QCOMPARE(m_fault, Fault::Malformed);
            deleteClip();
            QTRY_VERIFY_WITH_TIMEOUT(answered(deletion) == 2, kToastMs);
        }
        QCOMPARE(done(deletion), 1);
    }

    // The generated clip opened from its card: its metadata and video.
    void openClip()
    {
        m_scene.click(vt::test::findItem(item("clip-" + m_job), "open"));
        QTRY_COMPARE(m_scene.root->screen(), Screen::Viewer);
        QTRY_VERIFY(item("screen-viewer"));
        QCOMPARE(m_scene.root->jobId(), m_job);
    }
    void viewerRequests()
    {
        const QString meta = "GET /v1/promoter/clip_meta/" + m_job;
        const QString clip = "GET /v1/promoter/clip/" + m_job;
        const QString metaRow = QStringLiteral("GET /v1/promoter/clip_meta/<job>");
        const QString clipRow = QStringLiteral("GET /v1/promoter/clip/<job>");
        if (m_fault == Fault::Delayed) {
            inject(meta);
            inject(clip);
            openClip();
            QVERIFY(visible("playerSkeleton"));
            QVERIFY(!visible("metaError"));
            QTRY_VERIFY_WITH_TIMEOUT(visible("details") && !videoAddress().isEmpty(), kAnswerMs);
            QVERIFY(!visible("videoError"));
            note(metaRow, "player skeleton while waiting; then the details");
            note(clipRow, "the video, when it came (with the details)");
            return;
        }
        if (m_fault == Fault::Unauthorized) {
            const int clipsBefore = sent(clip); // the first showing's
            inject(meta);
            inject(clip);
            openClip();
            QTRY_VERIFY(visible("details"));
            refreshed(meta);
            note(metaRow, "fresh token; the details");
            QTRY_VERIFY(answered(clip) >= 1);
            const bool came = comesTo([this] { return !videoAddress().isEmpty(); });
            note(clipRow,
                 came ? "fresh token; the video"
                      : "no fresh token: " + shown("videoError") + "; opened again: the video");
            QVERIFY2(!came, kSentOnce);
            QVERIFY2(sent(clip) == clipsBefore + 1, kSentOnce);
        } else {
            inject(meta);
            openClip();
            expectMessage("metaError");
            QVERIFY(!visible("publishButton"));
            note(metaRow, shown("metaError") + "; opened again from My clips: the details");

            tab(Screen::Creatives);
            QTRY_VERIFY(clipsListed());
            inject(clip);
            openClip();
            QTRY_VERIFY(visible("details"));
            expectMessage("videoError");
            QVERIFY(videoAddress().isEmpty());
            note(clipRow, shown("videoError") + "; opened again: the video");
        }
        // Opened again from its card.
        tab(Screen::Creatives);
        QTRY_VERIFY(clipsListed());
        openClip();
        QTRY_VERIFY(visible("details"));
        QTRY_VERIFY(!videoAddress().isEmpty());
        QVERIFY(!visible("videoError"));
    }

    // Approved and published to Telegram and VK.
    void publish()
    {
        const QStringList chain{kApprove, kTelegram, kVk, kPublished};
        m_scene.click("channel-vk");
        m_scene.click("approval");
        QTRY_COMPARE(m_scene.text("publishButton"), QStringLiteral("Опубликовать в 2 площадки"));
        QVERIFY(item("publishButton")->isEnabled());
        if (m_fault == Fault::Delayed || m_fault == Fault::Unauthorized) {
            for (const QString &request : chain)
                inject(request);
            m_scene.click("publishButton");
            if (m_fault == Fault::Delayed) {
                QTRY_VERIFY(item("publishButton")->property("loading").toBool());
                m_scene.click("publishButton"); // while publishing: nothing more is sent
                // One after another, each held back.
                QTRY_VERIFY_WITH_TIMEOUT(visible("successView"), 4 * kDelayMs + 15000);
                QCOMPARE(sent(kApprove), 1);
                for (const QString &request : chain)
                    note(request, "button busy (a second press sent nothing); then the next");
                note(kPublished, "button busy; then «Опубликовано!»");
            } else {
                // Each step refused once, a token exchange and a second send each.
                QTRY_VERIFY_WITH_TIMEOUT(visible("successView"), 30000);
                for (const QString &request : chain) {
                    refreshed(request);
                    note(request, "fresh token; went on");
                }
            }
        } else {
            // One fault per press, each a step further along the chain.
            for (const QString &request : chain) {
                inject(request);
                m_scene.click("publishButton");
                if (request == kPublished) {
                    QTRY_VERIFY(visible("successView"));
                    QTRY_VERIFY(answered(kPublished) >= 1);
                    note(request, "no message: «Опубликовано!» (the posts are out)");
                    break;
                }
                QTRY_VERIFY(!item("publishButton")->property("loading").toBool() &&
                            visible("publishError"));
                expectMessage("publishError");
                note(request, shown("publishError") + "; pressed again: went on");
            }
        }
        QCOMPARE(m_scene.text("successText"), QStringLiteral("Ролик ушёл: Telegram, ВКонтакте."));
        if (done(kTelegram) > 1)
            annotate(kVk, QStringLiteral(" — Telegram got the clip %1 times").arg(done(kTelegram)));
        // A press after a failure runs the whole sequence again, approval and every chosen
        // channel, those already done included: the failed ВКонтакте post costs Telegram a second
        // one. VK itself is posted once.
        QCOMPARE(done(kTelegram), failing() ? 2 : 1);
        QCOMPARE(done(kVk), 1);
    }

    void typePayout()
    {
        m_scene.typeInto("amountField", "1500");
        m_scene.click("payButton");
    }
    bool payoutListed(const QString &id) { return item("payout-" + id) != nullptr; }

    // The figures, the payouts, and a payout of 1 500 ₽; never two.
    void balance()
    {
        const QString figures = "GET /v1/users/" + m_scene.root->userId() + "/balance";
        const QString figuresRow = QStringLiteral("GET /v1/users/<id>/balance");
        const QString available = QStringLiteral("12 450,00 ₽");
        if (m_fault == Fault::Delayed) {
            inject(figures);
            inject(kPayouts);
            inject(kPayout);
            tab(Screen::Balance);
            QTRY_VERIFY(item("screen-balance"));
            QCOMPARE(m_scene.text("available"), QStringLiteral("…"));
            // The promoter does not wait for the figures to ask for a payout.
            typePayout();
            QTRY_VERIFY(item("payButton")->property("loading").toBool());
            m_scene.click("payButton"); // while waiting: nothing more is sent
            QTRY_VERIFY_WITH_TIMEOUT(m_scene.text("notice").startsWith(QStringLiteral("Заявка #")),
                                     kAnswerMs);
            QTRY_VERIFY(!item("payButton")->property("loading").toBool());
            // The first showing's payouts, held back the longest, come last.
            QTRY_VERIFY_WITH_TIMEOUT(answered(kPayouts) == 2, kAnswerMs);
            note(figuresRow, "«…» while waiting, a payout asked for meanwhile; then the figures, "
                             "the late first answer not shown over the newer");
            note(kPayouts, "the list when it came, after the payout's own reload");
            note(kPayout, "button busy (a second press sent nothing); then «Заявка #…»");
        } else if (m_fault == Fault::Unauthorized) {
            inject(figures);
            inject(kPayouts);
            tab(Screen::Balance);
            QTRY_COMPARE(m_scene.text("available"), available);
            QTRY_VERIFY(payoutListed("po-1001"));
            refreshed(figures);
            refreshed(kPayouts);
            note(figuresRow, "fresh token; the figures");
            note(kPayouts, "fresh token; the payouts");
            inject(kPayout);
            typePayout();
            QTRY_VERIFY(m_scene.text("notice").startsWith(QStringLiteral("Заявка #")));
            refreshed(kPayout);
            note(kPayout, "fresh token; «Заявка #…»");
        } else {
            inject(figures);
            tab(Screen::Balance);
            expectMessage("payoutError");
            QCOMPARE(m_scene.text("available"), QStringLiteral("0 ₽"));
            QCOMPARE(sent(kPayouts), 0);
            note(figuresRow, shown("payoutError") + "; next showing: the figures");

            inject(kPayouts);
            showAgain(Screen::Balance);
            expectMessage("payoutError");
            QCOMPARE(m_scene.text("available"), available); // the figures stay
            note(kPayouts, shown("payoutError") + " (figures kept); next showing: the list");

            showAgain(Screen::Balance);
            QTRY_VERIFY(payoutListed("po-1001"));
            QVERIFY(!visible("payoutError"));

            inject(kPayout);
            typePayout();
            expectMessage("payoutError");
            QVERIFY(!item("payButton")->property("loading").toBool());
            note(kPayout, shown("payoutError") + "; pressed again: «Заявка #…»");
            m_scene.click("payButton"); // the same amount, the same payout
            QTRY_VERIFY(m_scene.text("notice").startsWith(QStringLiteral("Заявка #")));
        }
        QTRY_VERIFY(!item("payButton")->property("loading").toBool());
        QVERIFY(!visible("payoutError"));
        // Exactly one payout was made: the seed's and this one are listed, and the balance went
        // down once.
        QTRY_VERIFY(payoutListed("po-1002"));
        QVERIFY(payoutListed("po-1001"));
        QVERIFY(!payoutListed("po-1003"));
        QCOMPARE(m_scene.text("available"), QStringLiteral("10 950,00 ₽"));
        QCOMPARE(done(kPayout), 1);
    }

    // What the platform now records of the clips: the new one published, the deleted one gone.
    void clipsRecorded()
    {
        tab(Screen::Creatives);
        QTRY_VERIFY(clipsListed());
        QVERIFY(!item("clip-" + kDeletedClip));
        const QString status = item("clip-" + m_job)->property("badge").toString();
        if (status != QStringLiteral("Опубликован"))
            annotate(kPublished, "; My clips then lists it as «" + status + "»");
        // The mark of publication is sent once and its failure ignored: the posts are out, but
        // the platform still lists the clip as ready.
        const bool markLost = m_refused.value(kPublished) > 0 && m_fault != Fault::Unauthorized;
        QCOMPARE(status,
                 markLost ? QStringLiteral("Готов к публикации") : QStringLiteral("Опубликован"));
    }

    // The voice and the pairing came through; unpairing removes the pairing, not the voice.
    void settingsAndUnpair()
    {
        tab(Screen::Settings);
        QTRY_VERIFY(m_scene.text("voiceLine").startsWith(QStringLiteral("Образец записан, 35 с.")));
        const PairingCode code = parsePairingCode(m_emulator.pairingCode());
        KeychainTokenStore stored(m_bridge);
        QCOMPARE(settle(stored.getDeviceId()).value.value_or(std::nullopt),
                 std::optional<std::string>(code.deviceId));
        QCOMPARE(settle(stored.getRefresh()).value.value_or(std::nullopt),
                 std::optional<std::string>(code.refreshToken));
        QCOMPARE(settle(voiceStore()->loadRefB64()).value.value_or(std::nullopt),
                 std::optional<QString>(QString::fromLatin1(kSample.toBase64())));

        m_scene.click("unpairButton");
        QTRY_COMPARE(m_scene.root->screen(), Screen::Pairing);
        QTRY_VERIFY(item("screen-pairing"));
        QCOMPARE(settle(stored.getDeviceId()).value,
                 std::optional<std::optional<std::string>>(std::optional<std::string>()));
        QCOMPARE(settle(stored.getRefresh()).value,
                 std::optional<std::optional<std::string>>(std::optional<std::string>()));
        QVERIFY(settle(voiceStore()->exists()).value.value_or(false));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        QVERIFY(m_folder.isValid());
        m_scene.context.services.bridge = &m_bridge;
        m_scene.context.services.makeVoiceStore = [this](NativeBridge *) { return voiceStore(); };
        m_scene.context.services.settingsFile = m_folder.filePath("settings.ini");
        m_scene.context.services.bounds = shortBounds();
        m_scene.context.restartInterface = [this] {
            QTimer::singleShot(0, m_scene.window.get(), [this] { m_scene.window->restartScene(); });
        };
        connect(
            &m_scene.network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
                const QByteArray verb =
                    reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
                ++m_answered[QString::fromLatin1(verb) + ' ' + reply->url().path()];
            });
    }
    void init()
    {
        vt::test::failOnQmlWarnings();
        m_emulator.reset();
        m_answered.clear();
        m_refused.clear();
        m_job.clear();
        QVERIFY(settle(KeychainTokenStore(m_bridge).clear()).ok());
        QVERIFY(settle(voiceStore()->saveEncrypted({kSample, "audio/ogg", 35})).ok());
        QVERIFY(m_scene.open());
        m_clock.start();
    }
    void cleanup()
    {
        qInfo("road: %lld s", m_clock.elapsed() / 1000);
        vt::test::closeAfterPosters(m_scene);
        QTRY_COMPARE(m_scene.blobs.count(), 0); // every poster and clip fetched was given back
        settle(voiceStore()->wipe());
        settle(KeychainTokenStore(m_bridge).clear());
    }
    void cleanupTestCase()
    {
        const OutcomeTable &table = outcomes();
        qInfo().noquote() << "| request | " + kFaultNames.join(" | ") + " |";
        qInfo().noquote() << "|---|" + QString("---|").repeated(kFaultNames.size());
        for (const QString &request : table.requests) {
            QStringList cells;
            for (int kind = 0; kind < kFaultNames.size(); ++kind)
                cells << table.cells[request].value(kind, "—");
            qInfo().noquote() << "| " + request + " | " + cells.join(" | ") + " |";
        }
    }

    // One road per fault kind, the fault at each request in turn.
    void road_data()
    {
        QTest::addColumn<Fault>("fault");
        for (const Fault fault :
             {Fault::Problem, Fault::Unauthorized, Fault::Malformed, Fault::Dropped, Fault::Delayed,
              Fault::Silent, Fault::Endless, Fault::Oversized})
            QTest::newRow(qPrintable(kFaultTags[int(fault)])) << fault;
    }
    void road()
    {
        QFETCH(Fault, fault);
        m_fault = fault;
        using Step = void (FaultRoadTest::*)();
        for (Step step :
             {&FaultRoadTest::pairing, &FaultRoadTest::catalog, &FaultRoadTest::feedPosters,
              &FaultRoadTest::generate, &FaultRoadTest::clipList,
              &FaultRoadTest::clipPostersAndDeletion, &FaultRoadTest::viewerRequests,
              &FaultRoadTest::publish, &FaultRoadTest::balance, &FaultRoadTest::clipsRecorded,
              &FaultRoadTest::settingsAndUnpair}) {
            (this->*step)();
            if (QTest::currentTestFailed())
                return;
        }
    }
};

VT_TEST_MAIN(FaultRoadTest)
#include "tst_faultroad.moc"
