/*
 * Wraps the localisation service for the game's texts and adds the Hindi fixes, which apply only
 * if the current language is Hindi and the drawing font is legacy-encoded.
 */
#include "core/GameText.h"

#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/HindiGlyphConverter.h"
#include "engine/locale/Localization.h"

namespace GameText {
namespace {
// Changes one byte in place, so the length stays the same: "1:2:3" with ':' to '%' gives "1%2:3".
std::string ReplaceFirst(std::string text, char from, char to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text[at] = to;
  return text;
}
}  // namespace

std::string Translate(std::string_view term, bool rtlFix) {
  engine::TranslateOptions options;
  options.fixRightToLeft = rtlFix;
  options.ignoreNumbers = true;
  return GameServices::Localization().Translate(term, options);
}

const std::string& CurrentLanguageCode() {
  return GameServices::Localization().CurrentLanguage();
}

bool IsRightToLeft() {
  return GameServices::Localization().IsCurrentRightToLeft();
}

bool IsHindi() {
  return CurrentLanguageCode() == "hi";
}

namespace {
bool DrawnWithLegacyFont(const GameFont* drawnWith) {
  return (drawnWith ? *drawnWith : GameConfig::DefaultFont()).legacyEncoded;
}
}  // namespace

std::string FixHindiColon(std::string text, const GameFont* drawnWith) {
  // The language is tested first, so other languages return without a font lookup.
  if (!IsHindi() || !DrawnWithLegacyFont(drawnWith)) return text;
  return ReplaceFirst(std::move(text), ':', '%');
}

std::string FixHindiSlash(std::string text, const GameFont* drawnWith) {
  if (!IsHindi() || !DrawnWithLegacyFont(drawnWith)) return text;
  return ReplaceFirst(std::move(text), '/', '@');
}

// Here the caller supplies the font's flag; unlike the two fixes above, there is no fallback to
// the current language's font.
std::string ToLegacyHindiIfNeeded(std::string text, bool fontIsLegacy) {
  if (!IsHindi() || !fontIsLegacy) return text;
  return HindiGlyphConverter::ToLegacyGlyphs(text);
}

}  // namespace GameText
