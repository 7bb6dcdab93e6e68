#pragma once

#include <cstdint>
#include <string>

namespace OperationEnums {

enum class Operation : int32_t { Addition = 0, Subtraction = 1, Multiplication = 2, Division = 3 };

inline constexpr int kOperationCount = 4;

// "+", "-", "x" (the letter) and "÷".
const std::string& GetOperationSymbol(Operation operation);
// The statistics term (a localisation key) of an operation.
const std::string& GetOperationTerm(Operation operation);
// The translated statistics text of an operation.
std::string GetOperationStringRAW(Operation operation);

}  // namespace OperationEnums
