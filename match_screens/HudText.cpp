#include "match_screens/HudText.h"

#include "match_screens/GlyphLabel.h"

namespace HudText {

void Set(const engine::Ref<engine::Graphic>& label, const std::string& text) {
  if (auto* glyphs = dynamic_cast<GlyphLabel*>(label.get())) glyphs->SetText(text);
}

std::string Get(const engine::Ref<engine::Graphic>& label) {
  if (auto* glyphs = dynamic_cast<GlyphLabel*>(label.get())) return glyphs->text();
  return {};
}

void SetColor(const engine::Ref<engine::Graphic>& label, engine::Color color) {
  if (engine::Graphic* graphic = label.get()) graphic->SetColor(color);
}

}  // namespace HudText
