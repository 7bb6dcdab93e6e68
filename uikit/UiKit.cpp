/*
 * Builds UI objects in layers: Node makes a child with a RectTransform, Label puts a Text on such
 * a child, and Shape adds an image to an object the caller already has. Each hands back what it
 * made, so callers can adjust it further.
 */
#include "uikit/UiKit.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace UiKit {

engine::GameObject* Node(engine::GameObject& parent, const std::string& name) {
  engine::GameObject* object = parent.engine().CreateObject(name, &parent);
  object->AddComponent<engine::RectTransform>();
  return object;
}

engine::GameObject* Node(engine::GameObject& parent, const std::string& name, engine::RectF r) {
  engine::GameObject* object = parent.engine().CreateObject(name, &parent);
  object->AddComponent<engine::RectTransform>()->SetTopLeft(r.x, r.y, r.w, r.h);
  return object;
}

// The object must already have a RectTransform, as those from Node do, because the lookup is
// dereferenced directly.
engine::RectTransform& Rect(engine::GameObject& object) {
  return *object.GetComponent<engine::RectTransform>();
}

engine::UiImage* Shape(engine::GameObject& object, engine::ImageShape shape, engine::Color color,
                       float radius, bool takesHits) {
  auto* image = object.AddComponent<engine::UiImage>();
  image->shape = shape;
  image->cornerRadius = radius;
  image->SetColor(color);
  image->raycastTarget = takesHits;
  return image;
}

engine::Text* Label(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                    float size, engine::Color color, TextLook look, std::string_view text) {
  auto* label = Node(parent, name, rect)->AddComponent<engine::Text>();
  // Empty text leaves the new component's own default in place.
  if (!text.empty()) label->text = std::string(text);
  label->fontSize = size;
  // Size 40 with shrinkTo 0.4 fits between 16 and 40; at 0 the fit settings keep their defaults.
  if (look.shrinkTo > 0) {
    label->bestFit = true;
    label->maxSize = size;
    label->minSize = size * look.shrinkTo;
  }
  label->wrap = look.wrap;
  label->style = look.style;
  label->alignment = look.align;
  label->SetColor(color);
  return label;
}

}  // namespace UiKit
