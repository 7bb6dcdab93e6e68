#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/text/RichText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class CountdownEffect;

// Small building blocks shared by the match screens' scene builders.
namespace SceneLayout {

// A child object with a rect transform.
engine::GameObject* Node(engine::GameObject* parent, const std::string& name);
engine::RectTransform& Rect(engine::GameObject* object);
// A drawn shape that takes no hits.
engine::UiImage* Shape(engine::GameObject* object, engine::ImageShape shape, engine::Color color,
                       float radius = 0);
// A one-line label fitted into its rect (shrinks to 40% at most).
engine::Text* Label(engine::GameObject* parent, const std::string& name, engine::RectF r,
                    float size, engine::Color color,
                    engine::TextAlign align = engine::TextAlign::MiddleCenter,
                    int style = engine::kStyleBold);

// Starts the screen's countdown when the screen first runs.
class CountdownStarter : public engine::Component {
 public:
  engine::Ref<CountdownEffect> countdown;
  void Start() override;
};

}  // namespace SceneLayout
