// libFuzzer target for money strings. The input is "<text>\n<currency>" (the currency optional).
// The checks and the parser agree on what is money; what is parsed comes back from its plain
// decimal form and from its display form (groups of three digits, a comma before the cents, the
// currency after a space) as the same cents.

#include "error.h"
#include "money.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vt;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "1234.05" for 123405 cents: the plainest money string of an amount.
std::string plain(const Cents &cents)
{
    std::string digits = cents.digits;
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return (cents.negative ? "-" : "") + digits.substr(0, digits.size() - 2) + '.' +
           digits.substr(digits.size() - 2);
}

// Reads the display form back into a money string, checking its shape on the way.
std::string unformat(std::string shown, std::string_view currency)
{
    if (!currency.empty()) {
        const std::string suffix = ' ' + std::string(currency);
        if (!shown.ends_with(suffix))
            std::abort();
        shown.resize(shown.size() - suffix.size());
    }
    const bool negative = shown.starts_with('-');
    const std::string_view number = std::string_view(shown).substr(negative ? 1 : 0);
    const auto comma = number.find(',');
    if (comma == std::string_view::npos || number.size() - comma != 3)
        std::abort();
    const std::string_view whole = number.substr(0, comma);
    if (whole.empty() || whole.size() % 4 == 0)
        std::abort();
    std::string digits;
    // Groups of three from the right, the first of one to three digits, one space between.
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const std::size_t fromRight = whole.size() - i;
        if (fromRight % 4 == 0) {
            if (whole[i] != ' ')
                std::abort();
        } else if (!isDigit(whole[i])) {
            std::abort();
        } else {
            digits += whole[i];
        }
    }
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
        std::abort();
    return (negative ? "-" : "") + digits + '.' + std::string(number.substr(comma + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const auto newline = input.find('\n');
    const std::string_view text = input.substr(0, newline);
    const std::string_view currency =
        newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

    Cents cents;
    try {
        cents = parseMoneyCents(text);
    } catch (const InputError &error) {
        if (isMoneyString(text) || error.message() != "invalid money string")
            std::abort();
        try {
            formatMoney(text, currency);
        } catch (const InputError &) {
            return 0;
        }
        std::abort();
    }
    if (!isMoneyString(text) || cents.digits.empty() ||
        !std::all_of(cents.digits.begin(), cents.digits.end(), isDigit) ||
        (cents.digits.size() > 1 && cents.digits.front() == '0') ||
        (cents.negative && cents.digits == "0"))
        std::abort();
    if (isPositiveMoney(text) != cents.isPositive())
        std::abort();
    if (parseMoneyCents(plain(cents)) != cents)
        std::abort();
    if (parseMoneyCents(unformat(formatMoney(text, currency), currency)) != cents)
        std::abort();
    return 0;
}
