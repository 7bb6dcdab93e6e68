/*
 * Assembles the training and two-player select screens from shared carousel and difficulty parts
 * plus the cards built here. Each builder makes the canvas, then the carousel, whose SelectUI the
 * later steps need, then difficulty and settings. Training also has a duration card, bound to the
 * switcher that the difficulty step returns. The 2048 preview works through two adapter callbacks:
 * one adds a hidden board to a card's face, the other shows or hides it for the entry a row is
 * bound to.
 */
#include "menus/SelectScreens.h"

#include <string>

#include "core/GameText.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "menus/OperationControls.h"
#include "menus/UIController.h"
#include "minigame2048/BannerUI_2048Minigame.h"
#include "online/DifficultyControls.h"
#include "online/SelectScreenParts.h"
#include "online/SelectUI.h"
#include "profile/ProfileWidgets.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/MirroredRow.h"
#include "uikit/UiKit.h"

namespace {

using SelectScreenParts::FaceOf;
using SelectScreenParts::kCardHeight;
using SelectScreenParts::kCardWidth;

// The 2048 entry shows the saved board over the card's tiles when there is one.
void AddBoardPreview(engine::GameObject& face) {
  // The cover is inset by 16 on each side, which is where the 32 in the sizes comes from.
  engine::UiImage* cover =
      MenuWidgets::Card(face, "Preview2048", {16, 16, kCardWidth - 32, kCardHeight - 32},
                        FaceOf(QuestionEnums::Type::Minigame2048), 36);
  // Lets touches pass through the cover to what lies beneath it.
  cover->raycastTarget = false;
  // Half of the width left over centres the 356 wide board across the cover.
  engine::GameObject* board = engine::ui::CreatePanel(cover->gameObject(), "Board",
                                                      {(kCardWidth - 32 - 356) / 2, 16, 356, 356});
  auto* banner = board->AddComponent<BannerUI_2048Minigame>();
  banner->gridBackground = cover;
  // Hidden until BindBoardPreview finds that the row's entry is the 2048 one.
  cover->gameObject().SetActive(false);
}

// Sets the state both ways, so a row that showed 2048 and is bound again to another type loses its
// preview. The path must match the name given in AddBoardPreview; a row without that object is
// left alone.
void BindBoardPreview(engine::GameObject& row, const ModeListItemModel& item) {
  if (engine::GameObject* preview = row.Find("Image/Preview2048")) {
    preview->SetActive(item.questionType == QuestionEnums::Type::Minigame2048);
  }
}

void AddBoardPreviews(SelectUI& ui) {
  ModeListAdapter* adapter = ui.listAdapter.get();
  if (!adapter) return;
  adapter->addFaceParts = AddBoardPreview;
  adapter->bindFaceParts = BindBoardPreview;
}

// Fills in the switcher's value label and slider, so it needs the switcher made by
// BuildDifficulty. The value text starts empty here.
void BuildDuration(engine::GameObject& canvas, DifficultySwitcher& switcher) {
  engine::UiImage* card =
      MenuWidgets::Card(canvas, "Duration", {60, 830, 600, 120}, GamePalette::kCard, 36);
  engine::Text* caption =
      UiKit::Label(card->gameObject(), "Caption", {30, 10, 300, 44}, 28, GamePalette::kInkSoft,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false},
                   GameText::Translate("Text_desc_time_seconds", true));
  switcher.gamedurationTime =
      UiKit::Label(card->gameObject(), "Value", {420, 10, 150, 44}, 34, GamePalette::kInk,
                   {.align = engine::TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false});
  // The caption and the seconds change sides in a right-to-left language.
  auto* row = caption->gameObject().AddComponent<MirroredRow>();
  // 600 is the card's width, the span within which the two labels trade places.
  row->Set({&caption->gameObject(), &switcher.gamedurationTime->gameObject()}, 600);
  engine::Slider* slider =
      engine::ui::CreateSlider(card->gameObject(), "Slider", {30, 64, 540, 40});
  switcher.gamedurationSlider = slider;
}

// The settings panel: the four operation switches, the question type, and the age panel.
void BuildSettings(engine::GameObject& canvas, float top) {
  engine::UiImage* card =
      MenuWidgets::Card(canvas, "Settings", {60, top, 600, 150}, GamePalette::kCard, 36);
  engine::GameObject& panel = card->gameObject();
  auto* view = panel.AddComponent<OperationView>();
  static const char* kSymbols[] = {"+", "-", "x", "\xC3\xB7"};
  // The index is both the symbol's position and the operation's enum value, so kSymbols must keep
  // the enum's order. Buttons step by 112, leaving gaps of 12: the last spans 360 to 460, before
  // the age button at 480.
  for (int i = 0; i < 4; ++i) {
    engine::Button* b =
        MenuWidgets::Button(panel, "Operation" + std::to_string(i), {24 + i * 112.0f, 25, 100, 100},
                            kSymbols[i], GamePalette::kLocked, 60, nullptr);
    auto* op = b->gameObject().AddComponent<OperationButton>();
    op->operation = static_cast<OperationEnums::Operation>(i);
    op->operationImage = b->GetComponent<engine::UiImage>();
    view->operationButtons.push_back(engine::Ref<engine::GameObject>(&b->gameObject()));
  }
  MenuWidgets::Button(panel, "AgeButton", {480, 25, 100, 100},
                      GameText::Translate("Text_desc_button_age", true), GamePalette::kTime, 32)
      ->onClick.ConnectPersistent([] {
        // The controller is looked up at the click, not while building; without one the click does
        // nothing.
        if (UIController* host = UIController::Instance()) host->ShowAgeCategoriesPopup();
      });
}

}  // namespace

namespace SelectScreens {

using SelectScreenParts::BuildCarousel;
using SelectScreenParts::BuildDifficulty;

void BuildTrainingSelect(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "TrainingSelect");
  using Q = QuestionEnums::Type;
  auto* ui =
      BuildCarousel<TrainingSelectUI>(*canvas, {{ModeEnums::Type::Training, Q::Boolean},
                                                {ModeEnums::Type::Training, Q::Chronometer},
                                                {ModeEnums::Type::Training, Q::Minigame2048}});
  AddBoardPreviews(*ui);
  DifficultySwitcher* switcher = BuildDifficulty(*canvas, *ui);
  BuildDuration(*canvas, *switcher);
  // The duration card ends at 830 + 120 = 950, so the settings start 20 below it.
  BuildSettings(*canvas, 970);
}

void BuildTwoPlayerSelect(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "TwoPlayerSelect");
  using Q = QuestionEnums::Type;
  auto* ui = BuildCarousel<TwoPlayerSelectUI>(
      *canvas,
      {{ModeEnums::Type::TwoPlayer, Q::Boolean}, {ModeEnums::Type::TwoPlayer, Q::Chronometer}});
  // Neither entry here is the 2048 one, so the previews stay hidden on this screen.
  AddBoardPreviews(*ui);
  BuildDifficulty(*canvas, *ui);
  // With no duration card, the settings move up to 850.
  BuildSettings(*canvas, 850);
}

}  // namespace SelectScreens
