#pragma once

#include <memory>

#include "services/AnalyticsManager.h"
#include "services/CloudInitOutcome.h"

namespace engine {
class Engine;
}

// The analytics component the game logs through. When it first runs it records the device's
// identifier and waits for the cloud check, then enables collection. A later instance replaces
// the earlier one (the earlier component is destroyed); queued events belong to the engine's
// analytics state, so the replacement loses none of them.
class TavlinAnalytics : public AnalyticsManager {
 public:
  static constexpr const char* kCreatedObjectName = "TavlinAnalyticsCreateAtGetInstance";

  // The held instance, else one found among the live objects, else a new persistent object
  // carrying a new one. Null only when there is no engine.
  static TavlinAnalytics* GetInstance(engine::Engine& engine);
  static TavlinAnalytics* GetInstance();  // the current engine's

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Initialize();

 private:
  std::shared_ptr<engine::ScopedConnection> subscription_ =
      std::make_shared<engine::ScopedConnection>();
};
