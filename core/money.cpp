/*
 * Checks, converts and formats money strings as digits, without floating point, so no amount is
 * rounded or overflows. splitMoney holds the one grammar; parseMoneyCents joins its parts into a
 * count of cents, on which isPositiveMoney and formatMoney both build.
 */
#include "money.h"

#include "error.h"
#include "text.h"

#include <QUuid>

#include <algorithm>

namespace vt {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Refusing empty text is what makes ".5" and "5." invalid in splitMoney.
bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// The parts of a money string "^-?\d+(\.\d{1,2})?$".
struct MoneyParts {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

// The parts are views into the caller's text and may be filled even when the result is false, so
// read them only after true and while that text lives.
bool splitMoney(std::string_view text, MoneyParts &parts)
{
    text = trimWhitespace(text);
    parts.negative = text.starts_with('-');
    if (parts.negative)
        text.remove_prefix(1);
    const auto dot = text.find('.');
    parts.whole = text.substr(0, dot);
    parts.fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (!allDigits(parts.whole))
        return false;
    if (dot == std::string_view::npos)
        return true;
    return allDigits(parts.fraction) && parts.fraction.size() <= 2;
}

std::string withoutLeadingZeros(std::string digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

std::string groupThousands(std::string_view digits)
{
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: "1234567" breaks before
        // the 2 (six left) and the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

bool isMoneyString(std::string_view text)
{
    MoneyParts parts;
    return splitMoney(text, parts);
}

Cents parseMoneyCents(std::string_view text)
{
    MoneyParts parts;
    if (!splitMoney(text, parts))
        throw InputError("invalid money string");
    std::string fraction(parts.fraction);
    // Pads the fraction to two digits: "1234.5" gives "50" and so "123450" cents, "7" gives "00"
    // and "700".
    fraction.resize(2, '0');
    Cents cents;
    cents.digits = withoutLeadingZeros(std::string(parts.whole) + fraction);
    // Zero carries no sign, so "-0.00" compares equal to "0".
    cents.negative = parts.negative && cents.digits != "0";
    return cents;
}

bool isPositiveMoney(std::string_view text)
{
    return parseMoneyCents(text).isPositive();
}

std::string formatMoney(std::string_view text, std::string_view currency)
{
    const Cents cents = parseMoneyCents(text);
    // At least one digit of whole units before the two of cents.
    std::string magnitude(cents.digits.size() < 3 ? 3 - cents.digits.size() : 0, '0');
    // Cents "5" become "005" here and come out as "0,05".
    magnitude += cents.digits;
    const std::string_view all(magnitude);
    std::string result;
    if (cents.negative)
        result += '-';
    result += groupThousands(all.substr(0, all.size() - 2));
    result += ',';
    result += all.substr(all.size() - 2);
    if (!currency.empty()) {
        result += ' ';
        result += currency;
    }
    return result;
}

// Each call draws a new key, so a repeated attempt has to reuse the key of the first one.
std::string newIdempotencyKey(std::string_view prefix)
{
    // QUuid::createUuid draws version 4 UUIDs from the system's cryptographic random source.
    const QByteArray uuid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toLower();
    return std::string(prefix) + ':' + uuid.toStdString();
}

} // namespace vt
