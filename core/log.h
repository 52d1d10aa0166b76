#pragma once

#include "json.h"

#include <string_view>

namespace vt {

// The one diagnostic logger of the client: "[vt-desktop] <message>", optionally followed by a data
// record written as compact JSON with every sensitive value replaced by "[redacted]". Lines go to
// Qt's logging at the matching level; nothing is written to a file.
class Log
{
public:
    static void info(std::string_view message);
    static void info(std::string_view message, const Json &data);
    static void warn(std::string_view message);
    static void warn(std::string_view message, const Json &data);
    static void error(std::string_view message);
    static void error(std::string_view message, const Json &data);

    // The line as written, without the level.
    static std::string line(std::string_view message);
    static std::string line(std::string_view message, const Json &data);
};

inline constexpr int kRedactionDepthLimit = 6;
inline constexpr std::string_view kRedactedMarker = "[redacted]";

// True when a map key names a secret (tokens, passwords, voice data, payment details, chat ids…).
bool isSensitiveKey(std::string_view key);

// A copy of value with sensitive map values replaced by the marker, and everything nested deeper
// than the depth limit replaced whole.
Json redactForLog(const Json &value, int depth = 0);

} // namespace vt
