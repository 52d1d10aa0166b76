#include "startupstamps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vt {

void stampStartup(const char *moment)
{
    static const bool wanted = std::getenv("VITRELLA_STARTUP_STAMPS") != nullptr;
    if (!wanted)
        return;
    // steady_clock is CLOCK_MONOTONIC with libstdc++ and libc++ on Linux.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%s %lld\n", moment, static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
}

} // namespace vt
