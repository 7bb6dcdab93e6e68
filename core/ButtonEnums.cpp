/*
 * Turns a button type into its caption by using the enum value as an index, so kCaptions must keep
 * the order of TextType.
 */
#include "core/ButtonEnums.h"

#include <array>

#include "core/TableLookup.h"

namespace ButtonEnums {
namespace {
const std::array<std::string, 4> kCaptions = {"Yes", "Quit", "Cancel", "No"};
}

const std::string& GetTypeString(TextType type) {
  return TableLookup::TextAt(kCaptions, static_cast<int>(type), "Button text");
}

}  // namespace ButtonEnums
