/*
 * Turns a popup kind into its log name, using the kind's number as an index into a table.
 */
#include "core/UIEnums.h"

#include <array>

namespace UIEnums {

std::string_view GetPopupName(Popup popup) {
  // Names stand in the order of the enum's values. Too few of them would still compile and leave
  // empty names at the end.
  static constexpr std::array<std::string_view, kPopupCount> kNames = {
      "None",
      "AgeCategory",
      "Options",
      "Infos",
      "EditProfile",
      "Network2Btn",
      "Network1Btn",
      "OpponentDisconnected",
      "OpponentDisconnectedForever",
      "Pause",
      "Abandon",
      "NetworkRetry",
      "AvatarOption",
      "SearchOpponent",
      "Invitation",
      "RewardedAd",
      "Difficulty"};
  const auto index = static_cast<int32_t>(popup);
  if (index < 0 || index >= kPopupCount) return "?";
  return kNames[static_cast<size_t>(index)];
}

}  // namespace UIEnums
