/*
 * Turns a question type into texts by using its enum value as an index into parallel tables. The
 * display functions fetch the term first and then translate it.
 */
#include "core/QuestionEnums.h"

#include <array>

#include "core/GameText.h"
#include "core/TableLookup.h"

namespace QuestionEnums {
namespace {
// Entry order must follow the values of Type: Chronometer is 1 and so takes the second entry of
// each table.
const std::array<std::string, 3> kTerms = {
    "Text_desc_button_boolean", "Text_desc_button_chronometer", "Text_desc_button_minigame2048"};
const std::array<std::string, 3> kLogNames = {"truefalse", "multichoice", "minigame2048"};
const std::array<std::string, 3> kNames = {"Boolean", "Chronometer", "Minigame2048"};
}  // namespace

const std::string& GetTypeTerm(Type type) {
  return TableLookup::TextAt(kTerms, static_cast<int>(type), "Question type");
}
const std::string& GetTypeLogString(Type type) {
  return TableLookup::TextAt(kLogNames, static_cast<int>(type), "Question type");
}
const std::string& GetTypeName(Type type) {
  return TableLookup::TextAt(kNames, static_cast<int>(type), "Question type");
}

std::string GetTypeString(Type type) {
  const std::string& term = GetTypeTerm(type);
  // An empty term is returned as it is, without asking for a translation.
  return term.empty() ? term : GameText::Translate(term, false);
}
std::string GetTypeStringCorrected(Type type) {
  const std::string& term = GetTypeTerm(type);
  return term.empty() ? term : GameText::Translate(term, true);
}

}  // namespace QuestionEnums
