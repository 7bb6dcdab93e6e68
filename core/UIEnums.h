#pragma once

#include <cstdint>
#include <string_view>

// The popup kinds of the popup host: each is one combination of the generic panel's parts, or
// a named popup the host opens. Kinds 5, 6 and 12 have no parts or texts of their own.
namespace UIEnums {

enum class Popup : int32_t {
  None = 0,
  AgeCategory = 1,
  Options = 2,
  Infos = 3,
  EditProfile = 4,
  Network2Btn = 5,
  Network1Btn = 6,
  OpponentDisconnected = 7,
  OpponentDisconnectedForever = 8,
  Pause = 9,
  Abandon = 10,
  NetworkRetry = 11,
  AvatarOption = 12,
  SearchOpponent = 13,
  Invitation = 14,
  RewardedAd = 15,
  Difficulty = 16,
};

inline constexpr int kPopupCount = 17;

// The kind's name as log lines show it ("Pause"); "?" outside the list.
std::string_view GetPopupName(Popup popup);

}  // namespace UIEnums
