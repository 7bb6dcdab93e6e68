/*
 * Builds the help popup in code and fills its texts when the popup is enabled. RegisterTemplate
 * hands BuildHelp to the popup service under kPopupName, and Open later asks the service for that
 * same name, so registration has to come first. BuildHelp lays out a card with a scrolling page
 * and stores each label in a Ref on the HelpMenu component it puts on the root. OnEnable is the
 * step that writes translated text through those Refs, so a label added to the page needs an entry
 * in its table too.
 */
#include "menus/HelpMenu.h"

#include <string>
#include <utility>
#include <vector>

#include "core/AudioEnums.h"
#include "core/GameText.h"
#include "core/SoundManager.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"
#include "uikit/PopupCards.h"
#include "uikit/UiKit.h"

namespace {

constexpr float kCardWidth = 660;
constexpr float kCardHeight = 1200;
// The card's width less a margin of 40 on both sides: 660 - 2 * 40 = 580. The page node is placed
// at x = 40 to match.
constexpr float kPageWidth = 580;

// The indent moves the left edge and narrows the label by the same amount, so the right edge stays
// at kPageWidth. An indent of 26 gives x = 26 and a width of 554, which still ends at 580.
engine::Text* PageLabel(engine::GameObject& page, const std::string& name, float top, float height,
                        float size, engine::Color color, int style, float indent = 0) {
  engine::Text* label =
      UiKit::Label(page, name, {indent, top, kPageWidth - indent, height}, size, color,
                   {.style = style, .align = engine::TextAlign::UpperLeft});
  // One size for every text of a kind, so the page reads evenly.
  label->bestFit = false;
  return label;
}

// Draws a coloured bar with the guide text beside it. The bar is 10 wide and the text starts at
// 26, which leaves a gap of 16; only the text label is returned, as the bar never changes
// afterwards.
engine::Text* LevelGuide(engine::GameObject& page, const std::string& name, float top,
                         engine::Color color) {
  engine::UiImage* chip = engine::ui::CreateImage(page, name + "Chip", {0, top + 4, 10, 68}, color);
  chip->shape = engine::ImageShape::Rounded;
  // Half of the bar's width of 10, so its ends are fully round.
  chip->cornerRadius = 5;
  // The bar is decoration and must not take pointer hits meant for the page.
  chip->raycastTarget = false;
  return PageLabel(page, name, top, 80, 28, GamePalette::kInk, engine::kStyleNormal, 26);
}

engine::GameObject* BuildHelp(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(HelpMenu::kPopupName, parent);
  engine::GameObject* card = PopupCards::Card(*root, kCardWidth, kCardHeight, GamePalette::kIdle);
  // Filled when the page is shown, so the help waits until it is asked for.
  auto* help = root->AddComponent<HelpMenu>();
  help->helpTitle = UiKit::Label(*card, "HelpTitle", {100, 28, kCardWidth - 200, 84}, 54,
                                 GamePalette::kInk, {.style = engine::kStyleBold});

  // The view starts below the title, which ends at 28 + 84 = 112, and ends at 130 + 1030 = 1160,
  // leaving 40 free at the bottom of the card.
  engine::GameObject* view = UiKit::Node(*card, "Page", {40, 130, kPageWidth, 1030});
  view->AddComponent<engine::RectMask>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  scroll->vertical = true;
  // The scroll view takes drags anywhere on the page.
  engine::ui::CreateImage(*view, "Hit", {0, 0, kPageWidth, 1030}, engine::colors::kClear);
  // The height has to cover the last block, which ends at 870 + 120 = 990. Text added below that
  // needs a larger value here.
  engine::GameObject* page = UiKit::Node(*view, "Content", {0, 0, kPageWidth, 1000});
  scroll->content = page->GetComponent<engine::RectTransform>();

  // These three helpers fix the height, size, colour and style for each kind of text, so the calls
  // below choose little more than a name and a position. They capture by reference, which holds
  // because they are used only inside this function.
  const auto section = [&](const std::string& name, float top) {
    return PageLabel(*page, name, top, 52, 38, GamePalette::kIdleDeep, engine::kStyleBold);
  };
  const auto subtitle = [&](const std::string& name, float top) {
    return PageLabel(*page, name, top, 44, 30, GamePalette::kInk, engine::kStyleBold);
  };
  const auto body = [&](const std::string& name, float top, float height) {
    return PageLabel(*page, name, top, height, 28, GamePalette::kInkSoft, engine::kStyleNormal);
  };
  // Positions are absolute, so making one block taller means moving everything under it. The level
  // guides are 80 high and 90 apart, which leaves 10 between them; in the same way the online
  // description ends at 446 + 120 = 566 and the next subtitle starts at 576.
  help->difficultyTitle = section("DifficultyTitle", 0);
  help->elementaryLevelGuide = LevelGuide(*page, "ElementaryLevelGuide", 60, GamePalette::kTrue);
  help->intermediateLevelGuide =
      LevelGuide(*page, "IntermediateLevelGuide", 150, GamePalette::kTime);
  help->advanceLevelGuide = LevelGuide(*page, "AdvanceLevelGuide", 240, GamePalette::kFalse);
  help->gameModeTitle = section("GameModeTitle", 340);
  help->gameModeOnline2PGuideTitle = subtitle("GameModeOnline2PGuideTitle", 400);
  help->gameModeOnline2PGuideDesc = body("GameModeOnline2PGuideDesc", 446, 120);
  help->gameModeTrainingGuideTitle = subtitle("GameModeTrainingGuideTitle", 576);
  help->gameModeTrainingGuideMultiDesc = body("GameModeTrainingGuideMultiDesc", 622, 80);
  help->gameModeTrainingGuideTrueFalseDesc = body("GameModeTrainingGuideTrueFalseDesc", 710, 80);
  help->calculationTypeTitle = section("CalculationTypeTitle", 810);
  help->calculationTypeDesc = body("CalculationTypeDesc", 870, 120);

  // The handler keeps a reference to the engine, which must outlive the button, and hides the
  // popup by name, so it holds no pointer to the card.
  PopupCards::CloseButton(*card)->onClick.ConnectPersistent(
      [&e] { engine::Popups::Of(e).Hide(HelpMenu::kPopupName); });
  return root;
}

}  // namespace

void HelpMenu::RegisterTemplate(engine::Engine& engine) {
  engine::Popups::Of(engine).Register(kPopupName, BuildHelp);
}

void HelpMenu::Open(engine::Engine& engine) {
  SoundManager::Instance().PlaySound(SoundName::sx_popup_open);
  engine::Popups::Of(engine).Show(kPopupName);
}

// Reads the text direction and the translations anew on each call, so nothing from an earlier
// language is kept.
void HelpMenu::OnEnable() {
  const bool rtl = GameText::IsRightToLeft();
  // Pairs the address of each label's Ref with its translation key. The numbers in the keys don't
  // follow the fields' names or the page order: guide_2 is the online description, while guide_3
  // is the training title, so check the key when adding a row.
  const std::vector<std::pair<engine::Ref<engine::Text>*, const char*>> labels = {
      {&difficultyTitle, "difficulty_level"},
      {&helpTitle, "Text_title_popup_help"},
      {&gameModeTitle, "game_mode"},
      {&gameModeOnline2PGuideTitle, "game_mode_guide_1"},
      {&gameModeTrainingGuideTitle, "game_mode_guide_3"},
      {&calculationTypeTitle, "calculation_type"},
      {&elementaryLevelGuide, "difficulty_level_guide_1"},
      {&intermediateLevelGuide, "difficulty_level_guide_2"},
      {&advanceLevelGuide, "difficulty_level_guide_3"},
      {&gameModeOnline2PGuideDesc, "game_mode_guide_2"},
      {&gameModeTrainingGuideMultiDesc, "game_mode_guide_4"},
      {&gameModeTrainingGuideTrueFalseDesc, "game_mode_guide_5"},
      {&calculationTypeDesc, "question_type_guide_1"},
  };
  for (const auto& [ref, term] : labels) {
    engine::Text* label = ref->get();
    // An empty Ref skips just its own row, and the other labels are still filled.
    if (!label) continue;
    // Compares the address of the member, not the text object, to single out the title. It keeps
    // the alignment it was built with, while the page texts switch sides.
    if (ref != &helpTitle) {
      label->alignment = rtl ? engine::TextAlign::UpperRight : engine::TextAlign::UpperLeft;
    }
    // Passes the label's own style and size back in, so the values chosen in BuildHelp, such as
    // bold 38 for a section, carry through to the translated text.
    TextExtension::SetRichText(label, GameText::Translate(term, true), nullptr, label->style,
                               label->fontSize, true);
  }
}
