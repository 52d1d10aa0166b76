#pragma once

// Helpers of the benchmarks that drive the real scene outside exec(): running the event loop
// until a moment, and the process's resident memory.

#include "scenefixture.h"
#include "settle.h"
#include "voicestore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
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

// The process's resident set in bytes: all of it ("VmRSS"), or one part of it: its own memory
// ("RssAnon": heap, stacks, buffers), files' pages ("RssFile": libraries' code and data) or shared
// memory ("RssShmem").
inline double residentBytes(QByteArrayView field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:    123456 kB"
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.mid(field.size() + 1).simplified().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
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
