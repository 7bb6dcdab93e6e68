/*
 * Parses a message type from decimal text, ignoring spaces and tabs around it.
 */
#include "core/CloudMsgEnums.h"

#include <charconv>

#include "engine/core/Log.h"

namespace CloudMsgEnums {

std::optional<Type> GetType(std::string_view text) {
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) {
    digits.remove_prefix(1);
  }
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) {
    digits.remove_suffix(1);
  }
  int value = -1;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars stops at the first character that is not a digit, so comparing ptr with end is what
  // rejects "3x". " 7 " gives 7, while "10" and "-1" parse but fail the range test.
  if (digits.empty() || ec != std::errc() || ptr != end || value < 0 ||
      value > static_cast<int>(Type::Refresh)) {
    engine::Log::Warningf("[CloudMsgEnums] Unknown message type \"{}\", message dropped", text);
    return std::nullopt;
  }
  return static_cast<Type>(value);
}

}  // namespace CloudMsgEnums
