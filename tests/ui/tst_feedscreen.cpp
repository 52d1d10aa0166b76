// The offer feed and the generation it starts, in the real scene, against the stand-in platform,
// the Secret Service of the test session and a real encrypted voice store.

#include "action.h"
#include "credentialstore.h"
#include "emulatorprocess.h"
#include "hostbridge.h"
#include "pairing.h"
#include "promoterapi.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "securestoragehandler.h"
#include "services.h"
#include "settle.h"
#include "testkeychain.h"
#include "testmain.h"
#include "tokenstore.h"
#include "voicedatabase.h"
#include "voicekeystore.h"
#include "voicestore.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::kSample;
using vt::test::SceneFixture;
using vt::test::settle;
using Screen = AppRoot::Screen;

namespace {

Json catalogOf(int offers)
{
    Json items = Json::array();
    for (int i = 0; i < offers; ++i)
        items.push_back({{"campaign_id", "camp-" + std::to_string(i)},
                         {"brand_name", "Бренд"},
                         {"title", "Оффер"},
                         {"description", nullptr},
                         {"disclosure_label", "Реклама"},
                         {"jurisdiction", "RU"}});
    return Json{{"items", items}};
}

} // namespace

class FeedScreenTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    KeychainCredentialStore m_credentials{vt::test::kKeychainService};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_bridge{m_handler};
    QTemporaryDir m_folder;

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    QString database() const { return m_folder.filePath("voice.sqlite"); }
    std::unique_ptr<VoiceStore> voiceStore()
    {
        return std::make_unique<VoiceStore>(std::make_unique<VoiceKeyStore>(m_bridge),
                                            std::make_unique<VoiceDatabase>(database()));
    }
    // Pairs through the pairing screen, with the sample stored: the feed opens and starts loading.
    void pairToTheFeed()
    {
        m_scene.pair(m_emulator.pairingCode());
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
        QTRY_VERIFY(item("screen-feed"));
    }
    // Whether the feed's catalog request has ended and its cards are laid out, within a few
    // seconds.
    bool feedLoaded()
    {
        auto *feed = item("screen-feed");
        return feed && QTest::qWaitFor([this, feed] {
                   if (feed->property("model").value<QObject *>()->property("loading").toBool())
                       return false;
                   const auto cards = item("grid")->childItems();
                   return std::all_of(cards.begin(), cards.end(), [](QQuickItem *card) {
                       return !card->objectName().startsWith("offer-") || card->width() > 0;
                   });
               });
    }
    QStringList generateRequests()
    {
        QStringList found;
        for (const QString &line : m_emulator.requestLines())
            if (line == "POST /v1/promoter/generate")
                found << line;
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        m_scene.context.services.bridge = &m_bridge;
        m_scene.context.services.makeVoiceStore = [this](NativeBridge *) { return voiceStore(); };
        m_scene.context.restartInterface = [this] {
            QTimer::singleShot(0, m_scene.window.get(), [this] { m_scene.window->restartScene(); });
        };
    }

    void init()
    {
        vt::test::failOnQmlWarnings();
        m_emulator.reset();
        QVERIFY(settle(KeychainTokenStore(m_bridge).clear()).ok());
        QVERIFY(settle(voiceStore()->saveEncrypted({kSample, "audio/ogg", 35})).ok());
        QVERIFY(m_scene.open());
    }
    void cleanup()
    {
        // Qt 6.4 leaks the texture of a poster whose item goes without a frame drawn after it,
        // when the window goes too (in the program: once, at exit). The feed goes first, and the
        // scene renders once more.
        if (m_scene.root && m_scene.root->tabbed())
            m_scene.root->selectTab(Screen::Balance);
        QTest::qWait(50);
        m_scene.close();
        QTRY_COMPARE(m_scene.blobs.count(), 0); // every poster fetched was given back
        settle(voiceStore()->wipe());
    }

    void countPillAndEmptyLine_data()
    {
        QTest::addColumn<int>("offers"); // -1: the platform's own catalog
        QTest::addColumn<QString>("pill");
        QTest::addColumn<int>("cards");
        QTest::newRow("the platform's eight") << -1 << "8 офферов" << 8;
        QTest::newRow("one: the same word") << 1 << "1 офферов" << 1;
        QTest::newRow("none: the empty line, no pill") << 0 << "" << 0;
    }
    void countPillAndEmptyLine()
    {
        QFETCH(int, offers);
        QFETCH(QString, pill);
        QFETCH(int, cards);
        if (offers >= 0)
            m_emulator.fault({{"method", "GET"},
                              {"path", "/v1/promoter/catalog"},
                              {"status", 200},
                              {"body", catalogOf(offers).dump()}});
        pairToTheFeed();
        QVERIFY(feedLoaded());
        QCOMPARE(item("countPill")->isVisible(), !pill.isEmpty());
        QCOMPARE(m_scene.text("countText"), pill);
        QCOMPARE(item("emptyLine")->isVisible(), cards == 0);
        QCOMPARE(item("feedErrorLine")->isVisible(), false);
        if (cards == 0)
            QCOMPARE(m_scene.text("emptyLine"),
                     QStringLiteral("Пока нет доступных роликов. Новые офферы появляются "
                                    "регулярно."));
        QCOMPARE(item("offers")->property("count").toInt(), cards);
        QCOMPARE(item("skeleton"), nullptr);
        // The catalog once, then a poster per card.
        QCOMPARE(m_emulator.requestLines().count("GET /v1/promoter/catalog"), 1);
    }

    void skeletonsWhileLoading()
    {
        m_emulator.fault({{"method", "GET"}, {"path", "/v1/promoter/catalog"}, {"delay_ms", 400}});
        pairToTheFeed();
        auto *grid = item("grid");
        int skeletons = 0;
        for (auto *child : grid->childItems())
            if (child->objectName() == "skeleton") {
                ++skeletons;
                QCOMPARE(child->height(), 196.0);
            }
        QCOMPARE(skeletons, 4);
        QVERIFY(!item("countPill")->isVisible());
        QVERIFY(feedLoaded());
        QCOMPARE(item("skeleton"), nullptr);
    }

    void failedLoadOffersAFreshStart()
    {
        m_emulator.fault({{"method", "GET"}, {"path", "/v1/promoter/catalog"}, {"status", 500}});
        pairToTheFeed();
        QVERIFY(feedLoaded());
        QTRY_VERIFY(item("feedErrorLine")->isVisible());
        QCOMPARE(m_scene.text("feedError"),
                 QStringLiteral("Не удалось загрузить ленту: api 500: GET /v1/promoter/catalog"));
        QCOMPARE(m_scene.text("retry"), QStringLiteral("Повторить"));
        QVERIFY(!item("countPill")->isVisible());
        QVERIFY(!item("emptyLine")->isVisible());
        QCOMPARE(item("offers")->property("count").toInt(), 0);

        const AppRoot *before = m_scene.root;
        m_scene.click("retry");
        QTRY_VERIFY(m_scene.root != before);
        QTRY_VERIFY(item("screen-pairing"));
        QCOMPARE(m_scene.root->screen(), Screen::Pairing);
        QVERIFY(!m_scene.root->tokenStore().getAccess()); // the access token went with the root
        QCOMPARE(m_emulator.requestLines().count("GET /v1/promoter/catalog"), 1); // not repeated
    }

    // The feed is left while the catalog, or a poster, is on its way: nothing shows afterwards
    // and every poster fetched is given back (cleanup checks the registry).
    void leftBeforeTheAnswers_data()
    {
        QTest::addColumn<QString>("late");
        QTest::newRow("the catalog") << "/v1/promoter/catalog";
        QTest::newRow("a poster") << "/v1/promoter/poster/camp-lampa-03";
    }
    void leftBeforeTheAnswers()
    {
        QFETCH(QString, late);
        m_emulator.fault({{"method", "GET"}, {"path", late.toStdString()}, {"delay_ms", 500}});
        pairToTheFeed();
        if (late.contains("poster"))
            QTRY_VERIFY(item("offer-camp-lampa-03"));
        m_scene.root->selectTab(Screen::Balance);
        QTRY_VERIFY(!item("screen-feed"));
        QTest::qWait(700); // the late answer arrives
        QCOMPARE(m_scene.root->screen(), Screen::Balance);
        QVERIFY(!item("grid"));
        QTRY_COMPARE(m_scene.blobs.count(), 0);
    }

    // The window goes while the catalog is on its way, and the platform forgets the session
    // meanwhile: the late 401 reaches an interface that is gone and starts nothing.
    void closedBeforeTheCatalogAnswers()
    {
        m_emulator.fault({{"method", "GET"}, {"path", "/v1/promoter/catalog"}, {"delay_ms", 500}});
        pairToTheFeed();
        QTRY_VERIFY(m_emulator.requestLines().contains("GET /v1/promoter/catalog"));
        const std::weak_ptr<Services> services = m_scene.root->services();
        m_scene.close();
        m_emulator.reset(); // the token the catalog was asked with is unknown from now on
        QTRY_VERIFY_WITH_TIMEOUT(services.expired(), 5000); // the catalog's action has ended
        QCOMPARE(m_emulator.requestLines(), QStringList());
    }

    // Services over their own network access, closed while a call that would take long is on
    // its way: the call is cut off at once and the services held for it go.
    void closingCutsOffACallOnItsWay()
    {
        m_emulator.fault(
            {{"method", "GET"}, {"path", "/v1/promoter/catalog"}, {"delay_ms", 20000}});
        BlobRegistry blobs;
        auto services =
            Services::create({nullptr, &blobs, nullptr, m_emulator.origin(), [](NativeBridge *) {
                                  return std::make_unique<VoiceStore>(nullptr, nullptr);
                              }});
        const auto code = parsePairingCode(m_emulator.pairingCode());
        QVERIFY(settle(services->tokenStore().setPairing(code.deviceId, code.refreshToken)).ok());
        QObject screen;
        std::optional<std::string> failure;
        startAction(&screen, services, services->promoterApi().getCatalog(),
                    [&failure](Outcome<CatalogResponse> catalog) {
                        failure = catalog.error.value_or("none");
                    });
        QTRY_VERIFY(m_emulator.requestLines().contains("GET /v1/promoter/catalog"));
        const std::weak_ptr<Services> held = services;
        services->close();
        services.reset();
        QTRY_VERIFY_WITH_TIMEOUT(held.expired(), 2000);
        QCOMPARE(failure, std::optional<std::string>("the client closed before the answer came"));
    }

    void columnsFollowTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("480") << 480 << 1;
        QTest::newRow("720") << 720 << 1;
        QTest::newRow("1100") << 1100 << 2;
        QTest::newRow("1600") << 1600 << 2;
    }
    void columnsFollowTheWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        m_scene.window->resize(windowWidth, 900);
        pairToTheFeed();
        QVERIFY(feedLoaded());
        auto *grid = item("grid");
        QTRY_COMPARE(grid->property("columns").toInt(), columns);
        // The first row: equal widths, equal heights, whole pixels, the gap between.
        const qreal gap = grid->property("gap").toReal();
        QList<QQuickItem *> row;
        for (auto *child : grid->childItems())
            if (child->objectName().startsWith("offer-") && row.size() < columns)
                row << child;
        QCOMPARE(row.size(), columns);
        for (int i = 0; i < columns; ++i) {
            QCOMPARE(row[i]->y(), 0.0);
            QCOMPARE(row[i]->height(), row[0]->height());
            QVERIFY(qAbs(row[i]->width() - row[0]->width()) <= 1);
            QCOMPARE(row[i]->x(), std::round(row[i]->x()));
            if (i > 0)
                QVERIFY(qAbs(row[i]->x() - row[i - 1]->x() - row[i - 1]->width() - gap) <= 1);
        }
        QVERIFY(qAbs(row.last()->x() + row.last()->width() - grid->width()) <= 1);
    }

    // Every card of a row is as high as the row, and its button sits at the bottom, 16 above the
    // card's edge: with or without a description, next to a card taller than its poster too.
    void buttonsSitAtTheBottom_data()
    {
        QTest::addColumn<QString>("catalog"); // empty: the platform's own
        QTest::addColumn<QStringList>("row");
        QTest::newRow("the platform's offers")
            << QString() << QStringList{"offer-camp-brusnika-01", "offer-camp-sokol-02"};
        const std::string longTitle = "Оффер с очень длинным названием, которое занимает в "
                                      "карточке три строки, а то и четыре, чтобы она была "
                                      "выше своей обложки";
        const Json tall{{"campaign_id", "camp-tall"},
                        {"brand_name", "Бренд"},
                        {"title", longTitle},
                        {"description", "Описание в две строки: " + longTitle},
                        {"disclosure_label", "Реклама"},
                        {"jurisdiction", "RU"}};
        const Json bare{
            {"campaign_id", "camp-bare"}, {"brand_name", "Бренд"},         {"title", "Оффер"},
            {"description", nullptr},     {"disclosure_label", "Реклама"}, {"jurisdiction", "RU"}};
        QTest::newRow("beside a card taller than its poster")
            << QString::fromStdString(Json{{"items", {bare, tall}}}.dump())
            << QStringList{"offer-camp-bare", "offer-camp-tall"};
    }
    void buttonsSitAtTheBottom()
    {
        QFETCH(QString, catalog);
        QFETCH(QStringList, row);
        if (!catalog.isEmpty())
            m_emulator.fault({{"method", "GET"},
                              {"path", "/v1/promoter/catalog"},
                              {"status", 200},
                              {"body", catalog.toStdString()}});
        m_scene.window->resize(1600, 900);
        pairToTheFeed();
        QVERIFY(feedLoaded());
        QTRY_COMPARE(item("grid")->property("columns").toInt(), 2);
        for (const QString &id : row) {
            auto *card = item(id);
            QVERIFY(card);
            QCOMPARE(card->y(), 0.0);
            QCOMPARE(card->height(), item(row[0])->height());
            QQuickItem *button = vt::test::findItem(card, "generate");
            const QPointF bottom = button->mapToItem(card, QPointF(0, button->height()));
            QCOMPARE(card->height() - bottom.y(), 16.0); // the card's padding
        }
    }

    // A press on the card or on its button starts one generation, with the stored sample.
    void pickStartsOneGeneration_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the button") << "generate";
        QTest::newRow("the card") << "title-area";
        QTest::newRow("the card, just above its button") << "above-button";
        QTest::newRow("the card, pressed by a screen reader") << "accessible";
    }
    void pickStartsOneGeneration()
    {
        QFETCH(QString, target);
        m_emulator.fault(
            {{"method", "POST"}, {"path", "/v1/promoter/generate"}, {"delay_ms", 300}});
        pairToTheFeed();
        QVERIFY(feedLoaded());
        auto *card = item("offer-camp-brusnika-01");
        QVERIFY(card);
        QQuickItem *button = vt::test::findItem(card, "generate");
        const QPointF at =
            target == "generate"       ? button->mapToScene(QPointF(button->width() / 2, 10))
            : target == "above-button" ? button->mapToScene(QPointF(button->width() / 2, -6))
                                       : card->mapToScene(QPointF(card->width() - 30, 40));
        if (target == "accessible") {
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(card);
            QVERIFY(access && access->actionInterface());
            QCOMPARE(access->role(), QAccessible::Button);
            access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::mouseClick(m_scene.window.get(), Qt::LeftButton, {}, at.toPoint());
        }
        QTRY_VERIFY(m_scene.root->generating()); // the panel shows while the request runs
        QVERIFY(item("generationPanel") == nullptr || item("generationPanel")->isVisible());
        QTRY_COMPARE(m_scene.root->screen(), Screen::Viewer);
        QVERIFY(!m_scene.root->generating());
        QVERIFY(m_scene.root->jobId().startsWith("job-"));
        QVERIFY(m_scene.root->banner().isEmpty());
        QCOMPARE(generateRequests().size(), 1);
        // The body is {"campaign_id":…,"ref_voice_b64":…} with the sample's base64, to the byte.
        const std::string body = Json{{"campaign_id", "camp-brusnika-01"},
                                      {"ref_voice_b64", kSample.toBase64().toStdString()}}
                                     .dump();
        for (const auto &request : m_emulator.requests())
            if (request["path"] == "/v1/promoter/generate")
                QCOMPARE(request["content_length"].get<std::string>(), std::to_string(body.size()));
    }

    void generationFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("banner");
        QTest::newRow("refused") << 500 << "{}"
                                 << "api 500: POST /v1/promoter/generate";
        QTest::newRow("malformed: no job id")
            << 200 << R"({"status":"ready","voice_engine":"e","voice_fell_back":false})"
            << "[\n  {\n    \"code\": \"invalid_type\",\n    \"expected\": \"string\",\n    "
               "\"received\": \"undefined\",\n    \"path\": [\n      \"job_id\"\n    ],\n    "
               "\"message\": \"Required\"\n  }\n]";
    }
    void generationFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, banner);
        m_emulator.fault({{"method", "POST"},
                          {"path", "/v1/promoter/generate"},
                          {"status", status},
                          {"body", body.toStdString()}});
        pairToTheFeed();
        QVERIFY(feedLoaded());
        m_scene.click("generate");
        QTRY_VERIFY(!m_scene.root->banner().isEmpty());
        QCOMPARE(m_scene.root->banner(), banner);
        QCOMPARE(m_scene.text("banner"), banner);
        QCOMPARE(m_scene.root->screen(), Screen::Feed);
        QVERIFY(!m_scene.root->generating());
    }

    void pickWithoutAReadableSample_data()
    {
        QTest::addColumn<bool>("keyLost"); // false: no sample at all
        QTest::newRow("no sample") << false;
        QTest::newRow("the key lost: undecryptable") << true;
    }
    void pickWithoutAReadableSample()
    {
        QFETCH(bool, keyLost);
        // An offer without a poster: Qt 6.4 leaks the textures of thumbnails drawn when the
        // whole tabbed layout goes at once, which is what happens here.
        m_emulator.fault({{"method", "GET"},
                          {"path", "/v1/promoter/catalog"},
                          {"status", 200},
                          {"body", catalogOf(1).dump()}});
        pairToTheFeed();
        QVERIFY(feedLoaded());
        if (keyLost)
            QVERIFY(settle(secureDelete(m_bridge, "voice_enc_key")).ok());
        else
            QVERIFY(settle(m_scene.root->voiceStore().wipe()).ok());
        m_scene.click("generate");
        QTRY_COMPARE(m_scene.root->screen(), Screen::Onboarding);
        QVERIFY(!m_scene.root->hasVoice());
        QVERIFY(m_scene.root->banner().isEmpty());
        QVERIFY(!m_scene.root->generating());
        QTRY_VERIFY(item("screen-onboarding"));
        QCOMPARE(generateRequests().size(), 0);
    }
};

VT_TEST_MAIN(FeedScreenTest)
#include "tst_feedscreen.moc"
