#pragma once

namespace vt {

// Keeps the process's memory out of core dumps and away from other processes of the same user:
// it holds the voice key and the decrypted sample, and credential tokens. On Linux the process
// becomes non-dumpable (which also refuses a debugger's attach) and its core size limit is zero;
// on macOS the limit is zero. A release build calls it first thing; debug and test builds keep
// their core dumps for the crashes they are for.
void forbidCoreDumps();

} // namespace vt
