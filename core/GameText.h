#pragma once

#include <string>
#include <string_view>

struct GameFont;

// The game's access to the localisation package: term translations in the current language
// and the Hindi text fixes.
namespace GameText {

// The translation of a term in the current language. The text layer lays out right-to-left
// text itself, so the right-to-left correction (`rtlFix`) leaves the text as it is.
std::string Translate(std::string_view term, bool rtlFix);
const std::string& CurrentLanguageCode();
bool IsRightToLeft();
bool IsHindi();
// In Hindi drawn with a legacy-encoded font, the first ":" becomes "%" (the legacy font draws
// ":" as another letter); otherwise the text is unchanged. `drawnWith` is the font the text is
// drawn with; null means the current language's font (what a label without a font of its own
// uses). Our Hindi font is a Unicode font, so normally nothing changes.
std::string FixHindiColon(std::string text, const GameFont* drawnWith = nullptr);
// The same for the first "/", which becomes "@".
std::string FixHindiSlash(std::string text, const GameFont* drawnWith = nullptr);
// The legacy glyph form of the text when the current language is Hindi and the font that will
// draw it is legacy-encoded; otherwise the text itself.
std::string ToLegacyHindiIfNeeded(std::string text, bool fontIsLegacy);

}  // namespace GameText
