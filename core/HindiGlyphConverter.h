#pragma once

#include <string>
#include <string_view>

// Converts Devanagari text (UTF-8) to the glyph codes of the legacy 8-bit Hindi font encoding,
// whose fonts place their glyphs on Latin code points. Only text drawn with such a font needs
// it: a Unicode font draws the original text correctly. A pure, table-driven function: the
// short vowel sign "ि" moves before its consonant cluster, a leading "र्" (reph) moves behind its
// syllable, and the longest sequence of the table wins at each step.
namespace HindiGlyphConverter {

std::string ToLegacyGlyphs(std::string_view unicodeText);

}  // namespace HindiGlyphConverter
