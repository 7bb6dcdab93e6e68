#pragma once

#include <cstdint>

// The privacy of the room a player prepares (held by the network controller's state machine).
namespace PrivacyEnums {

enum class PrivacyState : int32_t {
  Private = 0,
  Normal = 1,
  JoinPrivateRoom = 2,
  Bot = 3,
};

}  // namespace PrivacyEnums
