#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Profile;

namespace DifficultyEnums {

enum class Type : int32_t { Elementary = 0, Intermediate = 1, Advance = 2 };

inline constexpr int kDifficultyCount = 3;

const std::string& GetDifficultyTerm(Type type);
// The translated title of a difficulty.
std::string GetDifficultyString(Type type);
// The recommended-grade texts, built once in the language current at the first call.
const std::array<std::string, kDifficultyCount>& DifficultyRecommendedGrade();
// The recommended-grade text of a difficulty, built afresh in the current language.
std::string BuildRecommendedGrade(Type type);

// The tooltip of a difficulty: its title, the operand ranges of the age band with the same
// index, and its recommended grade. A band without profiles (or without an entry) lists none.
std::string GetDifficultyTooltip(Type type);
std::string GetDifficultyTooltip(Type type, const std::vector<Profile>& profiles);

}  // namespace DifficultyEnums
