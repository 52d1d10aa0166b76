/*
 * Reads the text one sequence at a time: the lead byte sets the length and the range allowed for
 * the second byte, and the bytes after that need only be continuation bytes. Empty text is well
 * formed.
 */
#pragma once

// Strict UTF-8 well-formedness (no overlong forms, surrogates or code points past U+10FFFF), for
// the properties of the fuzz targets.

#include <cstddef>
#include <string_view>

namespace vt::fuzz {

inline bool isWellFormedUtf8(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The narrowed second byte bounds the code point: E0 A0 80 is U+0800, the first that
            // needs three bytes, and ED 9F BF is U+D7FF, the last before the surrogates.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap. A sequence cut off by the end
        // is refused before its absent bytes are read.
        if (text.size() - i < length)
            return false;
        if (byte(i + 1) < low || byte(i + 1) > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace vt::fuzz
