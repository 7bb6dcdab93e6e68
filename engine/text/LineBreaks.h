#pragma once

#include <string_view>
#include <vector>

namespace engine::linebreak {

enum class Break { None, Allowed, Mandatory };

// Where a line may end in one paragraph: element i tells whether a line may end after
// character i. Unicode line breaking rules (spaces, hyphens, punctuation, ideographs and kana
// with their no-start and no-end characters), with words of Thai found by a Thai dictionary
// since Thai writes none of its word breaks. The last character always ends a line. `language`
// is the text's language code ("ja", "zh-Hans", ...) where the rules depend on it.
std::vector<Break> Opportunities(std::u32string_view text, std::string_view language);

// Where a word too long for its line may be cut: after character i when the next character
// starts a new cluster (not a combining mark, not a consonant joined by a virama, not after a
// joiner).
bool IsClusterBoundary(std::u32string_view text, size_t i);

}  // namespace engine::linebreak
