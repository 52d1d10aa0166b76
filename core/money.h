#pragma once

// Money travels as decimal strings ("1234.5"), is handled as exact integer cents of any size and is
// shown the Russian way: "1 234,50 ₽".

#include <string>
#include <string_view>

namespace vt {

// An exact signed amount of cents, however many digits it has.
struct Cents {
    bool negative = false;
    std::string digits = "0"; // decimal magnitude, no leading zeros

    bool isPositive() const { return !negative && digits != "0"; }
    std::string toString() const { return (negative ? "-" : "") + digits; }
    bool operator==(const Cents &) const = default;
};

bool isMoneyString(std::string_view text);

// Throws InputError("invalid money string") when the trimmed text is no money string.
Cents parseMoneyCents(std::string_view text);
bool isPositiveMoney(std::string_view text);
std::string formatMoney(std::string_view text, std::string_view currency = {});

// "<prefix>:<random UUID v4>", the key that makes repeated payout attempts one payout.
std::string newIdempotencyKey(std::string_view prefix);

} // namespace vt
