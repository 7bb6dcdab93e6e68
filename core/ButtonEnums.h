#pragma once

#include <cstdint>
#include <string>

namespace ButtonEnums {

enum class TextType : int32_t { Yes = 0, Quit = 1, Cancel = 2, No = 3 };

// The caption of a confirmation button (a plain text, not a term).
const std::string& GetTypeString(TextType type);

}  // namespace ButtonEnums
