#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Color.h"

namespace engine {

// Style flags of a text span (combine with |).
enum TextStyle : int { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4 };

// A piece of text with one style. Colour and size are unset where the text's own apply.
struct TextSpan {
  std::string text;
  int style = kStyleNormal;
  std::optional<Color> color;
  std::optional<float> size;       // absolute size in design pixels
  std::optional<float> sizeScale;  // relative size ("size=150%")

  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Splits rich text into spans. Tags: <b>, <i>, <u>, <color=#RRGGBB[AA]> or <color=name>
// (quotes allowed), <size=N> or <size=N%>, each closed by </b>, </i>, </u>, </color>, </size>.
// Tags nest; a closing tag ends the innermost open tag of its kind; an unknown or malformed tag
// and a closing tag with nothing open stay as literal text. With `markup` false the whole text
// is one literal span (for outside text such as nicknames).
std::vector<TextSpan> ParseRichText(std::string_view text, bool markup = true);

// The text without its tags (what ParseRichText's spans spell).
std::string StripRichText(std::string_view text);

}  // namespace engine
