#pragma once

#include <QString>

#include <exception>

namespace vt {

// The text a screen shows for a failure: the message of the system's own errors, the description
// of anything else.
QString failureText(const std::exception &failure);

} // namespace vt
