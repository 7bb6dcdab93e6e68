// The drawn pictures behind the share button: a violet field with soft bubbles and, for the
// picture shared as it is, four white tiles with the four operation signs.

#include <memory>

#include "core/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

constexpr engine::Color kTop{54, 46, 140, 255};
constexpr engine::Color kBottom{28, 24, 84, 255};
constexpr engine::Color kTrue{46, 196, 120, 255};
constexpr engine::Color kFalse{255, 92, 98, 255};
constexpr engine::Color kIdle{92, 108, 255, 255};
constexpr engine::Color kTime{255, 193, 69, 255};

void DrawField(engine::Renderer& r) {
  r.FillRect({0, 0, kWidth, kHeight}, engine::Paint::VerticalGradient(kTop, kBottom));
  struct Bubble {
    float x, y, radius;
    engine::Color color;
  };
  // Alpha values of 10 to 40 out of 255 keep the bubbles faint. One centre, at y -80 with radius
  // 300, lies outside the picture, so that bubble reaches in only as far as y 220.
  static constexpr Bubble kBubbles[] = {
      {150, 160, 210, {255, 255, 255, 18}}, {1780, 220, 260, {255, 255, 255, 14}},
      {1650, 930, 190, {255, 193, 69, 26}}, {260, 950, 150, {46, 196, 120, 26}},
      {960, -80, 300, {255, 255, 255, 10}}, {1180, 1060, 120, {255, 92, 98, 24}},
      {560, 120, 60, {255, 255, 255, 22}},  {1400, 140, 44, {255, 193, 69, 40}},
  };
  for (const Bubble& b : kBubbles) r.FillCircle({b.x, b.y}, b.radius, b.color);
}

// A white tile with an operation sign drawn in strokes: 0 +, 1 -, 2 x, 3 divide.
void DrawSignTile(engine::Renderer& r, float x, float y, int sign, engine::Color color) {
  constexpr float kSide = 300;
  // The shadow is drawn before the tile, which then covers all of it but a strip along two edges,
  // from the offset of 10 and 18.
  r.FillRoundedRect({x + 10, y + 18, kSide, kSide}, 60, engine::Color{0, 0, 0, 60});
  r.FillRoundedRect({x, y, kSide, kSide}, 60, engine::colors::kWhite);
  const engine::PointF c{x + kSide / 2, y + kSide / 2};
  constexpr float kArm = 84;
  constexpr float kStroke = 40;
  switch (sign) {
    case 0:
      r.DrawLine({c.x - kArm, c.y}, {c.x + kArm, c.y}, kStroke, color);
      r.DrawLine({c.x, c.y - kArm}, {c.x, c.y + kArm}, kStroke, color);
      break;
    case 1:
      r.DrawLine({c.x - kArm, c.y}, {c.x + kArm, c.y}, kStroke, color);
      break;
    case 2:
      // Offsets of 62 on both axes give a diagonal arm of about 88, close to the 84 of the
      // straight signs.
      r.DrawLine({c.x - 62, c.y - 62}, {c.x + 62, c.y + 62}, kStroke, color);
      r.DrawLine({c.x - 62, c.y + 62}, {c.x + 62, c.y - 62}, kStroke, color);
      break;
    // Sign 3 lands here. The dots sit 66 from the centre with radius 24, so they begin at 42,
    // while half the bar's stroke is 20: a gap of 22 remains.
    default:
      r.DrawLine({c.x - kArm, c.y}, {c.x + kArm, c.y}, kStroke, color);
      r.FillCircle({c.x, c.y - 66}, 24, color);
      r.FillCircle({c.x, c.y + 66}, 24, color);
      break;
  }
}

// A failure gives an empty image, not a null pointer, so a caller can dereference the result.
std::shared_ptr<const engine::Image> Draw(bool withSigns) {
  auto renderer = engine::Renderer::CreateOffscreen(kWidth, kHeight);
  if (!renderer) {
    engine::Log::Error("[PlayerData] The share picture cannot be drawn");
    return std::make_shared<const engine::Image>();
  }
  renderer->BeginFrame(kBottom);
  DrawField(*renderer);
  if (withSigns) {
    const engine::Color colors[] = {kTrue, kFalse, kIdle, kTime};
    for (int i = 0; i < 4; ++i) {
      // Tiles start at x 300, 650, 1000 and 1350, which leaves 50 between them. The alternating y
      // makes the row span 330 to 750, centred on 540, half the picture's height.
      const float x = 300 + static_cast<float>(i) * 350;
      const float y = i % 2 == 0 ? 330.0f : 450.0f;
      DrawSignTile(*renderer, x, y, i, colors[i]);
    }
  }
  renderer->EndFrame();
  std::optional<engine::Image> frame = renderer->ReadFrame();
  if (!frame) return std::make_shared<const engine::Image>();
  return std::make_shared<const engine::Image>(std::move(*frame));
}

}  // namespace

std::shared_ptr<const engine::Image> PlayerData::ShareImage() {
  // Drawn on the first call and kept, so later calls share the same image without another
  // offscreen renderer.
  static const std::shared_ptr<const engine::Image> picture = Draw(true);
  return picture;
}

std::shared_ptr<const engine::Image> PlayerData::ShareImageBg() {
  static const std::shared_ptr<const engine::Image> picture = Draw(false);
  return picture;
}
