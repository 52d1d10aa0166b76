/*
 * Lowers the soft and hard core size limits to zero, which an unprivileged process cannot undo.
 */
#include "coredumps.h"

#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace vt {

void forbidCoreDumps()
{
#if defined(__linux__)
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

} // namespace vt
