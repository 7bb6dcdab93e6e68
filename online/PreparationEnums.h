#pragma once

#include <cstdint>

// Where the preparation room's player stands: still waiting, in another player's room, or in
// a room of their own.
namespace PreparationEnums {

enum class State : int32_t {
  Waiting = 0,
  EnterSomeOneRoom = 1,
  InOwnRoom = 2,
};

}  // namespace PreparationEnums
