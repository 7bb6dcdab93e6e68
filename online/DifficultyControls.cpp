/*
 * Drives the widgets that pick a difficulty and the length of timed training. The age slider and
 * the toggles start from the difficulty in PlayerData and only report the choice through
 * SliderValue and GetActiveIndex; they don't store it. DifficultySwitcher works directly on
 * ModeController and ModeAssets instead, so its changes take effect as they are made. Each widget
 * reloads its state in OnEnable, which makes showing a panel again enough to refresh it.
 */
#include "online/DifficultyControls.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/AgeCategoriesEnums.h"
#include "core/AudioEnums.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/Rounding.h"
#include "core/SoundManager.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/locale/Format.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "match/DifficultyTooltip.h"
#include "match/ModeAssets.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "services/Analytics.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

// ---- AgeCategorySlider -------------------------------------------------------------------------

void AgeCategorySlider::OnEnable() {
  BaseDialog::OnEnable();
  if (engine::Slider* s = slider.get()) {
    // The top step is the fallback; a stored difficulty then replaces it.
    s->SetValue(s->maxValue());
    if (PlayerData::CheckIfDifficultyExists()) {
      s->SetValue(static_cast<float>(PlayerData::LoadDifficulty()));
    }
  }
}

// Polls the slider each frame instead of listening to it, so the text also follows a change of
// value made in code or a change of language.
void AgeCategorySlider::Update() {
  engine::Slider* s = slider.get();
  if (!s) return;
  const float v = s->value();
  const float lo = s->minValue();
  const float hi = s->maxValue();
  const std::string band = GameText::Translate("Text_desc_agecategory", false);
  std::string text;
  // The steps are compared exactly, which works because the slider moves in whole steps. The two
  // lower bands count from the minimum and the two upper ones from the maximum, so with a range of
  // 0 to 3 the value 2 matches hi - 1 and shows band 2. A value between steps leaves the last text
  // in place.
  if (v == lo) {
    text = engine::Format(band, AgeCategoriesEnums::GetAgeString(0));
  } else if (v == lo + 1) {
    text = engine::Format(band, AgeCategoriesEnums::GetAgeString(1));
  } else if (v == hi - 1) {
    text = engine::Format(band, AgeCategoriesEnums::GetAgeString(2));
  } else if (v == hi) {
    // The oldest band has a sentence of its own, unlike the other three.
    text = engine::Format(GameText::Translate("Text_desc_agecategory2", false),
                          AgeCategoriesEnums::GetAgeString(3));
  } else {
    return;
  }
  MenuWidgets::SetLabel(desc.get(), text);
}

float AgeCategorySlider::SliderValue() const {
  const engine::Slider* s = slider.get();
  // Without a slider this reports 0, the youngest band.
  return s ? s->value() : 0.0f;
}

// ---- Tooltip -----------------------------------------------------------------------------------

void Tooltip::OnEnable() {
  // Restarts the fade, so each press waits for the delay again.
  shown_ = 0;
  SetAlpha(0, 0);
}

void Tooltip::OnDisable() {
  SetAlpha(0, 0);
}

void Tooltip::Update() {
  shown_ += engine().Time().deltaTime();
  // Nothing shows for the first 0.3 s, then the fade takes one second. At 0.8 s t is 0.5, so the
  // background has alpha 0.4 and the text 0.5; from 1.3 s on they stay at 0.8 and 1.
  const double t = std::clamp((shown_ - 0.3) / 1.0, 0.0, 1.0);
  SetAlpha(static_cast<float>(0.8 * t), static_cast<float>(t));
}

void Tooltip::SetAlpha(float backgroundAlpha, float contentAlpha) {
  if (auto* b = background.get()) b->SetAlpha(backgroundAlpha);
  if (auto* c = content.get()) c->SetAlpha(contentAlpha);
}

void Tooltip::SetText(const std::string& text, DifficultyEnums::Type /*type*/) {
  engine::Text* label = content.get();
  if (!label) return;
  // Set on every call, since the language may have changed since the last press.
  label->alignment =
      GameText::IsRightToLeft() ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft;
  TextExtension::SetRichText(label, text, nullptr, engine::kStyleNormal, 0, true);
}

// ---- DifficultyToggle --------------------------------------------------------------------------

void DifficultyToggle::OnEnable() {
  // Hidden until a press, even if the panel was closed while the toggle was held down.
  if (auto* t = tooltips.get()) t->SetActive(false);
  if (engine::Text* label = text.get()) {
    MenuWidgets::SetLabel(label, MenuText::DifficultyTitle(type));
    label->bestFit = GameText::IsRightToLeft();
  }
}

engine::Toggle* DifficultyToggle::ToggleWidget() const {
  return GetComponent<engine::Toggle>();
}

void DifficultyToggle::OnPointerDown(engine::PointerEventData& /*event*/) {
  if (engine::GameObject* t = tooltips.get()) {
    t->SetActive(true);
    if (auto* tip = t->GetComponent<Tooltip>()) {
      // Levels past the named difficulties have no tooltip text, so their title stands in.
      std::string line =
          type < DifficultyEnums::kDifficultyCount
              ? DifficultyEnums::GetDifficultyTooltip(static_cast<DifficultyEnums::Type>(type))
              : MenuText::DifficultyTitle(type);
      tip->SetText(line, static_cast<DifficultyEnums::Type>(type));
    }
  }
  SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::TapOnButton);
}

void DifficultyToggle::OnPointerUp(engine::PointerEventData& /*event*/) {
  if (auto* t = tooltips.get()) t->SetActive(false);
}

// ---- DifficultySelector ------------------------------------------------------------------------

void DifficultySelector::OnEnable() {
  RefreshButtons(PlayerData::LoadDifficulty());
}

// Turns on the toggle that stands for index and turns the others off. The search takes the first
// match and runs before any toggle is touched.
void DifficultySelector::RefreshButtons(int index) {
  engine::Log::Debug("[DifficultySelector] Get index " + MenuText::DifficultyTitle(index) +
                     std::to_string(index));
  DifficultyToggle* chosen = nullptr;
  for (const auto& ref : toggles) {
    if (DifficultyToggle* t = ref.get(); t && t->type == index) {
      chosen = t;
      break;
    }
  }
  // The group must accept having no toggle on while they are all cleared; the rule is put back
  // before the chosen one is turned on.
  if (engine::ToggleGroup* group = toggleGroup.get()) group->allowSwitchOff = true;
  for (const auto& ref : toggles) {
    if (DifficultyToggle* t = ref.get()) {
      if (engine::Toggle* w = t->ToggleWidget()) w->SetIsOn(false);
    }
  }
  if (engine::ToggleGroup* group = toggleGroup.get()) group->allowSwitchOff = false;
  if (!chosen) {
    engine::Log::Warning("[DifficultySelector] No toggle for the stored difficulty " +
                         std::to_string(index));
    // With no match all toggles stay off, so ActiveIndex returns none and GetActiveIndex falls
    // back to the stored difficulty.
    return;
  }
  engine::Log::Debug("[DifficultySelector] Get toggle " + MenuText::DifficultyTitle(chosen->type));
  if (engine::Toggle* w = chosen->ToggleWidget()) w->SetIsOn(true);
}

std::optional<int> DifficultySelector::ActiveIndex() const {
  engine::Log::Debug("[DifficultySelector] Get type");
  for (const auto& ref : toggles) {
    const DifficultyToggle* t = ref.get();
    const engine::Toggle* w = t ? t->ToggleWidget() : nullptr;
    if (w && w->isOn()) return t->type;
  }
  return std::nullopt;
}

int DifficultySelector::GetActiveIndex() const {
  return ActiveIndex().value_or(PlayerData::LoadDifficulty());
}

// ---- DifficultySwitcher ------------------------------------------------------------------------

void DifficultySwitcher::OnEnable() {
  ModeController& modes = ModeController::Instance();
  // An empty category list gives -1 here, which the max calls below raise to 0 so that the clamp
  // has a valid range.
  const int last = static_cast<int>(ModeController::AgeCategories().size()) - 1;
  const int current = MenuText::ParseIndex(modes.CurrentAgeCategory.id).value_or(0);
  // With four categories the range is 0 to 3, so a current id of 7 would start the switcher at 3.
  // An id that can't be parsed starts it at 0.
  switcher.emplace(0, std::max(last, 0), std::clamp(current, 0, std::max(last, 0)));
  UpdateText();
  if (engine::Slider* s = gamedurationSlider.get()) {
    s->SetMinValue(kMinDuration);
    s->SetMaxValue(kMaxDuration);
    // The slider stands for timed training whichever question type is current, so it shows
    // that time (the current type's time may be a per-question one, such as 5 seconds).
    const float time = TimedTrainingTime();
    // The value is set before the listener is connected, so opening the screen doesn't write the
    // time back to the settings. That is also why the label is filled here by hand.
    s->SetValueWithoutNotify(time);
    MenuWidgets::SetLabel(gamedurationTime.get(),
                          std::to_string(static_cast<int>(Rounding::RoundHalfEvenF(time, 0))));
    // The handler captures this, so the connection must end with OnDisable; OnEnable makes a new
    // one.
    listener_ = s->onValueChanged.Connect([this](float v) { OnChangeMaxTime(v); });
  }
}

void DifficultySwitcher::OnDisable() {
  listener_.Disconnect();
}

void DifficultySwitcher::UpdateText() {
  MenuWidgets::SetLabel(title.get(), GameText::Translate("difficulty_level", true));
  const std::optional<int> id =
      MenuText::ParseIndex(ModeController::Instance().CurrentAgeCategory.id);
  // An id that isn't a number is passed on as -1, so the title doesn't pretend to be that of level
  // 0.
  MenuWidgets::SetLabel(desc.get(), MenuText::DifficultyTitle(id.value_or(-1)));
}

void DifficultySwitcher::NextAgeCategory() {
  // The switcher exists only after the first OnEnable; before that a tap does nothing.
  if (switcher) switcher->Next([this](int32_t v) { HandleChangedDifficulty(v); });
}

void DifficultySwitcher::PrevAgeCategory() {
  engine::Log::Debug("Prev");
  if (switcher) switcher->Prev([this](int32_t v) { HandleChangedDifficulty(v); });
}

void DifficultySwitcher::HandleChangedDifficulty(int value) {
  // Must come before UpdateText, which reads the category back from ModeController.
  ModeController::Instance().ChangeCurrentDifficulty(value);
  UpdateText();
}

float DifficultySwitcher::TimedTrainingTime() {
  // The shortest time is the answer when training has no Chronometer entry.
  float time = kMinDuration;
  for (const ModeEntity& mode : ModeController::Modes()) {
    if (mode.id != ModeEnums::Type::Training) continue;
    for (const QuestionTypeEntity& settings : mode.questionTypeEntities) {
      if (settings.type == QuestionEnums::Type::Chronometer) time = settings.time;
    }
  }
  // Keeps a setting outside the slider's range from reaching it: 5 becomes 30, and 400 becomes
  // 300.
  return std::clamp(time, kMinDuration, kMaxDuration);
}

void DifficultySwitcher::OnChangeMaxTime(float value) {
  // Halves go to the even number, so 62.5 gives 62 and 63.5 gives 64. The label and the stored
  // time both use the rounded value and can't differ.
  const float t = Rounding::RoundHalfEvenF(value, 0);
  MenuWidgets::SetLabel(gamedurationTime.get(), std::to_string(static_cast<int>(t)));
  ModeAssets::SetQuestionTypeTime(ModeEnums::Type::Training, QuestionEnums::Type::Chronometer, t);
}
