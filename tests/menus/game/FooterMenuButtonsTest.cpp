/*
 * Checks that the bottom menu bar lights the tab of the loaded screen, shows its red dot for
 * received invitations and opens the friend screen. On loads a screen and hands back a bar, and
 * Lit boils that bar's objects down to a short string the first test compares. The second test
 * writes FriendController's invitation list directly, so it has to emit the change event itself
 * before looking at the dot.
 */
#include <gtest/gtest.h>

#include <string>

#include "boot/GameBoot.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "friends/FooterMenuButtons.h"
#include "friends/FriendController.h"
#include "tests/core/CoreFixture.h"
#include "uikit/MenuWidgets.h"

namespace {

using S = SceneEnums::SceneID;

class FooterTest : public coretest::CoreTest {
 protected:
  FooterTest() { GameBoot::RegisterGame(Engine()); }

  // Loads a screen and takes its own bottom bar; a screen without one gets a bar on a canvas
  // of its own.
  FooterMenuButtons* On(S scene) {
    // A difficulty is stored only when none exists, so one saved earlier is kept.
    if (!PlayerData::CheckIfDifficultyExists()) PlayerData::SaveDifficulty(0);
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(scene));
    Frames(2);
    if (auto* own = Engine().FindObjectOfType<FooterMenuButtons>()) return own;
    FooterMenuButtons* footer = FooterMenuButtons::Build(*MenuWidgets::Screen(Engine(), "Bar"));
    Frames(1);
    return footer;
  }
  // Which tabs are lit and show their active picture, as "HFRS" letters.
  static std::string Lit(FooterMenuButtons& f) {
    std::string out;
    // The highlight index follows the bar's own order, not the letters': statistics is 1, while
    // friends and ranking are 2 and 3.
    const struct {
      char letter;
      size_t highlight;
      engine::GameObject* active;
      engine::GameObject* inactive;
    } tabs[] = {{'H', 0, f.HomeActive.get(), f.HomeDeactive.get()},
                {'F', 2, f.FriendActive.get(), f.FriendDeactive.get()},
                {'R', 3, f.RankActive.get(), f.RankDeactive.get()},
                {'S', 1, f.StatsActive.get(), f.StatsDeactive.get()}};
    for (const auto& t : tabs) {
      const bool lit = f.highlights[t.highlight]->activeSelf();
      // The active and inactive pictures must be opposites that agree with the highlight, so a
      // half-switched tab fails here even when the returned letters are right.
      EXPECT_EQ(t.active->activeSelf(), lit) << t.letter;
      EXPECT_EQ(t.inactive->activeSelf(), !lit) << t.letter;
      if (lit) out += t.letter;
    }
    return out;
  }
};

TEST_F(FooterTest, TheCurrentScreensTabIsLitAndNoneElsewhere) {
  const std::pair<S, const char*> cases[] = {{S::SceneStartMenu, "H"},
                                             {S::SceneFriend, "F"},
                                             {S::SceneLeaderboard, "R"},
                                             {S::SceneStatistic, "S"},
                                             {S::SceneTrainingSelect, ""}};
  // An empty expected string also proves that all four tabs show their inactive picture, because
  // Lit checks the unlit ones too.
  for (const auto& [scene, lit] : cases) {
    FooterMenuButtons* footer = On(scene);
    EXPECT_EQ(Lit(*footer), lit) << SceneEnums::GetSceneString(scene);
  }
  FooterMenuButtons* footer = On(S::SceneStartMenu);
  EXPECT_EQ(footer->FriendTxt->text, "Friends");
}

TEST_F(FooterTest, TheRedDotFollowsReceivedRequestsAndTheFriendTabLoadsTheScreen) {
  FooterMenuButtons* footer = On(S::SceneStartMenu);
  FriendController& friends = FriendController::Instance();
  friends._tempInvitations.clear();
  FriendController::OnInvitationCountChange.Emit();
  EXPECT_FALSE(footer->redDot->activeSelf());
  friends._tempInvitations = {"Kim#12"};
  FriendController::OnInvitationCountChange.Emit();
  EXPECT_TRUE(footer->redDot->activeSelf());
  friends._tempInvitations.clear();
  FriendController::OnInvitationCountChange.Emit();
  EXPECT_FALSE(footer->redDot->activeSelf());
  engine::TestDriver driver(Engine());
  ASSERT_TRUE(driver.Click("StartMenu/FooterMenu/FriendBtn"));
  // The click only starts the change of screen; the active scene name is read after a few frames.
  Frames(3);
  EXPECT_EQ(Engine().Scenes().ActiveSceneName(), SceneEnums::GetSceneString(S::SceneFriend));
}

}  // namespace
