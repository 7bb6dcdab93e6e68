/*
 * Matches key names to a button's shortcuts, ignoring case byte by byte, and emits onClick for
 * primary clicks while interactable.
 */
#include "engine/ui/Button.h"

#include <cctype>

namespace engine {

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool Button::MatchesShortcut(std::string_view key) const {
  for (const auto& s : shortcuts_) {
    if (SameKey(s, key)) return true;
  }
  return false;
}

void Button::OnPointerClick(PointerEventData& event) {
  if (!event.IsPrimary() || !IsInteractable()) return;
  onClick.Emit();
}

}  // namespace engine
