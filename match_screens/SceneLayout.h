#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class CountdownEffect;

// Shared by the match screens' scene builders.
namespace SceneLayout {

// Starts the screen's countdown when the screen first runs.
class CountdownStarter : public engine::Component {
 public:
  engine::Ref<CountdownEffect> countdown;
  void Start() override;
};

}  // namespace SceneLayout
