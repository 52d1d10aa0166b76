#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vt {

// The two halves of the code the platform's Telegram bot gives a promoter: "<device id>:<refresh>".
struct PairingCode {
    std::string deviceId;
    std::string refreshToken;
};

inline constexpr std::string_view kInvalidPairingCodeMessage =
    "Неверный код — скопируйте его целиком из бота";

// Splits a pasted code at its first colon, ignoring white space around it. Throws InputError with
// kInvalidPairingCodeMessage when either half would be empty.
PairingCode parsePairingCode(std::string_view text);

// The "sub" claim of an access token (the promoter's user id), or nullopt for anything malformed.
// The signature is not checked: the subject only names the account to the interface.
std::optional<std::string> jwtSubject(std::string_view token);

} // namespace vt
