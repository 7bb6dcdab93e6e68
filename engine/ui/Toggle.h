#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

// An on/off switch. A click flips it (when interactable); in a group that allows no
// switch-off, clicking the toggle that is on leaves it on. The checkmark graphic is drawn
// only while the toggle is on.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;  // the checkmark
  Signal<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  void Awake() override;
  void OnEnable() override;
  void Start() override { RefreshGraphic(); }
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(PointerEventData& event) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void RefreshGraphic();

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  const std::vector<Ref<Toggle>>& Toggles() const { return toggles_; }
  void SetAllTogglesOff(bool notify = true);

  void Start() override;

 private:
  friend class Toggle;
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);
  void TurnOthersOff(Toggle& on, bool notify);
  void EnsureValidState();

  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
