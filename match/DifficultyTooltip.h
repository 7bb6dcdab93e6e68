#pragma once

#include <string>
#include <vector>

#include "core/DifficultyEnums.h"

struct Profile;

namespace DifficultyEnums {

// The tooltip of a difficulty: its title, the operand ranges of the age band with the same
// index, and its recommended grade. A band without profiles (or without an entry) lists none.
std::string GetDifficultyTooltip(Type type);
std::string GetDifficultyTooltip(Type type, const std::vector<Profile>& profiles);

}  // namespace DifficultyEnums
