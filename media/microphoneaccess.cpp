#include "microphoneaccess.h"

namespace vt {

// Linux has no per-application microphone permission: the sound server serves every program of
// the session.
QCoro::Task<bool> requestMicrophoneAccess()
{
    co_return true;
}

} // namespace vt
