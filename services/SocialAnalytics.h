#pragma once

#include "engine/core/Component.h"

namespace engine {
class Engine;
}

// Hook for a social analytics service; it forwards nothing. A second instance destroys its own
// object.
class SocialAnalytics : public engine::Component {
 public:
  // The held instance, else one found among the live objects; never creates one.
  static SocialAnalytics* GetInstance(engine::Engine& engine);
  static SocialAnalytics* GetInstance();

  void Awake() override;
  void LogAdsEvent(int /*index*/) {}
};
