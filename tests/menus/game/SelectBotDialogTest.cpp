/*
 * Passes typed text through SelectBotDialog's EnableHud and checks which inputs replace the
 * PlayerRank held by BotController. The boot scene is loaded first, and the controller must exist
 * before the dialog is used.
 */
#include <gtest/gtest.h>

#include "boot/GameBoot.h"
#include "engine/core/Engine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiFactory.h"
#include "match/BotController.h"
#include "menus/SelectBotDialog.h"
#include "tests/core/CoreFixture.h"

namespace {

class SelectBotDialogTest : public coretest::CoreTest {
 protected:
  SelectBotDialogTest() { GameBoot::RegisterGame(Engine()); }
};

TEST_F(SelectBotDialogTest, ATypedRankIsTakenAndAnythingElseKeepsTheRank) {
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Frames(2);
  BotController* bot = BotController::Instance();
  ASSERT_NE(bot, nullptr);
  engine::GameObject* object = Engine().CreateObject("SelectBotDialog");
  auto* dialog = object->AddComponent<SelectBotDialog>();
  dialog->inputField = engine::ui::CreateInputField(*object, "Input", {0, 0, 200, 60}, "");
  struct Case {
    const char* typed;
    int rank;  // the rank after showing the dialog
  };
  // Differs from the first expected rank, so "12" must really be written. The rank is not reset
  // between cases: once "-3" is taken, each refused text after it has to leave -3 standing.
  bot->PlayerRank = 7;
  for (const Case& c :
       {Case{"12", 12}, Case{" 40 ", 40}, Case{"-3", -3}, Case{"", -3}, Case{"   ", -3},
        Case{"abc", -3}, Case{"12abc", -3}, Case{"1.5", -3}, Case{"99999999999999999999", -3}}) {
    SCOPED_TRACE(c.typed);
    dialog->inputField->SetText(c.typed);
    dialog->EnableHud();
    EXPECT_EQ(bot->PlayerRank, c.rank);
  }
}

}  // namespace
