#include "match_screens/SceneLayout.h"

#include "engine/core/Engine.h"
#include "match_screens/CountdownEffect.h"

namespace SceneLayout {

using engine::GameObject;

GameObject* Node(GameObject* parent, const std::string& name) {
  GameObject* object = parent->engine().CreateObject(name, parent);
  object->AddComponent<engine::RectTransform>();
  return object;
}

engine::RectTransform& Rect(GameObject* object) {
  return *object->GetComponent<engine::RectTransform>();
}

engine::UiImage* Shape(GameObject* object, engine::ImageShape shape, engine::Color color,
                       float radius) {
  auto* image = object->AddComponent<engine::UiImage>();
  image->shape = shape;
  image->cornerRadius = radius;
  image->SetColor(color);
  image->raycastTarget = false;
  return image;
}

engine::Text* Label(GameObject* parent, const std::string& name, engine::RectF r, float size,
                    engine::Color color, engine::TextAlign align, int style) {
  GameObject* object = Node(parent, name);
  Rect(object).SetTopLeft(r.x, r.y, r.w, r.h);
  auto* text = object->AddComponent<engine::Text>();
  text->fontSize = size;
  text->maxSize = size;
  text->minSize = size * 0.4f;
  text->bestFit = true;
  text->wrap = false;
  text->style = style;
  text->alignment = align;
  text->SetColor(color);
  return text;
}

void CountdownStarter::Start() {
  if (CountdownEffect* c = countdown.get()) c->StartCountdown();
}

}  // namespace SceneLayout
