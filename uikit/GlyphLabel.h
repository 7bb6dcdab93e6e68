#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

// The rich-text label that shows the true/false glyphs of the answer buttons. Its text is the
// rich-text form the buttons write, <sprite="NAME" index="0">, and it draws the named image of
// the match screens' glyph sheet: a tick for the true button and a cross for the false one, in
// the colours of the state the name stands for (waiting, locked, answered right or wrong).
// Text outside a sprite tag is drawn as plain text.
class GlyphLabel : public engine::Graphic {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // The sprite name of the first sprite tag in the text, empty when there is none.
  static std::string SpriteName(std::string_view text);
  // Whether the glyph sheet holds an image of that name.
  static bool HasGlyph(std::string_view name);

  void Draw(engine::UiDrawContext& context, const engine::RectF& rect) override;

 private:
  std::string text_;
};
