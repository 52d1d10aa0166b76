#include "allocatorsettings.h"

#include <cstdlib> // names the C library (__GLIBC__)

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vt {

void limitHeapArenas()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

void returnFreedMemoryToSystem()
{
#ifdef __GLIBC__
    // Video playback allocates and frees decoded frames of about a megabyte each. glibc maps
    // blocks that large straight from the system, but every such block freed raises its threshold
    // for doing so, up to 32 MiB; from then on frames come from the heap, whose freed space stays
    // with the process, scattered between smaller blocks. Each clip viewed left the program
    // larger (+45 % after 20 views in bench_tabs). A fixed threshold keeps large blocks mapped,
    // and a low trim threshold returns the heap's free top.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    // And what the start left free goes back now.
    returnFreeHeapPages();
#endif
}

void returnFreeHeapPages()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace vt
