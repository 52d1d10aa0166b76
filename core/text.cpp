/*
 * Trims a fixed set of white space characters from both ends of UTF-8 text without copying it.
 * Each end is handled one byte sequence at a time: its length is measured, it is decoded, and the
 * view shrinks until a character outside the set turns up. The result points into the caller's
 * buffer, so it must not outlive it.
 */
#include "text.h"

namespace vt {
namespace {

bool isTrimmedWhitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Decodes the code point of a well-formed UTF-8 sequence; anything malformed reads as U+FFFD,
// which is never white space, so malformed text is left untouched.
char32_t decode(std::string_view sequence)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    switch (sequence.size()) {
    case 1:
        return byte(0) < 0x80 ? byte(0) : 0xFFFD;
    case 2:
        return (byte(0) & 0xE0) == 0xC0 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F) : 0xFFFD;
    case 3:
        return (byte(0) & 0xF0) == 0xE0
                   ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)
                   : 0xFFFD;
    // No character of the set needs four bytes, so longer sequences go undecoded: U+FFFD ends the
    // trimming just as well.
    default:
        return 0xFFFD;
    }
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t leadingSequenceLength(std::string_view text)
{
    std::size_t n = 1;
    while (n < text.size() && n < 4 && isContinuation(text[n]))
        ++n;
    return n;
}

std::size_t trailingSequenceLength(std::string_view text)
{
    std::size_t n = 1;
    // Counts back to the lead byte: for the bytes 61 C2 A0, A0 is a continuation and C2 is not, so
    // n is 2.
    while (n < text.size() && n < 4 && isContinuation(text[text.size() - n]))
        ++n;
    return n;
}

} // namespace

std::string_view trimWhitespace(std::string_view text)
{
    while (!text.empty()) {
        const auto n = leadingSequenceLength(text);
        if (!isTrimmedWhitespace(decode(text.substr(0, n))))
            break;
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const auto n = trailingSequenceLength(text);
        if (!isTrimmedWhitespace(decode(text.substr(text.size() - n))))
            break;
        text.remove_suffix(n);
    }
    return text;
}

} // namespace vt
