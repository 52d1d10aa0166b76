#pragma once

#include <QCoro/QCoroTask>

namespace vt {

// Whether the operating system lets this program use the microphone, asking the promoter first
// when that has not been decided yet. Where the system has no such gate (Linux) the answer is yes.
QCoro::Task<bool> requestMicrophoneAccess();

} // namespace vt
