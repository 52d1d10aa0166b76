#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vt {

// Ends the process once everything of its own has been closed, without the libraries' exit-time
// teardown. Qt Multimedia 6.4's PulseAudio engine, a static of that library, disconnects from the
// sound server there without holding its main loop's lock; the loop's thread can then abort the
// process (a libpulse assertion) on its way out, after a run that went well. All that teardown
// would do besides is give memory back to a process that is ending. Under AddressSanitizer the
// leak check that the exit would have made is made first.
[[noreturn]] inline void exitWithoutTeardown(int status)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace vt
