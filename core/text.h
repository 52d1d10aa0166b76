#pragma once

#include <string>
#include <string_view>

namespace vt {

// Removes white space at both ends of UTF-8 text: U+0009–U+000D, U+0020, U+00A0, U+1680,
// U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF, the set pasted codes and typed
// amounts are cleaned of.
std::string_view trimWhitespace(std::string_view text);

} // namespace vt
