#pragma once

#include <string>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"

// The one way texts reach labels: the current language's font, the Hindi glyph conversion when
// the font is legacy-encoded, and mirrored alignment for right-to-left languages. Labels are the
// engine's text widgets (any type with `text`, `font`, `style`, `fontSize` and `alignment`).
namespace TextExtension {

// Rich-text labels. A null font means the current language's rich-text font; with the normal
// style, or no size given (0), the label keeps its own size.
template <typename Label>
void SetRichText(Label* label, std::string text, const GameFont* font, int style, float size,
                 bool hindiFix) {
  if (!label) {
    engine::Log::Warning("Text is null");
    return;
  }
  const GameFont& chosen = font ? *font : GameConfig::GetCurrentRichFont();
  if (hindiFix) text = GameText::ToLegacyHindiIfNeeded(std::move(text), chosen.legacyEncoded);
  label->style = style;
  label->font = chosen.resource;
  label->text = std::move(text);
  // A styled text given no size keeps the label's own: a size of 0 draws nothing readable.
  if (style != engine::kStyleNormal && size > 0) label->fontSize = size;
}

template <typename Label>
void SetRichTextEnglish(Label* label, std::string text, int style) {
  SetRichText(label, std::move(text), &GameConfig::RichEnglishFont(), style, 0, false);
}

// Plain labels. In a right-to-left language left alignments become right ones; otherwise a
// middle-right label becomes middle-left. A null font means the current language's font.
template <typename Label>
void SetText(Label* label, std::string text, int style, float size, const GameFont* font,
             bool hindiFix) {
  if (!label) {
    engine::Log::Warning("Text is null");
    return;
  }
  const GameFont& chosen = font ? *font : GameConfig::DefaultFont();
  if (hindiFix && GameText::IsHindi() && chosen.legacyEncoded) {
    // The colon is fixed in the Unicode text, before the conversion maps it.
    text = GameText::ToLegacyHindiIfNeeded(GameText::FixHindiColon(std::move(text), &chosen), true);
  }
  using A = engine::TextAlign;
  if (GameText::IsRightToLeft()) {
    if (label->alignment == A::UpperLeft) label->alignment = A::UpperRight;
    if (label->alignment == A::MiddleLeft) label->alignment = A::MiddleRight;
    if (label->alignment == A::LowerLeft) label->alignment = A::LowerRight;
  } else if (label->alignment == A::MiddleRight) {
    label->alignment = A::MiddleLeft;
  }
  label->style = style;
  label->font = chosen.resource;
  label->text = std::move(text);
  if (style != engine::kStyleNormal && size > 0) label->fontSize = size;
}

inline bool IsHindi(const engine::Component* /*caller*/) {
  return GameText::IsHindi();
}
inline std::string FixHindiSlash(std::string text, const GameFont* drawnWith = nullptr) {
  return GameText::FixHindiSlash(std::move(text), drawnWith);
}
inline std::string FixHindiColon(std::string text, const GameFont* drawnWith = nullptr) {
  return GameText::FixHindiColon(std::move(text), drawnWith);
}

}  // namespace TextExtension
