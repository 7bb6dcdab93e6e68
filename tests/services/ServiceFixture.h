#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/analytics/AnalyticsCollector.h"
#include "hosted/analytics/CloudDependencyCheck.h"
#include "services/TavlinAnalytics.h"
#include "services/TavlinCheckInitCloud.h"
#include "services/TavlinRuntimeManager.h"
#include "services/TavlinServiceState.h"
#include "tests/hosted/TempDir.h"

// A fresh engine over a fresh data folder with the platform stand-ins the service layer uses and
// a boot screen that holds the runtime manager.
class ServiceFixture : public testing::Test {
 protected:
  static constexpr const char* kBoot = "SceneBoot";
  static constexpr const char* kMenu = "SceneStartMenu";

  ServiceFixture() {
    engine.SetService(collector);
    engine.SetService(check);
    engine.Scenes().Register(kBoot, [](engine::Engine& e) {
      e.CreateObject("RuntimeManager")->AddComponent<TavlinRuntimeManager>();
    });
    engine.Scenes().Register(kMenu, [](engine::Engine& e) { e.CreateObject("Menu"); });
  }

  void Boot() { ASSERT_TRUE(engine.Boot(kBoot)); }

  // Lets the first runs happen and the cloud check finish on its worker thread.
  void RunCheck() {
    engine.Step(0.1);
    check->WaitIdle();
  }

  void StepSeconds(double seconds, double dt = 0.1) {
    for (double t = 0; t < seconds - 1e-9; t += dt) engine.Step(dt);
  }

  std::vector<std::string> Sent() const { return collector->EventNames(); }
  AnalyticsSession& Session() { return *TavlinServiceState::Of(engine).analytics; }

  static engine::EngineOptions OptionsIn(const TempDir& dir) {
    engine::EngineOptions options;
    options.dataDir = dir.Path();
    return options;
  }

  engine::LogCapture log;  // before the engine: it sees every line the engine writes
  TempDir dataFolder_;
  std::shared_ptr<hosted::AnalyticsCollector> collector =
      std::make_shared<hosted::AnalyticsCollector>();
  std::shared_ptr<hosted::CloudDependencyCheck> check =
      std::make_shared<hosted::CloudDependencyCheck>();
  engine::Engine engine{OptionsIn(dataFolder_)};
};
