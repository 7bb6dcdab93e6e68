/*
 * Parses menu text strictly and picks a title for a difficulty index, trying the level names
 * before the age texts.
 */
#include "core/MenuText.h"

#include <charconv>
#include <system_error>

#include "core/AgeCategoriesEnums.h"
#include "core/DifficultyEnums.h"

namespace MenuText {

std::optional<int> ParseIndex(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  // The rest check rejects trailing characters: "12a" parses 12 but stops at the "a", so no number
  // comes back.
  if (error != std::errc() || rest != end || text.empty()) return std::nullopt;
  return value;
}

std::string DifficultyTitle(int index) {
  if (index >= 0 && index < DifficultyEnums::kDifficultyCount) {
    std::string title =
        DifficultyEnums::GetDifficultyString(static_cast<DifficultyEnums::Type>(index));
    if (!title.empty()) return title;
  }
  if (index >= 0 && index < AgeCategoriesEnums::kAgeCategoryCount) {
    return AgeCategoriesEnums::GetAgeString(index);
  }
  return {};
}

}  // namespace MenuText
