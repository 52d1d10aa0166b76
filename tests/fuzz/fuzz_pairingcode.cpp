// libFuzzer target for the pasted pairing code. A code is either refused with the one message for
// the promoter or split into two non-empty halves that rebuild the trimmed text at its first
// colon; trimming well-formed text leaves it well formed and with no white space at either end.

#include "error.h"
#include "pairing.h"
#include "text.h"
#include "utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vt;

namespace {

bool startsOrEndsWithSpace(std::string_view text)
{
    // The ASCII part of the trimmed set is enough to catch a trim that stops early.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    return !text.empty() && (space(text.front()) || space(text.back()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::string_view trimmed = trimWhitespace(text);
    if (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size())
        std::abort();
    if (fuzz::isWellFormedUtf8(text) &&
        (!fuzz::isWellFormedUtf8(trimmed) || startsOrEndsWithSpace(trimmed)))
        std::abort();

    PairingCode code;
    try {
        code = parsePairingCode(text);
    } catch (const InputError &error) {
        if (error.message() != kInvalidPairingCodeMessage)
            std::abort();
        return 0;
    }
    if (code.deviceId.empty() || code.refreshToken.empty() ||
        code.deviceId.find(':') != std::string::npos)
        std::abort();
    if (code.deviceId + ':' + code.refreshToken != trimmed)
        std::abort();
    // Pasting the halves back together gives the same code.
    const PairingCode again = parsePairingCode(trimmed);
    if (again.deviceId != code.deviceId || again.refreshToken != code.refreshToken)
        std::abort();
    return 0;
}
