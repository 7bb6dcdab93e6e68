/*
 * Creates the engine-wide service objects on first request and registers them with the engine, so
 * later calls for that engine find the same ones. Building the state also finds or creates the
 * analytics collector its session needs.
 */
#include "services/TavlinServiceState.h"

#include "engine/core/Engine.h"
#include "engine/storage/DataDirectory.h"
#include "hosted/analytics/AnalyticsCollector.h"
#include "hosted/analytics/CloudDependencyCheck.h"

namespace {

constexpr const char* kAnalyticsFile = "analytics.jsonl";

std::shared_ptr<hosted::AnalyticsCollector> CollectorOf(engine::Engine& engine) {
  if (auto collector = engine.ServicePtr<hosted::AnalyticsCollector>()) return collector;
  std::filesystem::path file;
  // Without a data directory, or when PathOf yields nothing, the collector is built with an empty
  // path.
  if (!engine.Options().dataDir.empty()) {
    engine::DataDirectory dir(engine.Options().dataDir);
    if (auto path = dir.PathOf(kAnalyticsFile)) file = *path;
  }
  auto collector = std::make_shared<hosted::AnalyticsCollector>(file);
  engine.SetService(collector);
  return collector;
}

}  // namespace

TavlinServiceState& TavlinServiceState::Of(engine::Engine& engine) {
  if (auto* state = engine.Service<TavlinServiceState>()) return *state;
  auto state = std::make_shared<TavlinServiceState>();
  state->analytics = std::make_shared<AnalyticsSession>(CollectorOf(engine));
  // The returned reference relies on this registration, since the local shared pointer ends with
  // the call.
  engine.SetService(state);
  return *state;
}

hosted::CloudDependencyCheck& TavlinServiceState::DependencyCheck(engine::Engine& engine) {
  if (auto* check = engine.Service<hosted::CloudDependencyCheck>()) return *check;
  auto check = std::make_shared<hosted::CloudDependencyCheck>();
  engine.SetService(check);
  return *check;
}
