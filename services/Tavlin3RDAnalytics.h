#pragma once

#include "engine/core/Component.h"

namespace engine {
class Engine;
}

// Hook for a further analytics service; it forwards nothing. A later instance destroys the
// earlier component, after which the held reference reads as empty.
class Tavlin3RDAnalytics : public engine::Component {
 public:
  // The held instance only.
  static Tavlin3RDAnalytics* GetInstance(engine::Engine& engine);
  static Tavlin3RDAnalytics* GetInstance();

  void Awake() override;
  void LogAdsEvent(int /*index*/) {}
};
