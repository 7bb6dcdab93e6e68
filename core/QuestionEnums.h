#pragma once

#include <cstdint>
#include <string>

namespace QuestionEnums {

// Boolean: a true/false statement; Chronometer: four answers against the clock.
enum class Type : int32_t { Boolean = 0, Chronometer = 1, Minigame2048 = 2 };

const std::string& GetTypeTerm(Type type);
const std::string& GetTypeLogString(Type type);
const std::string& GetTypeName(Type type);
// The translated display text, without and with the right-to-left correction.
std::string GetTypeString(Type type);
std::string GetTypeStringCorrected(Type type);

}  // namespace QuestionEnums
