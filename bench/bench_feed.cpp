// The offer feed of 200 offers in the real scene (main window, application root, QML) against the
// stand-in platform over loopback. Each iteration opens a fresh feed and times the catalog's answer
// reaching the feed until every card has its width and its place in the grid. Counters: the same
// span from the moment the feed stops loading, the time until every poster has arrived, and what
// the posters hold: the blob registry's bytes and count and the process's resident memory once
// every poster has arrived, and again once the promoter has left for another tab (the resident
// memory also before the first measured feed). The figures are those of the last iteration.

#include "allocatorsettings.h"
#include "apiclient.h"
#include "approot.h"
#include "blobregistry.h"
#include "emulatorprocess.h"
#include "feedviewmodel.h"
#include "pairing.h"
#include "scenebench.h"
#include "scenefixture.h"
#include "settle.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <set>
#include <utility>

namespace {

using namespace std::chrono_literals;
using vt::AppRoot;
using vt::bench::residentBytes;
using vt::bench::spinFor;
using vt::bench::spinUntil;
using vt::test::findItem;
using vt::test::settle;

constexpr int kOffers = 200;

benchmark::Counter bytesCounter(double bytes)
{
    return benchmark::Counter(bytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

QList<QQuickItem *> cardsOf(QQuickItem *grid)
{
    QList<QQuickItem *> cards;
    if (!grid)
        return cards;
    for (QQuickItem *child : grid->childItems()) {
        if (child->objectName().startsWith(QLatin1String("offer-")))
            cards.append(child);
    }
    return cards;
}

// Every card of the catalog is in the grid with a width and a place of its own. Before the grid's
// first layout the cards are all at the grid's origin with no width.
bool laidOut(QQuickItem *grid)
{
    const auto cards = cardsOf(grid);
    std::set<std::pair<qreal, qreal>> places;
    for (QQuickItem *card : cards) {
        if (card->width() <= 0)
            return false;
        places.insert({card->x(), card->y()});
    }
    return cards.size() == kOffers && places.size() == std::size_t(kOffers);
}

// Every thumbnail of the grid shows its poster (Image.Ready).
bool postersShown(QQuickItem *grid)
{
    const auto cards = cardsOf(grid);
    return !cards.isEmpty() && std::all_of(cards.begin(), cards.end(), [](QQuickItem *card) {
        const QQuickItem *poster = findItem(card, QStringLiteral("poster"));
        return poster && poster->property("status").toInt() == 1;
    });
}

// The registry holds a poster for every card, or has stopped taking more for a second.
bool waitForPosters(const vt::BlobRegistry &blobs)
{
    int count = -1;
    QElapsedTimer still;
    still.start();
    spinUntil(
        [&] {
            if (blobs.count() != count) {
                count = blobs.count();
                still.restart();
            }
            return count >= kOffers || still.elapsed() > 1000;
        },
        30s);
    return count == kOffers;
}

class FeedBench
{
public:
    FeedBench()
        : m_scene(m_emulator.origin())
    {
        vt::bench::storeVoiceInMemory(m_scene);
    }

    // Starts the platform with the long catalog, opens the window and pairs, which opens the feed.
    // Empty when all went well, else what did not.
    std::string open()
    {
        if (!m_emulator.running())
            return "the stand-in platform did not start";
        if (!m_emulator.catalogSize(kOffers))
            return "the stand-in platform refused a catalog of 200";
        if (!m_scene.open())
            return "the window did not appear";
        const auto code = vt::parsePairingCode(m_emulator.pairingCode());
        const auto &services = *m_scene.root->services();
        settle(services.tokenStore().setPairing(code.deviceId, code.refreshToken));
        if (!settle(services.apiClient().exchangeToken()).ok())
            return "pairing failed";
        m_scene.root->paired();
        if (!spinUntil([this] { return feed() != nullptr; }, 10s))
            return "the feed did not open";
        return {};
    }

    QQuickItem *feed() const { return m_scene.item(QStringLiteral("screen-feed")); }
    QQuickItem *grid() const
    {
        auto *screen = feed();
        return screen ? findItem(screen, QStringLiteral("grid")) : nullptr;
    }
    vt::FeedViewModel *feedModel() const
    {
        auto *screen = feed();
        return screen ? screen->property("model").value<vt::FeedViewModel *>() : nullptr;
    }
    vt::BlobRegistry &blobs() { return m_scene.blobs; }

    // To the balance tab: the feed goes and gives its posters back.
    bool leaveFeed()
    {
        m_scene.root->selectTab(AppRoot::Screen::Balance);
        const bool gone = spinUntil([this] { return !feed() && blobs().count() == 0; }, 5s);
        spinFor(100ms);
        return gone;
    }
    void openFeed() { m_scene.root->selectTab(AppRoot::Screen::Feed); }

private:
    vt::test::EmulatorProcess m_emulator;
    vt::test::SceneFixture m_scene;
};

void feedOf200(benchmark::State &state)
{
    FeedBench bench;
    if (const auto failure = bench.open(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    vt::returnFreedMemoryToSystem(); // as the program does once its first frame is shown
    // The feed that pairing opened warms the caches; the measured ones come after it.
    if (!spinUntil([&] { return bench.grid() && laidOut(bench.grid()); }, 30s) ||
        !waitForPosters(bench.blobs()) || !bench.leaveFeed()) {
        state.SkipWithError("the first feed did not load, or kept its posters");
        return;
    }

    const double rssBefore = residentBytes(); // the scene built, no feed shown
    double sinceLoadedMs = 0, postersMs = 0, bytesAll = 0, countAll = 0, rssAll = 0;
    double bytesAfter = 0, countAfter = 0, rssAfter = 0;
    for (auto _ : state) {
        bench.openFeed();
        // The Loader builds the screen at once; the catalog's answer needs a turn of the loop.
        auto *model = bench.feedModel();
        if (!model || !model->loading()) {
            state.SkipWithError("the feed was not there, or not loading, right after its tab");
            break;
        }
        QElapsedTimer clock;
        qint64 answered = -1, loaded = -1;
        // The answer reaches the feed: its offers are replaced (the cards are made), then loading
        // ends.
        const auto onAnswer =
            QObject::connect(model->offers(), &QAbstractItemModel::modelAboutToBeReset,
                             [&] { answered = clock.nsecsElapsed(); });
        const auto onLoaded = QObject::connect(model, &vt::FeedViewModel::stateChanged, [&] {
            if (loaded < 0 && !model->loading())
                loaded = clock.nsecsElapsed();
        });
        clock.start();
        const bool done = spinUntil([&] { return loaded >= 0 && laidOut(bench.grid()); }, 30s);
        const qint64 laid = clock.nsecsElapsed();
        QObject::disconnect(onAnswer);
        QObject::disconnect(onLoaded);
        if (!done || answered < 0) {
            state.SkipWithError("the 200 cards were not laid out within 30 s");
            break;
        }
        state.SetIterationTime(double(laid - answered) / 1e9);
        sinceLoadedMs = double(laid - loaded) / 1e6;

        if (!waitForPosters(bench.blobs())) {
            state.SkipWithError("not every poster arrived");
            break;
        }
        postersMs = double(clock.nsecsElapsed() - answered) / 1e6;
        spinUntil([&] { return postersShown(bench.grid()); }, 10s);
        bytesAll = double(bench.blobs().bytesHeld());
        countAll = bench.blobs().count();
        rssAll = residentBytes();

        const bool released = bench.leaveFeed();
        bytesAfter = double(bench.blobs().bytesHeld());
        countAfter = bench.blobs().count();
        rssAfter = residentBytes();
        if (!released) {
            state.SkipWithError("the registry still held posters after the feed had gone");
            break;
        }
    }
    state.counters["since_loaded_ms"] = sinceLoadedMs;
    state.counters["posters_ms"] = postersMs;
    state.counters["blobs_all"] = countAll;
    state.counters["blob_bytes_all"] = bytesCounter(bytesAll);
    state.counters["rss_before"] = bytesCounter(rssBefore);
    state.counters["rss_all"] = bytesCounter(rssAll);
    state.counters["blobs_after"] = countAfter;
    state.counters["blob_bytes_after"] = bytesCounter(bytesAfter);
    state.counters["rss_after"] = bytesCounter(rssAfter);
}
BENCHMARK(feedOf200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    vt::limitHeapArenas(); // as the program does before its first thread
    // A scene needs a GUI application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
