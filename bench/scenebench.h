#pragma once

// Helpers of the benchmarks that drive the real scene outside exec(): running the event loop
// until a moment (and, through processmemory.h, the process's resident memory).

#include "processmemory.h"
#include "scenefixture.h"
#include "settle.h"
#include "voicestore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>

namespace vt::bench {

// Runs the event loop until done() holds or the time is up; answers done(). Wakes at least every
// millisecond, so a moment is seen within about a millisecond of its event.
template<class Done> bool spinUntil(Done done, std::chrono::milliseconds cap)
{
    const QDeadlineTimer deadline(cap);
    QTimer tick;
    tick.start(1);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Outside exec() the loop runs no deferred deletion by itself; the scene relies on them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void spinFor(std::chrono::milliseconds span)
{
    spinUntil([] { return false; }, span);
}

// Gives the scene a voice store in memory that already holds a sample, so pairing opens the feed.
inline void storeVoiceInMemory(vt::test::SceneFixture &scene)
{
    scene.context.services.makeVoiceStore = [](vt::NativeBridge *) {
        auto store = std::make_unique<vt::VoiceStore>(nullptr, nullptr);
        vt::test::settle(store->saveEncrypted({"voice", "audio/ogg", 35}));
        return store;
    };
}

} // namespace vt::bench
