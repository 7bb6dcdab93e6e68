#include "match_screens/TrophyGraphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"

namespace TrophyGraphic {

engine::GameObject* Build(engine::GameObject& parent, engine::RectF r, const std::string& name) {
  engine::GameObject* trophy = engine::ui::CreatePanel(parent, name, r);
  // Corners grow with the cup (the 120-wide cup of the result screen is the base).
  const float scale = std::max(r.w / 120.0f, 0.25f);
  const auto part = [&](const char* partName, engine::RectF p, engine::ImageShape shape) {
    engine::UiImage* image = engine::ui::CreateImage(
        *trophy, partName, {p.x * r.w, p.y * r.h, p.w * r.w, p.h * r.h}, GamePalette::kTime);
    image->shape = shape;
    image->cornerRadius = 10 * scale;
    image->raycastTarget = false;
    return image;
  };
  // The handles are rings: a radial fill with a hole (an outline alone would take the
  // transparent fill's opacity and vanish).
  for (const float x : {0.0f, 0.62f}) {
    engine::UiImage* handle = part("Handle", {x, 0.08f, 0.38f, 0.42f}, engine::ImageShape::Circle);
    handle->fillMethod = engine::FillMethod::Radial;
    handle->fillAmount = 0.999f;
    handle->fillInnerRatio = 0.72f;
  }
  part("Bowl", {0.18f, 0.0f, 0.64f, 0.58f}, engine::ImageShape::Rounded);
  part("Stem", {0.42f, 0.55f, 0.16f, 0.22f}, engine::ImageShape::Rectangle);
  part("Base", {0.22f, 0.76f, 0.56f, 0.2f}, engine::ImageShape::Rounded);
  return trophy;
}

}  // namespace TrophyGraphic
