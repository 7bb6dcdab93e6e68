#pragma once

#include <string>

namespace AgeCategoriesEnums {

inline constexpr int kAgeCategoryCount = 4;

// The age band of a stored difficulty index: "6-7", "8-10", "11-15", "16".
const std::string& GetAgeString(int index);

}  // namespace AgeCategoriesEnums
