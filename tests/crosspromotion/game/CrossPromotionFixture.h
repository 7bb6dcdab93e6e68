#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boot/GameBoot.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "crosspromotion/CrossPromotionState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/analytics/AnalyticsCollector.h"
#include "hosted/analytics/CloudDependencyCheck.h"
#include "hosted/cloud/CloudService.h"
#include "match/ModeAssets.h"
#include "services/HostedServices.h"
#include "tests/crosspromotion/ClipFiles.h"
#include "tests/hosted/InProcessServices.h"
#include "tests/hosted/TempDir.h"

namespace crosspromotiontest {

namespace fs = std::filesystem;

// The game on one device with the hosted cloud service in process. Starting the game again is
// the next start on the same device (same data folder); the cloud app's served values live in
// "remote_config.json", written by Serve. Time is manual and nothing sleeps.
class CrossPromotionTest : public testing::Test {
 protected:
  static constexpr std::int64_t kStartUtcMs = 1'710'072'000'000;
  static constexpr double kFrame = 1.0 / 30.0;

  CrossPromotionTest() : services_(kStartUtcMs) {
    engine::Log::SetEnabled(true);
    hosted::CloudServiceConfig cloud;
    cloud.databasePath = (dir_.Path() / "cloud.db").string();
    cloud.storageFolder = dir_.Path() / "storage";
    cloud.remoteConfigFile = dir_.Path() / "remote_config.json";
    services_.Add(hosted::ServiceIds::Cloud,
                  std::make_shared<hosted::CloudService>(cloud, services_.utc));
  }

  ~CrossPromotionTest() override { Stop(); }

  // The values the cloud app "Cross_Promotion" serves.
  void Serve(const std::string& crossPromotionJson) {
    std::ofstream(dir_.Path() / "remote_config.json")
        << R"({"Cross_Promotion": )" << crossPromotionJson << "}";
  }

  // Starts the game's engine on the device (stopping the running one), with the cloud app set
  // up unless the deployment says otherwise. `online` false: no hosted service answers.
  engine::Engine& Start(bool online = true) { return Start(Deployment(), online); }
  engine::Engine& Start(CrossPromotionDeployment deployment, bool online = true) {
    Stop();
    engine::EngineOptions options;
    options.dataDir = DataDir();
    fs::create_directories(options.dataDir);
    options.seed = 7;
    options.headless = true;
    options.clock = std::make_shared<engine::ManualClock>(
        engine::Clock::TimePoint(std::chrono::milliseconds(services_.utc->NowMs())));
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    PlayerData::ResetProcessFields();
    GameConfig::SCREEN_DPI = 0.0f;
    collector_ = std::make_shared<hosted::AnalyticsCollector>();
    engine_->SetService(collector_);
    check_ = std::make_shared<hosted::CloudDependencyCheck>(checkSettings);
    engine_->SetService(check_);
    HostedServicesSettings settings;
    settings.probeUrl = "none://probe";
    settings.openLink = [this, online](std::uint16_t id) -> std::shared_ptr<hosted::ServiceLink> {
      if (!online || id != hosted::ServiceIds::Cloud) return nullptr;
      return services_.Connect(id);
    };
    HostedServices::Configure(settings);
    CrossPromotionState::Configure(*engine_, std::move(deployment));
    return *engine_;
  }

  // The game's deployment in tests: the cloud app is set up, nothing is downloaded.
  static CrossPromotionDeployment Deployment() {
    CrossPromotionDeployment deployment;
    deployment.cloudApp = true;
    return deployment;
  }

  // Boots to the start menu (a band already chosen) and lets the cloud check finish.
  void Boot() {
    GameBoot::RegisterGame(*engine_);
    GameServices::Prefs();
    if (!PlayerData::CheckIfDifficultyExists()) PlayerData::SaveDifficulty(0);
    ASSERT_TRUE(engine_->Boot(GameBoot::kBootScene));
    Frames(3);
    check_->WaitIdle();
  }

  void Stop() {
    engine_.reset();
    ModeAssets::ClearCache();
  }

  engine::Engine& Engine() { return *engine_; }
  fs::path DataDir() const { return dir_.Path() / "device"; }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Step();
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  template <typename Pred>
  bool FramesUntil(Pred done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // One frame. Work on the game's threads (the wall's clips being read) is let finish first,
  // as in scripted runs, so that it takes less than a frame here whatever the machine's load.
  void Step() {
    engine_->WaitForThreadWork();
    engine_->Step(kFrame);
  }
  std::vector<std::string> Events() const { return collector_->EventNames(); }
  int CountEvent(const std::string& name) const {
    int n = 0;
    for (const auto& e : Events()) n += e == name ? 1 : 0;
    return n;
  }

  // A folder of built-in resources holding `listJson` as its list and the drawn animations of
  // the game's data (so tests choose their own built-in games).
  fs::path DefaultsWith(const std::string& listJson) {
    const fs::path folder = dir_.Path() / "defaults";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(GameServices::GameDataPath() /
                                                    "crosspromotion" / "DefaultMoreGames")) {
      if (entry.path().extension() != ".json" || entry.path().stem() != "moregames")
        fs::copy_file(entry.path(), folder / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    std::ofstream(folder / "moregames.json") << listJson;
    return folder;
  }

  hosted::DependencyCheckSettings checkSettings;
  engine::LogCapture log;

 private:
  TempDir dir_;
  hosted::InProcessServices services_;
  std::shared_ptr<hosted::AnalyticsCollector> collector_;
  std::shared_ptr<hosted::CloudDependencyCheck> check_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace crosspromotiontest
