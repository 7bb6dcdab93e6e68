#pragma once

#include <any>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class SkeletonGraphic;
namespace engine {
class GameObject;
}

// The countdown drawn by the skeletal view: it plays "countdown" once when it first runs, with
// the three countdown sounds one second apart, then hides its dimming panel and sends the ready
// signal OnCountdownCompleted to the master client. OnPause only freezes the animation; the
// sounds and the signal keep their rhythm.
class SkeletonCountdown : public engine::Component {
 public:
  engine::Ref<SkeletonGraphic> skeletonGraphic;
  engine::Ref<engine::GameObject> backgroundPanel;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void HandlePause(const std::any& payload);

 private:
  engine::Routine PlaySounds();
};
