/*
 * Keeps each toggle's state, its checkmark and its group in step. A toggle is listed in its group
 * while enabled; Set changes its state, and when it turns on, the group turns the others off.
 * Group members are switched by writing isOn_ directly, so each such place also refreshes the
 * graphic and emits the signal itself.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

void Toggle::Awake() {
  Selectable::Awake();
  RefreshGraphic();
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.get()) g->Register(*this);
  RefreshGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(*this);
  group_ = group;
  // A disabled toggle only remembers the group; OnEnable registers it later.
  if (group && IsActiveAndEnabled()) {
    group->Register(*this);
    if (isOn_) group->TurnOthersOff(*this, true);
  }
}

void Toggle::SetIsOn(bool on) {
  Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
  Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group_.get();
  // The last toggle on in a group without switch-off stays on.
  if (!on && isOn_ && g && !g->allowSwitchOff && IsActiveAndEnabled()) {
    const auto active = g->ActiveToggles();
    // With two toggles on, either may still be switched off; only a sole one is held.
    if (active.size() == 1 && active[0] == this) return;
  }
  if (on == isOn_) return;
  isOn_ = on;
  RefreshGraphic();
  // The others go off, and emit, before this toggle emits, so their listeners already see it on.
  if (on && g && IsActiveAndEnabled()) g->TurnOthersOff(*this, notify);
  if (notify) onValueChanged.Emit(isOn_);
}

void Toggle::RefreshGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& event) {
  if (!event.IsPrimary() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void ToggleGroup::Register(Toggle& toggle) {
  // SetGroup and OnEnable can both register the same toggle, so duplicates are refused.
  for (const auto& t : toggles_) {
    if (t.get() == &toggle) return;
  }
  toggles_.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
  // Expired references are swept out on the same pass.
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
  return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_) {
    if (Toggle* p = t.get(); p && p->isOn_) out.push_back(p);
  }
  return out;
}

void ToggleGroup::TurnOthersOff(Toggle& on, bool notify) {
  // Iterates over a copy because a listener may enable, disable or regroup a toggle, which changes
  // toggles_.
  const auto toggles = toggles_;
  for (const auto& t : toggles) {
    Toggle* p = t.get();
    if (!p || p == &on || !p->isOn_) continue;
    p->isOn_ = false;
    p->RefreshGraphic();
    if (notify) p->onValueChanged.Emit(false);
  }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const auto toggles = toggles_;
  for (const auto& t : toggles) {
    Toggle* p = t.get();
    if (!p || !p->isOn_) continue;
    // Going through Set would keep the last toggle on when allowSwitchOff is false; the direct
    // write turns it off as well.
    p->isOn_ = false;
    p->RefreshGraphic();
    if (notify) p->onValueChanged.Emit(false);
  }
}

void ToggleGroup::Start() {
  EnsureValidState();
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff || AnyTogglesOn() || toggles_.empty()) return;
  // The first in registration order is chosen, and SetIsOn notifies its listeners.
  if (Toggle* first = toggles_.front().get()) first->SetIsOn(true);
}

}  // namespace engine
