#pragma once

#include <cstdint>
#include <string>

namespace QuestionEnums {

// Boolean: a true/false statement; Chronometer: four answers against the clock.
enum class Type : int32_t { Boolean = 0, Chronometer = 1, Minigame2048 = 2 };

const std::string& GetTypeTerm(Type type);
const std::string& GetTypeLogString(Type type);
const std::string& GetTypeName(Type type);

}  // namespace QuestionEnums
