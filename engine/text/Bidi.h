#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::bidi {

// Resolved embedding levels of one paragraph by the Unicode Bidirectional Algorithm (rules P2
// to I2 and the first three parts of L1), one per character of `text`: even levels read left to
// right, odd ones right to left. The paragraph direction is given, not guessed from the text.
// Arithmetic ("12 x 4 = ?") is set apart as a left-to-right isolate first, so that in a
// right-to-left paragraph an expression keeps its order; a paragraph of nothing but arithmetic
// is a left-to-right paragraph in every language.
std::vector<uint8_t> ParagraphLevels(std::u32string_view text, bool rightToLeft);

// The paragraph level the levels above were resolved with (0 or 1).
uint8_t BaseLevel(std::u32string_view text, bool rightToLeft);

// The last part of rule L1 for one line: white space at the line's end takes the paragraph
// level, so it stays at the line's trailing edge.
void ResetTrailingWhitespace(std::u32string_view line, std::vector<uint8_t>& levels,
                             uint8_t baseLevel);

// Rule L2: the visual order of runs (left to right), given each run's level in logical order.
std::vector<size_t> VisualOrder(const std::vector<uint8_t>& runLevels);

}  // namespace engine::bidi
