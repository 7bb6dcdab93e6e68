#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A push button. onClick fires on a primary click while the button is interactable. Key
// shortcuts ("Escape", "Return", "1", ...; case does not matter) tap the button exactly like
// a pointer would, when the button is the topmost widget at its centre.
class Button : public Selectable, public IPointerClickHandler, public IShortcutTarget {
 public:
  Signal<> onClick;

  void AddShortcut(std::string key) { shortcuts_.push_back(std::move(key)); }
  void ClearShortcuts() { shortcuts_.clear(); }
  const std::vector<std::string>& Shortcuts() const { return shortcuts_; }
  bool MatchesShortcut(std::string_view key) const override;

  void OnPointerClick(PointerEventData& event) override;

 private:
  std::vector<std::string> shortcuts_;
};

// Case-insensitive comparison of key names.
bool SameKey(std::string_view a, std::string_view b);

}  // namespace engine
