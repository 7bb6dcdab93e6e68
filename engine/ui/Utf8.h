#pragma once

#include <string>
#include <string_view>

namespace engine::utf8 {

// Decodes UTF-8 into code points. Malformed sequences (stray continuation bytes, overlong
// forms, surrogates, values past U+10FFFF, truncated tails) are dropped; `malformed` (when
// given) is set when anything was dropped, so callers at the edge can log it.
std::u32string Decode(std::string_view text, bool* malformed = nullptr);
std::string Encode(std::u32string_view text);
void Append(std::string& out, char32_t codePoint);

}  // namespace engine::utf8
