#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "boot/GameBoot.h"
#include "cloud/NetworkCloud.h"
#include "core/CoreHooks.h"
#include "match/MatchAnalytics.h"
#include "match/MatchModeSeams.h"
#include "match/MatchSeams.h"
#include "menus/MenuPanels.h"
#include "menus/StartMenu.h"
#include "minigame2048/Minigame2048AdSeams.h"
#include "profile/ProfileHooks.h"
#include "services/RewardedAdSeams.h"
#include "tests/core/CoreFixture.h"

namespace {

class PerEngineHooksTest : public coretest::CoreTest {};

// Whether each call the game's boot installs is there on one engine.
std::vector<std::pair<std::string, bool>> Installed(engine::Engine& e) {
  const CoreHooks& core = CoreHooks::Of(e);
  const MatchSeams& match = MatchSeams::Of(e);
  const RewardedAdSeams& rewarded = RewardedAdSeams::Of(e);
  const Minigame2048AdSeams& minigame = Minigame2048AdSeams::Of(e);
  return {
      {"loadProfiles", bool(core.loadProfiles)},
      {"updateUserDocument", bool(core.updateUserDocument)},
      {"setCurrentMode", bool(core.setCurrentMode)},
      {"showPausePopup", bool(core.showPausePopup)},
      {"showInterstitial", bool(core.showInterstitial)},
      {"logEvent", bool(core.logEvent)},
      {"logEventInt", bool(core.logEventInt)},
      {"fullScreenAdShowing", bool(core.fullScreenAdShowing)},
      {"getBotInfo", bool(match.getBotInfo)},
      {"uploadElo", bool(match.uploadElo)},
      {"showOpponentDisconnectedPopup", bool(MatchModeSeams::Of(e).showOpponentDisconnectedPopup)},
      {"advertisingExists", bool(rewarded.advertisingExists)},
      {"showRewardedAd", bool(minigame.showRewardedAd)},
      {"displayNameChanged", bool(ProfileHooks::Of(e).displayNameChanged)},
      {"backendInit", bool(StartMenuHooks::Of(e).backendInit)},
      {"friendInit", bool(StartMenuHooks::Of(e).friendInit)},
      {"fillProfileParts", bool(MenuPanels::Hooks::Of(e).fillProfileParts)},
      {"initCloudMessage", bool(CloudHooks::Of(e).initCloudMessage)},
  };
}

// The boot installs every call on the engine it is given; an engine made after it (the next
// game, the next test) starts with none of them, and with none of what a test installed.
TEST_F(PerEngineHooksTest, TheBootsCallsLiveOnItsEngineAndANewEngineStartsWithout) {
  GameBoot::RegisterGame(Engine());
  std::vector<std::string> logged;
  CoreHooks::Of(Engine()).logEvent = [&](const std::string& name) { logged.push_back(name); };
  MatchAnalytics::SetSink([](std::string_view) {});
  for (const auto& [name, present] : Installed(Engine())) EXPECT_TRUE(present) << name;
  {
    engine::EngineOptions options;
    options.dataDir = DataDir();
    engine::Engine next(options);
    EXPECT_EQ(&CoreHooks::Current(), &CoreHooks::Of(next));
    for (const auto& [name, present] : Installed(next)) EXPECT_FALSE(present) << name;
    EXPECT_FALSE(MatchAnalytics::ServiceExists());  // the sink stayed with the first engine
  }
  // The first engine is the current one again, with everything it had.
  EXPECT_TRUE(MatchAnalytics::ServiceExists());
  if (const auto& log = CoreHooks::Current().logEvent) log("kept");
  EXPECT_EQ(logged, std::vector<std::string>{"kept"});
}

// Code that runs with no engine at all (a thread of its own) meets empty tables: its calls do
// nothing instead of stopping the process.
TEST(PerEngineHooks, WithoutAnEngineTheCallsAreEmptyAndHarmless) {
  bool adShowing = true;
  bool renameHook = true;
  std::thread([&] {
    adShowing = CoreHooks::Current().FullScreenAdShowing();
    renameHook = bool(ProfileHooks::Current().displayNameChanged);
  }).join();
  EXPECT_FALSE(adShowing);
  EXPECT_FALSE(renameHook);
}

}  // namespace
