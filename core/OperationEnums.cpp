/*
 * Looks up an operation's symbol and statistics term by its enumerator value, and translates the
 * term when display text is wanted.
 */
#include "core/OperationEnums.h"

#include <array>

#include "core/GameText.h"
#include "core/TableLookup.h"

namespace OperationEnums {
namespace {
// Entries stand in enumerator order, so Multiplication, 2, picks "x"; reordering one side alone
// would mislabel operations.
const std::array<std::string, kOperationCount> kSymbols = {"+", "-", "x", "÷"};
const std::array<std::string, kOperationCount> kTerms = {
    "Text_desc_stats_addition", "Text_desc_stats_substraction", "Text_desc_stats_multiplication",
    "Text_desc_stats_division"};
}  // namespace

const std::string& GetOperationSymbol(Operation operation) {
  return TableLookup::TextAt(kSymbols, static_cast<int>(operation), "Operation");
}
const std::string& GetOperationTerm(Operation operation) {
  return TableLookup::TextAt(kTerms, static_cast<int>(operation), "Operation");
}

std::string GetOperationStringRAW(Operation operation) {
  const std::string& term = GetOperationTerm(operation);
  return term.empty() ? term : GameText::Translate(term, false);
}

}  // namespace OperationEnums
