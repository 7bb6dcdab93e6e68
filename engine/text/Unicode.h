#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::unicode {

// The writing systems the text layer tells apart (for shaping, fonts and line breaks).
enum class Script {
  Common,
  Latin,
  Cyrillic,
  Greek,
  Arabic,
  Hebrew,
  Devanagari,
  Thai,
  Han,
  Hangul,
  Kana
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string Decode(std::string_view text);
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view text);

Script ScriptOf(char32_t cp);
// The ISO 15924 tag HarfBuzz shapes with ("Latn", "Arab", "Deva", ...).
const char* ScriptTag(Script script);
bool IsSpace(char32_t cp);
// Marks that attach to the character before them (never start a line).
bool IsCombining(char32_t cp);
// Zero-width joiners, variation selectors, bidirectional controls and the like: no glyph of
// their own.
bool IsFormatCharacter(char32_t cp);
// The explicit bidirectional marks, embeddings, overrides and isolates (U+200E, U+200F,
// U+061C, U+202A..U+202E, U+2066..U+2069): they steer the ordering and are never drawn.
bool IsBidiControl(char32_t cp);
// 0-9 and their full-width forms: the digits arithmetic is written with.
bool IsEuropeanDigit(char32_t cp);

// Arithmetic inside a text: "12 x 4 = ?", "5 + 9 = 14", "= 46". A span is a stretch of digits,
// operators (+ - x × ÷ = < > and the like; the letter x only where no letter touches it), the
// unknown "?", decimal and thousands separators, brackets, "%" and the spaces between them,
// from its first operand to its last (so "29.0 / min" holds none), that holds a digit or "?"
// and an operator other than a lone "-" (so a range such as "1 - 10" stays ordinary text).
// Spans are [begin, end) indices into `text`.
struct Span {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};
std::vector<Span> MathSpans(std::u32string_view text);
// Whether the text is nothing but characters of arithmetic (digits, operators, "?",
// separators, brackets, spaces) with at least one that is not a space: a number, an operator
// or an expression on its own, which reads left to right in every language.
bool IsArithmeticOnly(std::u32string_view text);

}  // namespace engine::unicode
