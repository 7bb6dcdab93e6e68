#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace CloudMsgEnums {

// The type of a chat or push message, carried as decimal text.
enum class Type : int32_t {
  Invitation = 0,
  PrivateInvitation = 1,
  RefuseChallenge = 2,
  RefusePrivatelyChallenge = 3,
  RequestMakeFriend = 4,
  Unfriend = 5,
  AcceptFriend = 6,
  RefuseFriend = 7,
  CheckRoute = 8,
  Refresh = 9,
};

// The message type written in `text`. Text that is not a decimal number, or a number outside
// 0 to 9, is unknown: the result is empty and a log line says so; the caller drops the message.
std::optional<Type> GetType(std::string_view text);

}  // namespace CloudMsgEnums
