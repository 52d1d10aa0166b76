// Memory that must not grow: in the real scene against the stand-in platform (its eight offers
// with posters, its two clips), 100 rounds through the four tabs, the first 20 of them with a view
// of a clip as well. Prints the resident memory after the first round (media playback and every
// screen loaded once), after the 20th and after the 100th, and what the blob registry still holds
// once the promoter has left the screens that show posters and clips.
//
// The resident size of a run varies by a few MiB from run to run, mostly in what the first round
// leaves (the heap the threads other than the main one share); the series of every tenth round
// shows whether it grows.
//
// Under a display (scripts/test-session gives one) the window is shown and drawn with OpenGL as
// the program's is on an X11 desktop; without one, offscreen by the software renderer.

#include "allocatorsettings.h"
#include "apiclient.h"
#include "approot.h"
#include "blobregistry.h"
#include "emulatorprocess.h"
#include "pairing.h"
#include "scenebench.h"
#include "scenefixture.h"
#include "settle.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QRectF>

#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;
using vt::AppRoot;
using vt::bench::residentBytes;
using vt::bench::spinFor;
using vt::bench::spinUntil;
using Screen = AppRoot::Screen;

constexpr int kRounds = 100;
constexpr int kRoundsWithAClip = 20;

double mebibytes(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

class TabsBench
{
public:
    TabsBench()
        : m_scene(m_emulator.origin())
    {
        vt::bench::storeVoiceInMemory(m_scene);
    }

    // Opens the window and pairs, which opens the feed. Empty when all went well.
    std::string open()
    {
        if (!m_emulator.running())
            return "the stand-in platform did not start";
        if (!m_scene.open())
            return "the window did not appear";
        const auto code = vt::parsePairingCode(m_emulator.pairingCode());
        const auto &services = *m_scene.root->services();
        vt::test::settle(services.tokenStore().setPairing(code.deviceId, code.refreshToken));
        if (!vt::test::settle(services.apiClient().exchangeToken()).ok())
            return "pairing failed";
        // As the program does after each change of screen.
        QObject::connect(m_scene.root, &AppRoot::screenChanged, m_scene.root,
                         [this] { m_heapTrim.screenChanged(); });
        m_scene.root->paired();
        return shown("screen-feed") ? std::string() : "the feed did not open";
    }

    // One round: each tab until its screen has loaded what it shows, and on request a clip
    // opened from My clips and left again.
    bool round(bool withAClip)
    {
        return show(Screen::Feed, "screen-feed", "offer-camp-zdorovo-08") &&
               show(Screen::Creatives, "screen-creatives", "clip-job-seed-1") &&
               (!withAClip || viewClip()) &&
               show(Screen::Balance, "screen-balance", "payout-po-1001") &&
               show(Screen::Settings, "screen-settings", "voiceLine");
    }

    // A clip opened from My clips, shown until its first picture is on screen, and left again
    // for the list. Waiting for the picture, not for a fixed time, makes every view take the whole
    // road of playback (decoder, video textures and their shaders) even on a busy machine, so
    // that the first round measures all of it once.
    bool viewClip()
    {
        m_scene.root->openClip(QStringLiteral("job-seed-1"));
        if (!shown("screen-viewer") || !spinUntil([this] { return pictureShown(); }, 10s))
            return false;
        spinFor(300ms); // drawn a few times
        return show(Screen::Creatives, "screen-creatives", "clip-job-seed-1");
    }

    // To Settings, which shows no poster or clip, and stays there past the heap's trim; true
    // once the registry is empty.
    bool settle()
    {
        m_scene.root->selectTab(Screen::Settings);
        const bool empty = spinUntil([this] { return m_scene.blobs.count() == 0; }, 5s);
        spinFor(vt::IdleHeapTrim::kDelay + 200ms);
        return empty;
    }

    int blobCount() const { return m_scene.blobs.count(); }

private:
    // The video output has a picture: the frame's size is known once the first one arrived.
    bool pictureShown() const
    {
        const QQuickItem *video = m_scene.item(QStringLiteral("video"));
        return video && !video->property("sourceRect").toRectF().isEmpty();
    }
    bool shown(const char *screen)
    {
        return spinUntil([&] { return m_scene.item(QString::fromLatin1(screen)) != nullptr; }, 10s);
    }
    bool show(Screen tab, const char *screen, const char *loaded)
    {
        m_scene.root->selectTab(tab);
        return shown(screen) &&
               spinUntil([&] { return m_scene.item(QString::fromLatin1(loaded)) != nullptr; }, 10s);
    }

    vt::test::EmulatorProcess m_emulator;
    vt::test::SceneFixture m_scene;
    vt::IdleHeapTrim m_heapTrim;
};

int fail(const char *what)
{
    std::fprintf(stderr, "bench_tabs: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    vt::limitHeapArenas(); // as the program does before its first thread
    // Under a display, through the X11 platform as on a promoter's desktop. Not the offscreen
    // platform with OpenGL: Qt Multimedia finds no GL display there to share with GStreamer
    // ("Could not create GstGLDisplay", from the second view on), so GStreamer plays the views
    // after the first in a way it never does on a desktop.
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_QUICK_BACKEND", "rhi");
        qputenv("QSG_RHI_BACKEND", "opengl");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    TabsBench bench;
    if (const auto failure = bench.open(); !failure.empty())
        return fail(failure.c_str());
    // As the program does once its first frame is shown.
    vt::returnFreedMemoryToSystem();

    if (!bench.round(true) || !bench.settle())
        return fail("the first round did not load, or kept media");
    const double afterFirst = residentBytes();
    const double anonymousAfterFirst = residentBytes("RssAnon");
    double afterClips = 0;
    double anonymousAfterClips = 0;
    std::string series; // every tenth round, as it ends: growth shows as a trend, noise as none
    for (int i = 1; i < kRounds; ++i) {
        if (!bench.round(i < kRoundsWithAClip))
            return fail("a round did not load");
        if ((i + 1) % 10 == 0)
            series += ' ' + std::to_string(static_cast<int>(mebibytes(residentBytes()) + 0.5));
        if (i == kRoundsWithAClip - 1) {
            if (!bench.settle())
                return fail("the registry kept media after the clip views");
            afterClips = residentBytes();
            anonymousAfterClips = residentBytes("RssAnon");
        }
    }
    const bool emptied = bench.settle();
    const double afterRounds = residentBytes();
    const double anonymousAfterRounds = residentBytes("RssAnon");

    const auto growth = [&](double bytes) { return 100.0 * (bytes - afterFirst) / afterFirst; };
    std::printf("renderer: %s\n", qEnvironmentVariableIsSet("DISPLAY") ? "OpenGL" : "software");
    std::printf("resident after round 1 (a clip viewed): %8.1f MiB\n", mebibytes(afterFirst));
    std::printf("resident after round %d (%d clips viewed): %8.1f MiB (%+.1f %%)\n",
                kRoundsWithAClip, kRoundsWithAClip, mebibytes(afterClips), growth(afterClips));
    std::printf("resident after round %d:                 %8.1f MiB (%+.1f %%)\n", kRounds,
                mebibytes(afterRounds), growth(afterRounds));
    std::printf("resident after rounds 10, 20 ... 100 (MiB):%s\n", series.c_str());
    // Of the growth, the process's own memory, as opposed to pages of files and shared memory
    // (libraries' code coming in as it first runs, window buffers).
    std::printf(
        "of which heap, stacks and buffers:      %+8.1f MiB after round %d, %+.1f MiB after "
        "round %d\n",
        mebibytes(anonymousAfterClips - anonymousAfterFirst), kRoundsWithAClip,
        mebibytes(anonymousAfterRounds - anonymousAfterFirst), kRounds);
    std::printf("blob registry once left:                 %8d entries\n", bench.blobCount());
    return emptied ? 0 : 1;
}
