#pragma once

#include <array>
#include <cstdint>
#include <string>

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
}  // namespace DifficultyEnums
