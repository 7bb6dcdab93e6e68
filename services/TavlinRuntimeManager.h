#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

// Placed in the boot screen. When created, builds the persistent service object
// "TavlinComponnetMax8" once per run, carrying the service layer's components in their fixed
// order; when it first runs, waits for the cloud check and then runs the consent step.
class TavlinRuntimeManager : public engine::Component {
 public:
  static constexpr const char* kServiceObjectName = "TavlinComponnetMax8";

  void Awake() override;
  void Start() override;

 private:
  static void Configure(engine::GameObject& serviceObject);
  static void Initialize();
  static void checkATT();
};
