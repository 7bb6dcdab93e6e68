/*
 * Draws a label either as a glyph made of a disc and two strokes or as plain text. Draw takes the
 * sprite name out of the text, looks it up in a constant sheet and, on a match, paints the entry's
 * mark and colours. The lookup is repeated at each draw, so a changed text needs no other update.
 */
#include "uikit/GlyphLabel.h"

#include <algorithm>
#include <array>

#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextSystem.h"
#include "uikit/GamePalette.h"

namespace {

enum class Mark { Tick, Cross };

struct Glyph {
  std::string_view name;
  Mark mark;
  engine::Color disc;
  engine::Color ink;
};

// The glyph sheet of the true/false buttons.
constexpr std::array<Glyph, 8> kSheet = {{
    {"tf_xanh4", Mark::Tick, engine::colors::kWhite, GamePalette::kTrue},
    {"tf_xanh3", Mark::Cross, engine::colors::kWhite, GamePalette::kFalse},
    {"tf_xam2", Mark::Tick, {236, 236, 244, 255}, GamePalette::kLockedDeep},
    {"tf_xam1", Mark::Cross, {236, 236, 244, 255}, GamePalette::kLockedDeep},
    {"tf_xanh", Mark::Tick, engine::colors::kWhite, GamePalette::kTrueDeep},
    {"tf_xanh2", Mark::Cross, engine::colors::kWhite, GamePalette::kTrueDeep},
    {"tf_do", Mark::Tick, engine::colors::kWhite, GamePalette::kFalseDeep},
    {"tf_do2", Mark::Cross, engine::colors::kWhite, GamePalette::kFalseDeep},
}};

// Null for an unknown name, and for the empty one SpriteName returns when it finds no tag. The
// pointer is into the constant sheet, so it stays valid.
const Glyph* FindGlyph(std::string_view name) {
  auto it =
      std::find_if(kSheet.begin(), kSheet.end(), [name](const Glyph& g) { return g.name == name; });
  return it == kSheet.end() ? nullptr : &*it;
}

// Sizes follow the shorter side: a 200 by 100 box gives a disc of radius 50 and strokes 13 wide. y
// grows downwards, so the tick's low corner is at +19.
void DrawGlyph(engine::Renderer& r, const Glyph& glyph, const engine::RectF& rect, float alpha) {
  const float s = std::min(rect.w, rect.h);
  const engine::PointF c = rect.Center();
  r.FillCircle(c, s * 0.5f, glyph.disc.WithAlphaFactor(alpha));
  const engine::Color ink = glyph.ink.WithAlphaFactor(alpha);
  const float w = s * 0.13f;
  if (glyph.mark == Mark::Tick) {
    r.DrawLine({c.x - s * 0.24f, c.y + s * 0.02f}, {c.x - s * 0.07f, c.y + s * 0.19f}, w, ink);
    r.DrawLine({c.x - s * 0.07f, c.y + s * 0.19f}, {c.x + s * 0.25f, c.y - s * 0.17f}, w, ink);
  } else {
    r.DrawLine({c.x - s * 0.19f, c.y - s * 0.19f}, {c.x + s * 0.19f, c.y + s * 0.19f}, w, ink);
    r.DrawLine({c.x - s * 0.19f, c.y + s * 0.19f}, {c.x + s * 0.19f, c.y - s * 0.19f}, w, ink);
  }
}

}  // namespace

std::string GlyphLabel::SpriteName(std::string_view text) {
  constexpr std::string_view kOpen = "<sprite=\"";
  const size_t start = text.find(kOpen);
  if (start == std::string_view::npos) return {};
  const size_t from = start + kOpen.size();
  const size_t end = text.find('"', from);
  // A tag cut short before its closing quote or bracket counts as no tag, and Draw shows it as
  // plain text.
  if (end == std::string_view::npos || text.find('>', end) == std::string_view::npos) return {};
  return std::string(text.substr(from, end - from));
}

bool GlyphLabel::HasGlyph(std::string_view name) {
  return FindGlyph(name) != nullptr;
}

void GlyphLabel::Draw(engine::UiDrawContext& context, const engine::RectF& rect) {
  // Glyphs take only the opacity of the label's colour; their own colours come from the sheet.
  const float alpha = DrawColor().a / 255.0f;
  if (const Glyph* glyph = FindGlyph(SpriteName(text_))) {
    DrawGlyph(context.renderer, *glyph, rect, alpha);
    return;
  }
  // A complete tag with an unknown name draws nothing, so its markup never shows on screen.
  if (text_.empty() || !SpriteName(text_).empty()) return;
  engine::TextSettings settings;
  settings.color = DrawColor();
  settings.align = engine::TextAlign::MiddleCenter;
  settings.bestFit = true;
  // Caps the best fit by height: a box 50 high allows text up to 40.
  settings.maxSize = rect.h * 0.8f;
  context.Text().Draw(context.renderer, text_, settings, rect);
}
