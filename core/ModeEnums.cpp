/*
 * Maps each mode to its fixed texts through arrays indexed by the enumerator's value, and
 * translates the display term on request.
 */
#include "core/ModeEnums.h"

#include <array>

#include "core/GameText.h"
#include "core/TableLookup.h"

namespace ModeEnums {
namespace {
// The order of all three arrays must follow Type: Online is 1 and so picks the second entry.
const std::array<std::string, 3> kTerms = {"Text_title_button_twoplayermode",
                                           "Text_title_button_onlinemode", "training"};
const std::array<std::string, 3> kLogNames = {"twoplayer", "online", "training"};
const std::array<std::string, 3> kNames = {"TwoPlayer", "Online", "Training"};
}  // namespace

const std::string& GetModeTerm(Type type) {
  return TableLookup::TextAt(kTerms, static_cast<int>(type), "Mode");
}
const std::string& GetModeLogString(Type type) {
  return TableLookup::TextAt(kLogNames, static_cast<int>(type), "Mode");
}
const std::string& GetModeName(Type type) {
  return TableLookup::TextAt(kNames, static_cast<int>(type), "Mode");
}

std::string GetModeString(Type type) {
  const std::string& term = GetModeTerm(type);
  // An empty term is returned as it is and never reaches the translation.
  return term.empty() ? term : GameText::Translate(term, true);
}

}  // namespace ModeEnums
