#pragma once

#include <optional>
#include <string_view>

#include "core/BaseDialog.h"
#include "engine/core/Ref.h"

namespace engine {
class InputField;
}

// The bot-rank dialog: showing it takes the rank typed in its field as the player's rank for
// the bot.
class SelectBotDialog : public BaseDialog {
 public:
  engine::Ref<engine::InputField> inputField;

  void EnableHud() override;
  // Empty, non-numeric and out-of-range text keeps the current rank (logged).
  void TakeRank();
  // The rank a typed text stands for: a decimal integer, spaces around it allowed.
  static std::optional<int> ParseRank(std::string_view text);
};
