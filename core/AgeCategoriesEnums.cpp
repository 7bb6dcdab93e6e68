/*
 * Maps a difficulty index to its age-band text by table position, leaving the index check to the
 * shared lookup.
 */
#include "core/AgeCategoriesEnums.h"

#include <array>

#include "core/TableLookup.h"

namespace AgeCategoriesEnums {
namespace {
const std::array<std::string, kAgeCategoryCount> kBands = {"6-7", "8-10", "11-15", "16"};
}

const std::string& GetAgeString(int index) {
  return TableLookup::TextAt(kBands, index, "Age category");
}

}  // namespace AgeCategoriesEnums
