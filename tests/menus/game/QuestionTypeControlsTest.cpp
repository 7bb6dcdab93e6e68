/*
 * Checks that a row of question-type buttons, the current type read from ModeController and the
 * stored activation flags stay in step, and that a dialog fills its list from a template
 * registered by name. Screens are put together on an inactive canvas, activated, and given two
 * frames before their state is read. The tests then act through driver taps, posted
 * OnChangedQuestionType events or a repeated EnableHud, and judge the outcome by which buttons can
 * be pressed and what the labels say.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/GameBoot.h"
#include "core/EventDispatcher.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "match/ModeController.h"
#include "menus/QuestionTypeControls.h"
#include "tests/core/CoreFixture.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

using Q = QuestionEnums::Type;

// A screen with a row of question-type buttons, tapped through the input routing.
class QuestionTypeControlsTest : public coretest::CoreTest {
 protected:
  QuestionTypeControlsTest() : driver_(Engine()) {
    GameBoot::RegisterGame(Engine());
    PlayerData::SaveDifficulty(0);
    Engine().Templates().Register("TypeButton", [](engine::Engine& e, engine::GameObject*) {
      // MakeButton needs a parent, so a temporary holder supplies one. The button is detached
      // before the holder is destroyed, so what the template returns no longer hangs under it.
      engine::GameObject* holder = e.CreateObject("Holder");
      engine::GameObject* button = MakeButton(*holder, "TypeButton", 0);
      button->SetParent(nullptr);
      e.Destroy(holder);
      return button;
    });
  }
  static engine::GameObject* MakeButton(engine::GameObject& parent, const std::string& name,
                                        float y) {
    engine::Button* face =
        MenuWidgets::Button(parent, name, {60, y, 600, 100}, "", GamePalette::kIdle, 34);
    auto* kind = face->gameObject().AddComponent<QuestionTypeButton>();
    // The label is created empty, so any title read later was written through this pointer.
    kind->questionTypeTitle = face->gameObject().Find("Text")->GetComponent<engine::Text>();
    return &face->gameObject();
  }
  // A view over one button per listed type.
  QuestionTypeView* BuildView(const std::vector<Q>& types) {
    engine::GameObject* canvas = MenuWidgets::Screen(Engine(), "Types");
    // Stays inactive until every button has its type and is in the view's list, so activation
    // meets a complete row.
    canvas->SetActive(false);
    auto* view = canvas->AddComponent<QuestionTypeView>();
    float y = 200;
    for (const Q type : types) {
      // The name carries the enum's number, which is how the tests address a button: Chronometer
      // is tapped as "Type1".
      engine::GameObject* b =
          MakeButton(*canvas, "Type" + std::to_string(static_cast<int>(type)), y);
      auto* button = b->GetComponent<QuestionTypeButton>();
      button->SetType(type);
      view->questionTypeButtons.emplace_back(button);
      y += 140;
    }
    canvas->SetActive(true);
    Frames(2);
    return view;
  }
  // "+" for a button that can be pressed, "*" for the marked one, in row order.
  static std::string Marks(const QuestionTypeView& view) {
    std::string out;
    for (const auto& ref : view.questionTypeButtons) out += ref->IsInteractable() ? "+" : "*";
    return out;
  }
  static Q Current() { return ModeController::Instance().CurrentQuestionType(); }

  engine::TestDriver driver_;
};

TEST_F(QuestionTypeControlsTest, TheFirstButtonIsChosenWithoutAStoredChoiceAndATapMovesTheMark) {
  QuestionTypeView* view = BuildView({Q::Boolean, Q::Chronometer, Q::Minigame2048});
  EXPECT_EQ(Marks(*view), "*++");
  EXPECT_EQ(Current(), Q::Boolean);
  EXPECT_EQ(driver_.ReadText("Type1"), "Multiple Choice");

  ASSERT_TRUE(driver_.Click("Type1"));
  Frames(2);
  EXPECT_EQ(Marks(*view), "+*+");
  EXPECT_EQ(Current(), Q::Chronometer);
  // The stored flags remember the choice: only the chosen type's is set.
  EXPECT_EQ(PlayerData::LoadQuestionTypeActivation(Q::Chronometer), 1);
  EXPECT_EQ(PlayerData::LoadQuestionTypeActivation(Q::Boolean), 0);
  // The marked button cannot be pressed again.
  ASSERT_TRUE(driver_.Click("Type1"));
  // Click returns true for the marked button as well, so the unchanged marks are what show that
  // the second tap had no effect.
  Frames(2);
  EXPECT_EQ(Marks(*view), "+*+");
}

TEST_F(QuestionTypeControlsTest, AStoredChoiceIsRestoredAndAnUnlistedTypeMarksNothing) {
  // Must be stored before BuildView, since the row settles its mark while it starts up.
  // Chronometer is second in the list, hence "+*".
  PlayerData::SaveQuestionType(Q::Chronometer, true);
  QuestionTypeView* view = BuildView({Q::Boolean, Q::Chronometer});
  EXPECT_EQ(Marks(*view), "+*");
  EXPECT_EQ(Current(), Q::Chronometer);
  // A type posted by another control that this row has no button for.
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnChangedQuestionType, nullptr,
                                        std::any(Q::Minigame2048));
  // No frame runs after the post, so the view has to update its buttons inside PostEvent itself.
  EXPECT_EQ(Marks(*view), "++");
  // A payload of another kind is ignored.
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnChangedQuestionType, nullptr,
                                        std::any(std::string("2")));
  EXPECT_EQ(Marks(*view), "++");
}

TEST_F(QuestionTypeControlsTest, TheDialogListsEveryTypeOnceUnderTheModesName) {
  ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
  engine::GameObject* canvas = MenuWidgets::Screen(Engine(), "Dialog");
  canvas->SetActive(false);
  auto* dialog = canvas->AddComponent<QuestionTypeDialog>();
  dialog->questionTypeTitle =
      UiKit::Label(*canvas, "Title", {60, 40, 600, 80}, 40, GamePalette::kOnDark, UiKit::kMenuText);
  dialog->questionTypeParent = engine::ui::CreatePanel(*canvas, "List", {0, 200, 720, 900});
  // Matches the template name registered in the fixture's constructor.
  dialog->questionTypePrefab = "TypeButton";
  canvas->SetActive(true);
  Frames(2);
  dialog->EnableHud();  // shown again: the list is made again, not doubled
  Frames(2);
  EXPECT_EQ(driver_.ReadText("Dialog/Title"), ModeEnums::GetModeString(ModeEnums::Type::Training));
  std::vector<std::string> labels;
  for (engine::GameObject* child : dialog->questionTypeParent->children()) {
    // Buttons from the first showing may still be among the children while they await destruction.
    // Counting them would report a doubled list.
    if (child->IsBeingDestroyed()) continue;
    labels.push_back(child->GetComponent<QuestionTypeButton>()->questionTypeTitle->text);
  }
  // Compares whole vectors, so a missing, repeated or reordered label fails.
  EXPECT_EQ(labels, (std::vector<std::string>{"True or False", "Multiple Choice", "2048"}));
}

}  // namespace
