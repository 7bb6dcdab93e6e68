#pragma once

#include <cstdint>
#include <string>

namespace ModeEnums {

enum class Type : int32_t { TwoPlayer = 0, Online = 1, Training = 2 };

// Display term of a mode (a localisation key) and its analytics name.
const std::string& GetModeTerm(Type type);
const std::string& GetModeLogString(Type type);
// The enumerator's own name ("Training"), used in log lines.
const std::string& GetModeName(Type type);
// The translated display text of a mode.
std::string GetModeString(Type type);

}  // namespace ModeEnums
