#pragma once

namespace vt {

// Makes the C library hand freed memory back to the system instead of keeping it for reuse. Call
// first thing in main(), before any thread starts. Does nothing outside glibc.
void returnFreedMemoryToSystem();

} // namespace vt
