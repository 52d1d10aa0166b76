#pragma once

namespace vt {

// Makes the C library hand freed memory back to the system instead of keeping it for reuse. The
// program calls it once its first frame is shown; the start is quicker with the defaults. Does
// nothing outside glibc.
void returnFreedMemoryToSystem();

} // namespace vt
