#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/backend/BackendService.h"
#include "hosted/cloud/CloudService.h"
#include "hosted/service/HostedJsonService.h"
#include "services/HostedServices.h"
#include "tests/hosted/InProcessServices.h"
#include "tests/hosted/TempDir.h"

namespace cloudtest {

// The hosted cloud and back-end services in process, and devices that run the game on them.
// One device runs at a time (an engine of its own over its own data folder); starting a device
// again is the next start of the game on that device. Time is manual: frames move the engine's
// clock, `AdvanceUtc` moves the services' calendar (months) and the device's together.
class CloudWorld : public testing::Test {
 protected:
  // 2024-03-10 12:00:00 UTC.
  static constexpr std::int64_t kStartUtcMs = 1'710'072'000'000;
  static constexpr const char* kTitleId = "ARENA-TITLE";
  static constexpr double kFrame = 0.1;

  CloudWorld() : services_(kStartUtcMs) {
    engine::Log::SetEnabled(true);
    std::ofstream(dir_.Path() / "remote_config.json")
        << R"({"default": {"ONLINE_MEET_BOT_TIME": 7.5, "FIXED_REGION": "eu",
                           "ONLINE_IS_BOT_FIRST": "true"}})";
    hosted::CloudServiceConfig cloud;
    cloud.databasePath = dir_.File("cloud.db");
    cloud.storageFolder = dir_.Path() / "storage";
    cloud.remoteConfigFile = dir_.Path() / "remote_config.json";
    cloudService_ = std::make_shared<hosted::CloudService>(cloud, services_.utc);
    services_.Add(hosted::ServiceIds::Cloud, cloudService_);
    hosted::BackendServiceConfig backend;
    backend.databasePath = dir_.File("backend.db");
    backend.titleId = kTitleId;
    backendService_ = std::make_shared<hosted::BackendService>(backend, services_.utc);
    services_.Add(hosted::ServiceIds::Backend, backendService_);
  }

  ~CloudWorld() override { Stop(); }

  // Starts the game's engine on the device's data folder (stopping the running one).
  engine::Engine& Start(const std::string& device) {
    Stop();
    engine::EngineOptions options;
    options.dataDir = dir_.Path() / "devices" / device;
    std::filesystem::create_directories(options.dataDir);
    options.seed = 99;
    options.headless = true;
    clock_ = std::make_shared<engine::ManualClock>(
        engine::Clock::TimePoint(std::chrono::milliseconds(services_.utc->NowMs())));
    options.clock = clock_;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    PlayerData::ResetProcessFields();
    HostedServicesSettings settings;
    settings.openLink = [this](std::uint16_t id) { return services_.Connect(id); };
    settings.backendTitleId = kTitleId;
    // Not an http address: every probe fails at once, so connectivity rests on reachability.
    settings.probeUrl = "none://probe";
    HostedServices::Configure(settings);
    return *engine_;
  }

  void Stop() { engine_.reset(); }

  engine::Engine& Engine() { return *engine_; }
  void Frames(int count, double dt = kFrame) {
    for (int i = 0; i < count; ++i) engine_->Step(dt);
  }
  // Frames until `done` holds (at most `limit` frames); whether it held.
  template <typename Pred>
  bool FramesUntil(Pred done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine_->Step(kFrame);
    }
    return done();
  }
  void AdvanceUtc(std::int64_t ms) {
    services_.utc->AdvanceMs(ms);
    if (clock_) clock_->AdvanceUtc(static_cast<double>(ms) / 1000.0);
  }

  TempDir dir_;
  hosted::InProcessServices services_;
  std::shared_ptr<hosted::CloudService> cloudService_;
  std::shared_ptr<hosted::BackendService> backendService_;
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace cloudtest
