/*
 * Splits a pasted pairing code and reads the subject out of a JWT. The two report failure
 * differently: parsePairingCode throws, while jwtSubject returns nullopt from whichever step
 * fails. The token's middle part is turned from the URL alphabet into plain base64, decoded to
 * bytes and parsed as JSON.
 */
#include "pairing.h"

#include "error.h"
#include "json.h"
#include "text.h"

#include <array>

namespace vt {

PairingCode parsePairingCode(std::string_view text)
{
    text = trimWhitespace(text);
    const auto colon = text.find(':');
    PairingCode code;
    // Only the first colon splits, so "a:b:c" gives "a" and "b:c". A missing or leading colon
    // leaves both halves empty and ends in the same error as one empty half.
    if (colon != std::string_view::npos && colon > 0) {
        code.deviceId = std::string(text.substr(0, colon));
        code.refreshToken = std::string(text.substr(colon + 1));
    }
    if (code.deviceId.empty() || code.refreshToken.empty())
        throw InputError(std::string(kInvalidPairingCodeMessage));
    return code;
}

namespace {

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Forgiving base64: white space is ignored, padding is optional.
std::optional<std::string> decodeBase64(std::string_view text)
{
    std::string data;
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ')
            data += c;
    }
    // Padding is dropped only from a length that is a multiple of four; any other '=' stays and is
    // refused by base64Value.
    if (data.size() % 4 == 0) {
        for (int i = 0; i < 2 && !data.empty() && data.back() == '='; ++i)
            data.pop_back();
    }
    // A single character left over holds six bits, too few for a byte.
    if (data.size() % 4 == 1)
        return std::nullopt;
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : data) {
        const int value = base64Value(c);
        if (value < 0)
            return std::nullopt;
        // Old bits shifted out at the top have already been written. Bits left at the end are
        // dropped: "TQ" carries twelve, giving "M" and four unused.
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += char((buffer >> bits) & 0xFF);
        }
    }
    return bytes;
}

} // namespace

std::optional<std::string> jwtSubject(std::string_view token)
{
    const auto firstDot = token.find('.');
    if (firstDot == std::string_view::npos)
        return std::nullopt;
    // Without a second dot the length comes out huge and substr stops at the end, so "a.b" gives
    // "b".
    std::string payload(token.substr(firstDot + 1, token.find('.', firstDot + 1) - firstDot - 1));
    if (payload.empty())
        return std::nullopt;
    for (char &c : payload) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    const auto decoded = decodeBase64(payload);
    if (!decoded)
        return std::nullopt;
    // With exceptions off, bad JSON yields a discarded value, which is no object and so fails the
    // next check.
    const Json claims = Json::parse(*decoded, nullptr, false);
    if (!claims.is_object())
        return std::nullopt;
    const auto sub = claims.find("sub");
    if (sub == claims.end() || !sub->is_string())
        return std::nullopt;
    return sub->get<std::string>();
}

} // namespace vt
