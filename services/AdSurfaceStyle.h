#pragma once

#include <string>

#include "core/GameText.h"
#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "uikit/UiKit.h"

// The look of the drawn adverts: plain greys and white apart from the game's violet world, so
// an advert never passes for part of the game, and a yellow "Ad" badge on every one of them.
namespace AdSurfaceStyle {

inline constexpr engine::Color kPaper{255, 255, 255, 255};
inline constexpr engine::Color kCover{236, 237, 240, 255};
inline constexpr engine::Color kLine{200, 203, 210, 255};
inline constexpr engine::Color kInk{32, 33, 36, 255};
inline constexpr engine::Color kInkSoft{95, 99, 104, 255};
inline constexpr engine::Color kAction{26, 115, 232, 255};
inline constexpr engine::Color kBadge{251, 188, 4, 255};
inline constexpr engine::Color kScrim{18, 19, 22, 255};
inline constexpr engine::Color kArtA{64, 160, 120, 255};
inline constexpr engine::Color kArtB{250, 210, 90, 255};

// A rounded face (radius 0: square), optionally outlined.
inline engine::UiImage* Face(engine::GameObject& object, engine::Color color, float radius,
                             engine::Color outline = engine::Color{0, 0, 0, 0}) {
  auto* image = object.AddComponent<engine::UiImage>();
  image->shape = radius > 0 ? engine::ImageShape::Rounded : engine::ImageShape::Rectangle;
  image->cornerRadius = radius;
  image->SetColor(color);
  if (outline.a > 0) {
    image->outlineWidth = 3;
    image->outlineColor = outline;
  }
  return image;
}

// The yellow "Ad" badge that marks every advert.
inline engine::GameObject* AdBadge(engine::GameObject& parent, engine::RectF r) {
  engine::GameObject* badge = UiKit::Node(parent, "AdBadge");
  UiKit::Rect(*badge).SetTopLeft(r.x, r.y, r.w, r.h);
  Face(*badge, kBadge, 8);
  engine::Text* text = UiKit::Label(*badge, "Text", {0, 0, r.w, r.h}, r.h * 0.62f, kInk,
                                    {.style = engine::kStyleBold, .shrinkTo = 0.5f, .wrap = false});
  UiKit::Rect(text->gameObject()).SetStretch();
  text->SetText(GameText::Translate("Text_desc_ad_badge", true));
  return badge;
}

}  // namespace AdSurfaceStyle
