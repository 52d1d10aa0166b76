/*
 * Reads version text into its parts, writes it back and orders two versions. parse cuts the text
 * from the right, build part first, then pre-release, and what is left must be the three numbers;
 * a broken rule along the way gives nullopt. The pieces are views into the caller's text until
 * identifiers copies them into the result. Comparison takes the numbers, the pre-release and the
 * build in that order, and the first difference decides.
 */
#include "semver.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace vt {

namespace {

bool isDigits(std::string_view s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifier(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    });
}

std::optional<std::uint64_t> number(std::string_view s)
{
    if (!isDigits(s) || (s.size() > 1 && s.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    // A number past 64 bits is refused, not wrapped: 18446744073709551615 is the last one
    // accepted.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    // Gives one part more than there are separators, empty ones included: "1..2" becomes "1", ""
    // and "2", so the callers' checks can refuse the gap.
    for (;;) {
        const auto at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        s.remove_prefix(at + 1);
    }
}

std::optional<std::vector<std::string>> identifiers(std::string_view s, bool preRelease)
{
    std::vector<std::string> out;
    for (const auto part : split(s, '.')) {
        if (!isIdentifier(part))
            return std::nullopt;
        if (preRelease && isDigits(part) && part.size() > 1 && part.front() == '0')
            return std::nullopt;
        out.emplace_back(part);
    }
    return out;
}

std::string_view withoutLeadingZeros(std::string_view digits)
{
    // For all zeros the search gives npos, on which substr would throw, so the size stands in:
    // "000" becomes empty, shorter than any other value.
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
}

// Digits-only identifiers by value (for build parts, equal values with more leading zeros last),
// below every other identifier, which compare as ASCII; a longer list wins when one is the
// other's beginning.
std::strong_ordering compareIdentifiers(const std::vector<std::string> &a,
                                        const std::vector<std::string> &b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const bool aNumeric = isDigits(a[i]);
        const bool bNumeric = isDigits(b[i]);
        if (aNumeric != bNumeric)
            return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
        if (aNumeric) {
            const auto aValue = withoutLeadingZeros(a[i]);
            const auto bValue = withoutLeadingZeros(b[i]);
            // Compared as text so that no length overflows: without leading zeros the longer one
            // is larger ("9" before "10"), and equal lengths compare digit by digit.
            if (const auto c = aValue.size() <=> bValue.size(); c != 0)
                return c;
            if (const auto c = aValue <=> bValue; c != 0)
                return c;
            // The values are equal here, so "1" comes before "01". parse lets such zeros through
            // in build parts only.
            if (const auto c = a[i].size() <=> b[i].size(); c != 0)
                return c;
        } else if (const auto c = a[i] <=> b[i]; c != 0) {
            return c;
        }
    }
    return a.size() <=> b.size();
}

} // namespace

std::optional<SemVer> SemVer::parse(std::string_view text)
{
    while (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);
    SemVer version;
    // The build is cut off first because it may hold a "-" itself: in "1.0.0+a-b" that dash would
    // otherwise be taken for the start of a pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        auto build = identifiers(text.substr(plus + 1), false);
        if (!build)
            return std::nullopt;
        version.build = std::move(*build);
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        auto pre = identifiers(text.substr(dash + 1), true);
        if (!pre)
            return std::nullopt;
        version.preRelease = std::move(*pre);
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    const auto major = number(core[0]);
    const auto minor = number(core[1]);
    const auto patch = number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::string SemVer::toString() const
{
    std::string out =
        std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
    // An empty list writes nothing, not even its lead character.
    const auto append = [&out](char lead, const std::vector<std::string> &parts) {
        for (std::size_t i = 0; i < parts.size(); ++i)
            out += (i == 0 ? lead : '.') + parts[i];
    };
    append('-', preRelease);
    append('+', build);
    return out;
}

std::strong_ordering operator<=>(const SemVer &a, const SemVer &b)
{
    if (const auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        c != 0)
        return c;
    // A release comes after every pre-release of it.
    if (a.preRelease.empty() != b.preRelease.empty())
        return a.preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    // compareIdentifiers puts an empty list first, the reverse of what a release needs, so that
    // case has to be settled before this call.
    if (const auto c = compareIdentifiers(a.preRelease, b.preRelease); c != 0)
        return c;
    // Here the empty list does come first: 1.0.0 is below 1.0.0+1, and == tells the two apart as
    // well.
    return compareIdentifiers(a.build, b.build);
}

} // namespace vt
