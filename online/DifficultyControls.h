#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BaseDialog.h"
#include "core/DifficultyEnums.h"
#include "core/MenuText.h"
#include "core/PopupHost.h"
#include "core/Switcher.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/input/PointerEvents.h"

namespace engine {
class Slider;
class Text;
class Toggle;
class ToggleGroup;
class UiImage;
}  // namespace engine

// The age slider of the age-category panel: whole steps 0..3, one per age band, starting at the
// stored difficulty (the oldest band when none is stored), its description following the value.
class AgeCategorySlider : public BaseDialog, public IAgeCategoryValue {
 public:
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Text> desc;

  void OnEnable() override;
  void Update() override;
  float SliderValue() const override;
};

// The press-and-hold explanation of a difficulty toggle: fades in 0.3 s after it shows.
class Tooltip : public engine::Component {
 public:
  engine::Ref<engine::UiImage> background;
  engine::Ref<engine::Text> content;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void SetText(const std::string& text, DifficultyEnums::Type type);

 private:
  void SetAlpha(float backgroundAlpha, float contentAlpha);
  double shown_ = 0;
};

// One toggle of the difficulty selector: its level's title, the tooltip while pressed.
class DifficultyToggle : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
 public:
  int type = 0;  // the age band it stands for
  engine::Ref<engine::Text> text;
  engine::Ref<engine::GameObject> tooltips;

  void OnEnable() override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
  engine::Toggle* ToggleWidget() const;
};

// The difficulty toggles of the difficulty and profile panels: one per age band, at most one on.
class DifficultySelector : public engine::Component, public IDifficultyIndex {
 public:
  std::vector<engine::Ref<DifficultyToggle>> toggles;
  engine::Ref<engine::ToggleGroup> toggleGroup;

  void OnEnable() override;
  void RefreshButtons(int index);
  // The band of the toggle that is on; none when every toggle is off.
  std::optional<int> ActiveIndex() const;
  // For the popup host: with no toggle on, the stored difficulty is kept.
  int GetActiveIndex() const override;
};

// The previous/next difficulty switcher of the training select screen, with the duration slider
// of timed training.
class DifficultySwitcher : public engine::Component {
 public:
  static constexpr float kMinDuration = 30;
  static constexpr float kMaxDuration = 300;

  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> desc;
  engine::Ref<engine::Slider> gamedurationSlider;
  engine::Ref<engine::Text> gamedurationTime;
  std::optional<Switcher> switcher;

  void OnEnable() override;
  void OnDisable() override;
  void UpdateText();
  void NextAgeCategory();
  void PrevAgeCategory();
  void HandleChangedDifficulty(int value);
  void OnChangeMaxTime(float value);
  // The time of timed training, the one the slider sets, within the slider's range.
  static float TimedTrainingTime();

 private:
  engine::ScopedConnection listener_;
};
