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

enum class Direction { Neutral, LeftToRight, RightToLeft };

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string Decode(std::string_view text);
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view text);

Script ScriptOf(char32_t cp);
// The ISO 15924 tag HarfBuzz shapes with ("Latn", "Arab", "Deva", ...).
const char* ScriptTag(Script script);
Direction DirectionOf(char32_t cp);
bool IsSpace(char32_t cp);
// Marks that attach to the character before them (never start a line).
bool IsCombining(char32_t cp);
// Ideographs and kana: a line may break before and after each of them.
bool BreaksAnywhere(char32_t cp);
// Zero-width joiners, variation selectors and the like: no glyph of their own.
bool IsFormatCharacter(char32_t cp);

}  // namespace engine::unicode
