#pragma once

namespace vt {

// The moments of the start, for timing it from outside: with VITRELLA_STARTUP_STAMPS set, each is
// printed to standard output as "<MOMENT> <CLOCK_MONOTONIC nanoseconds>", the lines
// ../shared/startup-probe's launcher reads (MAIN, LOADED, FIRST_FRAME). Silent otherwise.
void stampStartup(const char *moment);

} // namespace vt
