#pragma once

#include <string>
#include <string_view>

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/text/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

// The builders every screen and popup makes its objects with, so that one look has one recipe.
namespace UiKit {

// A child object with a rect transform; with a rect, placed by its top-left corner.
engine::GameObject* Node(engine::GameObject& parent, const std::string& name);
engine::GameObject* Node(engine::GameObject& parent, const std::string& name, engine::RectF rect);
engine::RectTransform& Rect(engine::GameObject& object);

// A drawn shape on `object`; it lets the taps through unless `takesHits`.
engine::UiImage* Shape(engine::GameObject& object, engine::ImageShape shape, engine::Color color,
                       float radius = 0, bool takesHits = false);

// How a label sets its text.
struct TextLook {
  int style = engine::kStyleNormal;
  engine::TextAlign align = engine::TextAlign::MiddleCenter;
  // Best fit from the size down to size * shrinkTo; 0 keeps the size fixed.
  float shrinkTo = 0.5f;
  bool wrap = true;
};
// Popup cards: wrapped, shrinking to half.
inline constexpr TextLook kCardText{};
// Match screens: one bold line, shrinking to 40%.
inline constexpr TextLook kSceneText{engine::kStyleBold, engine::TextAlign::MiddleCenter, 0.4f,
                                     false};
// Menus: one line at a fixed size.
inline constexpr TextLook kMenuText{engine::kStyleNormal, engine::TextAlign::MiddleCenter, 0.0f,
                                    false};
// Advert surfaces: one line, shrinking to half.
inline constexpr TextLook kAdText{engine::kStyleNormal, engine::TextAlign::MiddleCenter, 0.5f,
                                  false};

// A label in `rect` of `parent`, `size` points, in `color`, set as `look` says.
engine::Text* Label(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                    float size, engine::Color color, TextLook look = {},
                    std::string_view text = {});

}  // namespace UiKit
