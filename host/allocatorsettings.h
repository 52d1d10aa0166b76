#pragma once

#include <QTimer>

#include <chrono>

namespace vt {

// Caps the C library's heaps (arenas) at two, the main one and one the other threads share, so
// that the media framework's threads do not each keep one of their own. Call it before the first
// thread: arenas once made are kept, and glibc fixes its limit the first time a thread needs a new
// arena while more than eight exist (on 64-bit), which the start's threads reach; a cap set after
// that is ignored. Does nothing outside glibc.
void limitHeapArenas();

// Makes the C library hand freed memory back to the system instead of keeping it for reuse. The
// program calls it once its first frame is shown; the start is quicker with the defaults. Does
// nothing outside glibc.
void returnFreedMemoryToSystem();

// Hands back the free pages inside the heap too, not only its free top. A few milliseconds for
// the program's heap. Does nothing outside glibc.
void returnFreeHeapPages();

// Returns the heap's free pages once the interface has stayed on a screen for a moment. What the
// screen left behind (a clip's decoded frames, a list's pictures and text) is freed between blocks
// still in use, which the trim threshold cannot give back: about 10 MiB after 100 rounds through
// the tabs with 20 clip views (bench_tabs).
class IdleHeapTrim
{
public:
    static constexpr std::chrono::milliseconds kDelay{1000}; // the video's teardown is done by then

    IdleHeapTrim()
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kDelay);
        QObject::connect(&m_timer, &QTimer::timeout, &returnFreeHeapPages);
    }
    // The screen changed: trim once it has been still for kDelay.
    void screenChanged() { m_timer.start(); }

private:
    QTimer m_timer;
};

} // namespace vt
