/*
 * Builds the age slider and the difficulty toggles on the panel parts that the popup host refers
 * to. Fill is the entry point: it looks for the finished component on each part and builds only
 * where there is none, then runs the hook that other screens may have installed. Both controls
 * take their range from kAgeCategoryCount, so slider steps and toggle indices cover the same
 * categories.
 */
#include "menus/MenuPanels.h"

#include <string>

#include "core/AgeCategoriesEnums.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "menus/UIController.h"
#include "online/DifficultyControls.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace MenuPanels {
namespace {

void FillAgeSlider(engine::GameObject& part) {
  auto* dialog = part.AddComponent<AgeCategorySlider>();
  // Low in its part: the panel's description above may take two lines.
  engine::Slider* slider = engine::ui::CreateSlider(part, "Slider", {40, 62, 468, 46});
  slider->SetMinValue(0);
  // Categories count from 0, so the last step is the count less one; whole numbers keep the slider
  // from resting between two of them.
  slider->SetMaxValue(AgeCategoriesEnums::kAgeCategoryCount - 1);
  slider->SetWholeNumbers(true);
  dialog->slider = slider;
  dialog->desc =
      UiKit::Label(part, "Desc", {0, 112, 548, 38}, 30, GamePalette::kInk, UiKit::kMenuText);
}

void FillSelector(engine::GameObject& part) {
  auto* selector = part.AddComponent<DifficultySelector>();
  auto* group = part.AddComponent<engine::ToggleGroup>();
  selector->toggleGroup = group;
  constexpr float kWidth = 126, kGap = 8;
  for (int i = 0; i < AgeCategoriesEnums::kAgeCategoryCount; ++i) {
    // Toggles sit side by side, 126 + 8 = 134 apart, so toggle 2 starts at x = 268.
    const engine::RectF r{i * (kWidth + kGap), 10, kWidth, 110};
    engine::UiImage* face =
        MenuWidgets::Card(part, "Toggle" + std::to_string(i), r, GamePalette::kCardShade, 26);
    engine::GameObject& object = face->gameObject();
    auto* toggle = object.AddComponent<engine::Toggle>();
    engine::UiImage* check =
        MenuWidgets::Card(object, "Checkmark", {0, 0, kWidth, 110}, GamePalette::kIdle, 26);
    check->gradientTo = GamePalette::kIdleDeep;
    toggle->graphic = engine::Ref<engine::Graphic>(check);
    toggle->SetGroup(group);
    auto* item = object.AddComponent<DifficultyToggle>();
    // The category index this toggle stands for. It equals the toggle's position in
    // selector->toggles, because the loop appends them in order.
    item->type = i;
    item->text = UiKit::Label(object, "Text", {4, 0, kWidth - 8, 110}, 20, GamePalette::kInk,
                              UiKit::kMenuText);  // small enough for "Intermediate"
    item->text->bestFit = true;
    item->text->maxSize = 28;
    // A child of the part, not of the toggle, so each tooltip opens in the same place at the full
    // width. It spans -190 to -20, which is 20 clear of the part's top edge.
    engine::UiImage* tipBack = MenuWidgets::Card(part, "Tooltip" + std::to_string(i),
                                                 {0, -190, 548, 170}, GamePalette::kInk, 24);
    auto* tip = tipBack->gameObject().AddComponent<Tooltip>();
    tip->background = tipBack;
    tip->content =
        UiKit::Label(tipBack->gameObject(), "Content", {20, 10, 508, 150}, 24, GamePalette::kOnDark,
                     {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
    tip->content->wrap = true;
    item->tooltips = engine::Ref<engine::GameObject>(&tipBack->gameObject());
    tipBack->gameObject().SetActive(false);
    selector->toggles.push_back(item);
  }
}

}  // namespace

void Fill(UIController& host) {
  // The component itself marks the part as done, so a repeated Fill adds no second slider.
  if (engine::GameObject* part = host.ageCategorySlider.get();
      part && !part->GetComponentInChildren<AgeCategorySlider>(true)) {
    FillAgeSlider(*part);
  }
  if (engine::GameObject* part = host.difficultySelector.get();
      part && !part->GetComponentInChildren<DifficultySelector>(true)) {
    FillSelector(*part);
  }
  // Runs on every Fill with no such check, so the installed function must cope with being called
  // again for the same host.
  if (const auto& fill = Hooks::Current().fillProfileParts) fill(host);
}

}  // namespace MenuPanels
