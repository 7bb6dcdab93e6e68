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

inline engine::GameObject* Node(engine::GameObject& parent, const std::string& name) {
  engine::GameObject* object = parent.engine().CreateObject(name, &parent);
  object->AddComponent<engine::RectTransform>();
  return object;
}

inline engine::RectTransform& Rect(engine::GameObject& object) {
  return *object.GetComponent<engine::RectTransform>();
}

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

inline engine::Text* Label(engine::GameObject& parent, const std::string& name, engine::RectF r,
                           float size, engine::Color color, int style = engine::kStyleNormal,
                           engine::TextAlign align = engine::TextAlign::MiddleCenter) {
  engine::GameObject* object = Node(parent, name);
  Rect(*object).SetTopLeft(r.x, r.y, r.w, r.h);
  auto* text = object->AddComponent<engine::Text>();
  text->fontSize = size;
  text->maxSize = size;
  text->minSize = size * 0.5f;
  text->bestFit = true;
  text->wrap = false;
  text->style = style;
  text->alignment = align;
  text->SetColor(color);
  return text;
}

// The yellow "Ad" badge that marks every advert.
inline engine::GameObject* AdBadge(engine::GameObject& parent, engine::RectF r) {
  engine::GameObject* badge = Node(parent, "AdBadge");
  Rect(*badge).SetTopLeft(r.x, r.y, r.w, r.h);
  Face(*badge, kBadge, 8);
  engine::Text* text =
      Label(*badge, "Text", {0, 0, r.w, r.h}, r.h * 0.62f, kInk, engine::kStyleBold);
  Rect(text->gameObject()).SetStretch();
  text->SetText(GameText::Translate("Text_desc_ad_badge", true));
  return badge;
}

}  // namespace AdSurfaceStyle
