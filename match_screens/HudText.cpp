/*
 * Lets callers set text and colour on a label without knowing whether it is an engine text or a
 * glyph label. The concrete type is found by a dynamic cast on each call, and a reference that is
 * empty or of another type makes the text setters do nothing. The styled setters run the game's
 * text rules on a copy of the label's fields and then write the copy back.
 */
#include "match_screens/HudText.h"

#include "core/GameConfig.h"
#include "core/TextExtension.h"
#include "engine/ui/Text.h"
#include "match_screens/GlyphLabel.h"

namespace {

// The label fields the game's text rules work on, copied from and back to an engine label.
struct LabelFields {
  std::string text;
  std::string font;
  int style = engine::kStyleNormal;
  float size = 0;
  engine::TextAlign alignment = engine::TextAlign::UpperLeft;

  // Starting from the label's present values means that a field the rules leave alone is written
  // back unchanged.
  explicit LabelFields(const engine::Text& label)
      : text(label.text),
        font(label.font),
        style(label.style),
        size(label.fontSize),
        alignment(label.alignment) {}
  void WriteTo(engine::Text& label) const {
    label.text = text;
    label.font = font;
    label.style = style;
    label.fontSize = size;
    label.alignment = alignment;
  }
};

}  // namespace

namespace HudText {

void Set(const engine::Ref<engine::Graphic>& label, const std::string& text) {
  if (auto* plain = dynamic_cast<engine::Text*>(label.get())) {
    plain->SetText(text);
  } else if (auto* glyphs = dynamic_cast<GlyphLabel*>(label.get())) {
    glyphs->SetText(text);
  }
}

// Gives an empty string when there is no label or it is of neither kind, so a caller can't tell
// that from a label with no text.
std::string Get(const engine::Ref<engine::Graphic>& label) {
  if (auto* plain = dynamic_cast<engine::Text*>(label.get())) return plain->text;
  if (auto* glyphs = dynamic_cast<GlyphLabel*>(label.get())) return glyphs->text();
  return {};
}

void SetColor(const engine::Ref<engine::Graphic>& label, engine::Color color) {
  if (engine::Graphic* graphic = label.get()) graphic->SetColor(color);
}

void SetText(const engine::Ref<engine::Graphic>& label, const std::string& text, int style,
             float size, const GameFont* font, bool hindiFix) {
  auto* plain = dynamic_cast<engine::Text*>(label.get());
  // Glyph labels take the text alone: style, size, font and hindiFix are dropped for them.
  if (!plain) {
    Set(label, text);
    return;
  }
  LabelFields fields(*plain);
  TextExtension::SetText(&fields, text, style, size, font, hindiFix);
  fields.WriteTo(*plain);
}

void SetRichText(const engine::Ref<engine::Graphic>& label, const std::string& text,
                 const GameFont* font, int style, float size, bool hindiFix) {
  auto* plain = dynamic_cast<engine::Text*>(label.get());
  if (!plain) {
    Set(label, text);
    return;
  }
  LabelFields fields(*plain);
  TextExtension::SetRichText(&fields, text, font, style, size, hindiFix);
  // Five fields are copied back; the label's other settings, such as its colour, are untouched.
  fields.WriteTo(*plain);
}

}  // namespace HudText
