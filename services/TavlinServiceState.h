#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "services/AnalyticsSession.h"
#include "services/CloudInitOutcome.h"

namespace engine {
class Engine;
}
namespace hosted {
class CloudDependencyCheck;
}

class TavlinCheckInitCloud;
class TavlinAnalytics;
class Tavlin3RDAnalytics;
class SocialAnalytics;

// What the service layer keeps for the whole run, held by the engine so that every test's
// fresh engine starts from scratch: the build-once flag, the held instances, the outcome of the
// cloud check and the analytics state.
struct TavlinServiceState {
  bool mIsInitialized = false;  // the service object has been built
  bool checkStarted = false;    // the cloud check runs once per run
  engine::Ref<TavlinCheckInitCloud> checkInstance;
  engine::Ref<TavlinAnalytics> analyticsInstance;
  engine::Ref<Tavlin3RDAnalytics> thirdPartyInstance;
  engine::Ref<SocialAnalytics> socialInstance;
  std::shared_ptr<CloudInitOutcome> cloudInit = std::make_shared<CloudInitOutcome>();
  std::shared_ptr<AnalyticsSession> analytics;

  // The engine's state, made on first use. Analytics events go to the engine's
  // hosted::AnalyticsCollector service; when none is set, one is made that appends to
  // "analytics.jsonl" in the data folder (memory only without a data folder).
  static TavlinServiceState& Of(engine::Engine& engine);
  // The cloud platform's dependency check of the engine; a default one (dependencies
  // available) is made when none is set.
  static hosted::CloudDependencyCheck& DependencyCheck(engine::Engine& engine);
};
