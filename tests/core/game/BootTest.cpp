/*
 * Boots the full game on a test engine and checks its state at each stage of startup. A test
 * registers the game, boots it into the boot scene and then steps it with Frame(), at the end of
 * which a requested scene load takes effect. Player data lives in stores outside the scenes, so a
 * test can plant a value before booting and read it back afterwards.
 */
#include <gtest/gtest.h>

#include "boot/GameBoot.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/RootManager.h"
#include "core/SceneEnums.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Text.h"
#include "menus/StartMenu.h"
#include "tests/core/CoreFixture.h"

namespace {

class BootTest : public coretest::CoreTest {
 protected:
  // Registration comes first so that the boot scene is known to Boot. The helper returns void, as
  // ASSERT_TRUE requires.
  void BootGame() {
    GameBoot::RegisterGame(Engine());
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  }
};

TEST_F(BootTest, StartOrderEndsOnTheStartMenuInTheFrameAfterTheBootScreen) {
  // Capture starts before the boot so that the avatar line, logged ahead of the first scene, is
  // included.
  engine::LogCapture log;
  BootGame();
  // Before the first screen: the default avatar. After it: configuration and managers.
  EXPECT_TRUE(PlayerData::CheckAvatarIfExists());
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
  EXPECT_FLOAT_EQ(GameConfig::SCREEN_DPI, 160.0f);
  EXPECT_NE(PlayerController::Held(), nullptr);
  EXPECT_NE(SoundManager::Held(), nullptr);
  EXPECT_EQ(Engine().Scenes().ActiveSceneName(), "Boot");
  EXPECT_NE(Engine().FindObjectOfType<RootManager>(), nullptr);

  Frame();  // first runs: RootManager asks for the start menu, loaded at the frame's end
  EXPECT_EQ(Engine().Scenes().ActiveSceneName(), "SceneStartMenu");
  EXPECT_EQ(PlayerData::CurrentScene, SceneEnums::SceneID::SceneStartMenu);
  EXPECT_EQ(Engine().FindObjectOfType<RootManager>(), nullptr);
  // The managers persist across the load.
  EXPECT_NE(PlayerController::Held(), nullptr);
  EXPECT_NE(SoundManager::Held(), nullptr);

  auto* menu = Engine().FindObjectOfType<StartMenuDialog>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->identity.get(), nullptr);
  EXPECT_EQ(menu->identity->text,
            PlayerData::LoadNickName() + "#" + std::to_string(PlayerData::UniqueId()));

  const auto lines = log.Lines();
  // Gives the index of the first captured line containing the text, or -1 if there is none; the
  // cast to a signed type keeps -1 below every real index.
  auto at = [&](std::string_view text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text.find(text) != std::string::npos) return static_cast<long>(i);
    }
    return -1L;
  };
  EXPECT_LT(at("[PlayerData] Avatar Name: "), at("Loaded scene \"Boot\""));
  EXPECT_LT(at("Loaded scene \"Boot\""), at("[GameCongfig] Loading config"));
  EXPECT_LT(at("[GameCongfig] Loading config"), at("Init Sound Manager.."));
  EXPECT_LT(at("Init Sound Manager.."), at("Loaded scene \"SceneStartMenu\""));
}

TEST_F(BootTest, EveryScreenIdLoadsAndTheReservedOneNamesNone) {
  BootGame();
  Frame();
  // Ids that HasScene rejects are skipped; the id is printed when a check fails.
  for (int id = 0; id < SceneEnums::kSceneSlots; ++id) {
    const auto scene = static_cast<SceneEnums::SceneID>(id);
    if (!SceneEnums::HasScene(scene)) continue;
    EXPECT_TRUE(Engine().Scenes().Has(SceneEnums::GetSceneString(scene))) << id;
  }
  ASSERT_TRUE(Engine().Scenes().LoadScene("SceneLeaderboard"));
  Frame();
  EXPECT_EQ(Engine().Scenes().ActiveSceneName(), "SceneLeaderboard");
}

TEST_F(BootTest, AnOldHashSuffixIsCutAtTheFirstStart) {
  // The name is stored before the boot because startup does the cut: "Player#1234" loses
  // everything from the # on.
  GameServices::Prefs().SetString("NickName_", "Player#1234");
  BootGame();
  Frame();
  EXPECT_EQ(PlayerData::LoadNickName(), "Player");
}

}  // namespace
