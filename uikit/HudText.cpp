/*
 * Lets screens write to a label without knowing whether it is an engine text or a GlyphLabel. Each
 * call tests the actual type and picks the matching setter; the styled calls go through
 * TextExtension for engine text and fall back to Set for the rest.
 */
#include "uikit/HudText.h"

#include "core/GameConfig.h"
#include "core/TextExtension.h"
#include "engine/ui/Text.h"
#include "uikit/GlyphLabel.h"

namespace HudText {

// An empty reference or another kind of graphic is left alone without an error.
void Set(const engine::Ref<engine::Graphic>& label, const std::string& text) {
  if (auto* plain = dynamic_cast<engine::Text*>(label.get())) {
    plain->SetText(text);
  } else if (auto* glyphs = dynamic_cast<GlyphLabel*>(label.get())) {
    glyphs->SetText(text);
  }
}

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
  // A glyph label takes only the string; style, size, font and hindiFix are dropped.
  if (!plain) {
    Set(label, text);
    return;
  }
  TextExtension::SetText(plain, text, style, size, font, hindiFix);
}

void SetRichText(const engine::Ref<engine::Graphic>& label, const std::string& text,
                 const GameFont* font, int style, float size, bool hindiFix) {
  auto* plain = dynamic_cast<engine::Text*>(label.get());
  if (!plain) {
    Set(label, text);
    return;
  }
  TextExtension::SetRichText(plain, text, font, style, size, hindiFix);
}

}  // namespace HudText
