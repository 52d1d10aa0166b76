#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// A semantic version (major.minor.patch, optional pre-release and build parts) with a total order:
// a pre-release comes before its release, and build parts order versions that are otherwise
// equal, a version without one first.
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> preRelease; // dot-separated identifiers
    std::vector<std::string> build;

    // Strict syntax: three numbers without leading zeros, identifiers of [0-9A-Za-z-], none empty,
    // numeric pre-release identifiers without leading zeros. Leading "v" characters are dropped.
    static std::optional<SemVer> parse(std::string_view text);

    std::string toString() const;

    friend std::strong_ordering operator<=>(const SemVer &a, const SemVer &b);
    friend bool operator==(const SemVer &a, const SemVer &b)
    {
        return (a <=> b) == std::strong_ordering::equal;
    }
};

} // namespace vt
