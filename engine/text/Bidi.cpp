/*
 * Turns a paragraph into embedding levels with FriBidi, and turns run levels into drawing order.
 * ParagraphLevels takes its direction from BaseLevel, so a caller asking BaseLevel with the same
 * arguments gets the level to hand to ResetTrailingWhitespace. That reset has to come before a
 * line is cut into runs for VisualOrder, since it can change the levels the runs are made from. No
 * state is kept between calls.
 */
#include "engine/text/Bidi.h"

#include <fribidi.h>

#include <algorithm>

#include "engine/text/Unicode.h"

namespace engine::bidi {
namespace {

constexpr char32_t kLeftToRightIsolate = 0x2066;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

}  // namespace

uint8_t BaseLevel(std::u32string_view text, bool rightToLeft) {
  return rightToLeft && !unicode::IsArithmeticOnly(text) ? 1 : 0;
}

std::vector<uint8_t> ParagraphLevels(std::u32string_view text, bool rightToLeft) {
  const uint8_t base = BaseLevel(text, rightToLeft);
  if (text.empty()) return {};
  // The text with each arithmetic span wrapped in an isolate, and where each character went.
  std::vector<FriBidiChar> chars;
  // Index in `chars` of each character of `text`, which drifts as isolates are inserted. With a
  // span from 2 to 5, the opening isolate lands at 2, text[2] at 3, the closing one at 6 and
  // text[5] at 7.
  std::vector<size_t> position(text.size());
  chars.reserve(text.size() + 8);
  // Only a right-to-left base adds isolates. The loop below follows the spans with a single
  // cursor, so they must be in text order and must not overlap.
  const auto spans = base == 1 ? unicode::MathSpans(text) : std::vector<unicode::Span>{};
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (next < spans.size() && spans[next].begin == i) chars.push_back(kLeftToRightIsolate);
    position[i] = chars.size();
    chars.push_back(static_cast<FriBidiChar>(text[i]));
    if (next < spans.size() && spans[next].end == i + 1) {
      chars.push_back(kPopDirectionalIsolate);
      ++next;
    }
  }
  const auto length = static_cast<FriBidiStrIndex>(chars.size());
  std::vector<FriBidiCharType> types(chars.size());
  std::vector<FriBidiBracketType> brackets(chars.size());
  std::vector<FriBidiLevel> levels(chars.size());
  fribidi_get_bidi_types(chars.data(), length, types.data());
  fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
  FriBidiParType direction = base == 1 ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  std::vector<uint8_t> out(text.size(), base);
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                          levels.data()) == 0) {
    return out;  // out of memory: everything at the paragraph level
  }
  // Reading through `position` drops the levels of the inserted isolates, leaving one level per
  // character of `text`.
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<uint8_t>(levels[position[i]]);
  return out;
}

void ResetTrailingWhitespace(std::u32string_view line, std::vector<uint8_t>& levels,
                             uint8_t baseLevel) {
  for (size_t i = std::min(line.size(), levels.size()); i-- > 0;) {
    const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(line[i]));
    // Tab is named by itself because its bidi type is segment separator, not white space.
    const bool white = type == FRIBIDI_TYPE_WS || FRIBIDI_IS_ISOLATE(type) ||
                       FRIBIDI_IS_EXPLICIT_OR_BN(type) || line[i] == '\t';
    if (!white) break;
    levels[i] = baseLevel;
  }
}

std::vector<size_t> VisualOrder(const std::vector<uint8_t>& runLevels) {
  std::vector<size_t> order(runLevels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (runLevels.empty()) return order;
  const uint8_t highest = *std::max_element(runLevels.begin(), runLevels.end());
  // Stays 255 when no level is odd, so the loop below does not run and the logical order stands.
  uint8_t lowestOdd = 255;
  for (uint8_t level : runLevels) {
    if (level % 2 == 1) lowestOdd = std::min(lowestOdd, level);
  }
  // From the highest level down to the lowest odd one, reverse every stretch of runs at that
  // level or above.
  for (int level = highest; level >= static_cast<int>(lowestOdd) && level >= 1; --level) {
    // Levels {1, 2, 2} start as order {0, 1, 2}: level 2 gives {0, 2, 1}, then level 1 reverses
    // all to {1, 2, 0}. The two left-to-right runs keep their order, left of the first run.
    size_t i = 0;
    while (i < order.size()) {
      if (runLevels[order[i]] < level) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < order.size() && runLevels[order[end]] >= level) ++end;
      std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(end));
      i = end;
    }
  }
  return order;
}

}  // namespace engine::bidi
