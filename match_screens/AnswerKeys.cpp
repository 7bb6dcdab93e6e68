/*
 * Replaces each button's shortcuts with the keys listed at its own position; missing buttons are
 * skipped, and buttons beyond the key list end up without shortcuts.
 */
#include "match_screens/AnswerKeys.h"

#include "engine/ui/Button.h"
#include "match_screens/ResultButton.h"

void AnswerKeys::Apply(const std::vector<engine::Ref<ResultButton>>& buttons) const {
  for (size_t i = 0; i < buttons.size(); ++i) {
    ResultButton* button = buttons[i].get();
    engine::Button* widget = button ? button->thisButton.get() : nullptr;
    if (!widget) continue;
    widget->ClearShortcuts();
    if (i >= keys.size()) continue;
    for (const std::string& key : keys[i]) widget->AddShortcut(key);
  }
}
