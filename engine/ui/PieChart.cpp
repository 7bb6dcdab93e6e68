/*
 * Keeps named values in the order they were added and draws them as parts of one disc. Setters go
 * through Find, which adds an unknown name, while Slices turns the values into shares of the total
 * that Draw passes to the renderer. Shares are recomputed on each call, so nothing needs
 * refreshing after a change.
 */
#include "engine/ui/PieChart.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr Color kPalette[] = {{76, 175, 80, 255},  {33, 150, 243, 255}, {255, 152, 0, 255},
                              {233, 30, 99, 255},  {156, 39, 176, 255}, {0, 188, 212, 255},
                              {255, 235, 59, 255}, {121, 85, 72, 255}};
// NaN and infinity also count as 0, so one such value cannot spoil the total.
float Positive(float v) {
  return std::isfinite(v) && v > 0 ? v : 0;
}
}  // namespace

// The returned reference holds only until the next category is added, since the vector may move
// its elements. Colours repeat once the palette is used up.
PieChart::Category& PieChart::Find(std::string_view name) {
  for (auto& c : categories_) {
    if (c.name == name) return c;
  }
  const Color color = kPalette[categories_.size() % std::size(kPalette)];
  categories_.push_back({std::string(name), 0, color});
  return categories_.back();
}

void PieChart::SetValue(std::string_view category, float value) {
  Find(category).value = value;
}
void PieChart::SetCategoryColor(std::string_view category, Color color) {
  Find(category).color = color;
}

float PieChart::Value(std::string_view category) const {
  for (const auto& c : categories_) {
    if (c.name == category) return c.value;
  }
  return 0;
}

float PieChart::Total() const {
  float total = 0;
  for (const auto& c : categories_) total += Positive(c.value);
  return total;
}

std::vector<PieChart::Slice> PieChart::Slices() const {
  std::vector<Slice> out;
  const float total = Total();
  float start = 0;
  for (const auto& c : categories_) {
    // Values 1 and 3 give fractions 0.25 and 0.75, with starts at 0 and 0.25.
    const float fraction = total > 0 ? Positive(c.value) / total : 0;
    out.push_back({c.name, c.value, c.color, start, fraction});
    start += fraction;
  }
  return out;
}

void PieChart::Draw(UiDrawContext& context, const RectF& rect) {
  Renderer& r = context.renderer;
  const float alpha = Alpha() * (tint().a / 255.0f);
  const float side = std::min(rect.w, rect.h);
  const RectF disc{rect.x + (rect.w - side) / 2, rect.y + (rect.h - side) / 2, side, side};
  if (Total() <= 0) {
    r.FillRadial(disc, {1, -90, true, innerRatio}, emptyColor.WithAlphaFactor(alpha));
    return;
  }
  for (const auto& s : Slices()) {
    if (s.fraction <= 0) continue;
    // A slice starting at 0.25 begins at angle 0, a quarter turn clockwise from the top.
    r.FillRadial(disc, {s.fraction, -90 + s.start * 360, true, innerRatio},
                 s.color.WithAlphaFactor(alpha));
  }
}

bool PieChart::HitTest(const RectF& rect, PointF p) const {
  const float side = std::min(rect.w, rect.h);
  const PointF c = rect.Center();
  // Only the outer radius counts, so the hole of a ring is hit as well, but the rectangle's
  // corners are not.
  return std::hypot(p.x - c.x, p.y - c.y) <= side / 2;
}

}  // namespace engine
