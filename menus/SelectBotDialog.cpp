/*
 * Reads a bot rank from the dialog's text field each time the dialog's HUD is enabled, and passes
 * it on only when the text parses.
 */
#include "menus/SelectBotDialog.h"

#include <string>

#include "core/MenuText.h"
#include "engine/core/Log.h"
#include "engine/ui/InputField.h"
#include "match/BotController.h"

void SelectBotDialog::EnableHud() {
  BaseDialog::EnableHud();
  TakeRank();
}

void SelectBotDialog::TakeRank() {
  const engine::InputField* field = inputField.get();
  if (!field) return;
  const std::optional<int> rank = ParseRank(field->text());
  if (!rank) {
    engine::Log::Warning("[SelectBotDialog] Not a rank, the bot keeps its rank: \"" +
                         field->text() + "\"");
    return;
  }
  BotControllerExtension::SetPlayerRank(this, *rank);
}

std::optional<int> SelectBotDialog::ParseRank(std::string_view text) {
  constexpr std::string_view kSpaces = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return std::nullopt;
  // Text of spaces alone has already returned, so `last` is a real position here. Both ends count:
  // " 42 " gives first 1, last 2, length 2.
  const size_t last = text.find_last_not_of(kSpaces);
  return MenuText::ParseIndex(text.substr(first, last - first + 1));
}
