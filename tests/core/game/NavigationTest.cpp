/*
 * Checks how the game moves between screens: the choice of a match screen, the direct loads, the
 * way home, and the components that open a scene or a link. The fixture registers the game without
 * booting it, so each test picks its own starting screen. Loads are requested first and seen after
 * Frame(), and the tests compare the active scene with the one recorded in PlayerData. Calls that
 * would leave the game are caught by replaced hooks or by the recording device services.
 */
#include <gtest/gtest.h>

#include "boot/GameBoot.h"
#include "core/CoreHooks.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "core/ScreenLinks.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "hosted/realtime/RealtimeClient.h"
#include "tests/core/CoreFixture.h"

namespace {

using M = ModeEnums::Type;
using Q = QuestionEnums::Type;
using S = SceneEnums::SceneID;

class NavigationTest : public coretest::CoreTest {
 protected:
  NavigationTest() { GameBoot::RegisterGame(Engine()); }
  const std::string& Active() { return Engine().Scenes().ActiveSceneName(); }
};

TEST_F(NavigationTest, MatchScreenOfEachModeAndQuestionType) {
  struct Row {
    M mode;
    Q type;
    S scene;
  };
  // Minigame2048 has a screen of its own in Training and falls back to the start menu in the other
  // two modes. The value 9 stands outside both enums and checks the same fallback for an unknown
  // type and an unknown mode.
  const Row rows[] = {
      {M::TwoPlayer, Q::Boolean, S::SceneTwoPlayerTrueFalse},
      {M::TwoPlayer, Q::Chronometer, S::SceneTwoPlayerMultipleChoice},
      {M::TwoPlayer, Q::Minigame2048, S::SceneStartMenu},
      {M::Online, Q::Boolean, S::SceneOnlineTrueFalse},
      {M::Online, Q::Chronometer, S::SceneOnlineMultipleChoice},
      {M::Online, Q::Minigame2048, S::SceneStartMenu},
      {M::Training, Q::Boolean, S::SceneTrainingTrueFalse},
      {M::Training, Q::Chronometer, S::SceneTrainingMultipleChoice},
      {M::Training, Q::Minigame2048, S::SceneTrainingMinigame2048},
      {M::Training, static_cast<Q>(9), S::SceneStartMenu},
      {static_cast<M>(9), Q::Boolean, S::SceneStartMenu},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SceneExtension::GetSceneID(row.mode, row.type), row.scene)
        << static_cast<int>(row.mode) << "/" << static_cast<int>(row.type);
  }
}

TEST_F(NavigationTest, LoadLevelRecordsTheSceneAndRefusesIdsWithoutOne) {
  engine::LogCapture log;
  SceneExtension::LoadLevel(nullptr, S::SceneStatistic, engine::LoadSceneMode::Single);
  Frame();
  EXPECT_EQ(Active(), "SceneStatistic");
  EXPECT_EQ(PlayerData::CurrentScene, S::SceneStatistic);
  EXPECT_TRUE(log.Contains("[SceneExtension] LoadScene..... SceneStatistic"));

  // None of these ids has a scene. Both load calls must leave the active scene and the recorded
  // one as the earlier load set them, so SceneStatistic is expected after every round.
  for (int id : {13, 19, -3}) {
    SceneExtension::LoadLevel(nullptr, static_cast<S>(id), engine::LoadSceneMode::Single);
    SceneExtension::LoadLevelSynced(static_cast<S>(id));
    Frame();
    EXPECT_EQ(Active(), "SceneStatistic") << id;
    EXPECT_EQ(PlayerData::CurrentScene, S::SceneStatistic) << id;
  }
}

TEST_F(NavigationTest, SyncedLoadIsALocalLoadOfflineAndGoToInGameSetsTheMode) {
  std::vector<std::pair<M, Q>> modes;
  // Set after RegisterGame, which installs its own setCurrentMode; the recorder takes its place on
  // this engine.
  CoreHooks::Of(Engine()).setCurrentMode = [&](M mode, Q type) { modes.emplace_back(mode, type); };
  SceneExtension::GoToInGameScene(M::Training, Q::Chronometer);
  Frame();
  // The scene's name ends in "Choices" while its enum value ends in "Choice", so the name cannot
  // be derived from the enum's spelling.
  EXPECT_EQ(Active(), "SceneTrainingMultipleChoices");
  EXPECT_EQ(PlayerData::CurrentScene, S::SceneTrainingMultipleChoice);
  EXPECT_EQ(modes, (std::vector<std::pair<M, Q>>{{M::Training, Q::Chronometer}}));
}

TEST_F(NavigationTest, BackToHomeDisconnectsOnlyAConnectedClient) {
  auto& client = GameServices::Realtime();
  SceneExtension::LoadLevel(nullptr, S::SceneFriend, engine::LoadSceneMode::Single);
  Frame();
  ASSERT_FALSE(client.IsConnected());
  UIControllerExtension::BackToHome(nullptr);
  Frame();
  EXPECT_EQ(Active(), "SceneStartMenu");

  ASSERT_TRUE(client.ConnectUsingSettings());  // offline: connects at once
  client.Service();
  ASSERT_TRUE(client.IsConnected());
  // No frame runs between this call and the next check, so the disconnect has to happen inside
  // BackToHome, ahead of the scene load.
  UIControllerExtension::BackToHome(nullptr);
  EXPECT_FALSE(client.IsConnected());
}

TEST_F(NavigationTest, GoToSceneLoadsOtherScenesOnlyAndAsksForTheAdEitherWay) {
  std::vector<std::string> ads;
  CoreHooks::Of(Engine()).showInterstitial = [&](const std::string& placement) {
    ads.push_back(placement);
  };
  SceneExtension::LoadLevel(nullptr, S::SceneFriend, engine::LoadSceneMode::Single);
  Frame();
  auto* go = Engine().CreateObject("Go")->AddComponent<GoToScene>();
  go->scene = "SceneFriend";
  go->isLoadAd = true;
  // Taken after SceneFriend has loaded. Reloading the same scene would leave its name unchanged,
  // so the load count is what shows that LoadScene did nothing; the ad is still requested.
  const uint64_t loads = Engine().Scenes().loadCount();
  go->LoadScene();
  Frame();
  EXPECT_EQ(Engine().Scenes().loadCount(), loads);
  EXPECT_EQ(ads, (std::vector<std::string>{"default"}));

  // This second component leaves isLoadAd at its default, and the list of ads stays at the one
  // entry from the first.
  go = Engine().CreateObject("Go")->AddComponent<GoToScene>();
  go->scene = "SceneLeaderboard";
  go->LoadScene();
  Frame();
  EXPECT_EQ(Active(), "SceneLeaderboard");
  EXPECT_EQ(PlayerData::CurrentScene, S::SceneFriend);  // GoToScene does not record it
  EXPECT_EQ(ads.size(), 1u);
}

TEST_F(NavigationTest, NotchShowsOnlyOnScreensWithANotchAndLinksOpen) {
  auto* plain = Engine().CreateObject("Notch")->AddComponent<Notch>();
  EXPECT_FALSE(plain->gameObject().activeSelf());
  // The override must be in place before the next Notch is created, because no frame runs before
  // its state is checked. The safe area now covers y from 40 to 720.
  GameServices::Device().screen->SetSafeAreaOverride(engine::RectF{0, 40, 405, 680});
  auto* notched = Engine().CreateObject("Notch2")->AddComponent<Notch>();
  EXPECT_TRUE(notched->gameObject().activeSelf());

  auto* links = Engine().CreateObject("Links")->AddComponent<GoToURL>();
  links->GoToPolicy();
  links->Open("javascript:alert(1)");  // refused by the device layer
  auto* launcher =
      dynamic_cast<engine::RecordingLinkLauncher*>(GameServices::Device().linkLauncher.get());
  ASSERT_NE(launcher, nullptr);
  // Two links were asked for and one was launched, so the entry at index 0 is the policy page. The
  // assertion also guards the indexing below it.
  ASSERT_EQ(launcher->launched.size(), 1u);
  EXPECT_NE(launcher->launched[0].find("privacy"), std::string::npos);
}

}  // namespace
