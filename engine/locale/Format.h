#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// One argument of a composite format. Booleans print "True"/"False" and floating-point values
// print their shortest round-trip form ("2", "0.1", "1.5"), as the game's texts expect.
class FormatArg {
 public:
  FormatArg(std::string_view text) : text_(text) {}
  FormatArg(const char* text) : text_(text ? text : "") {}
  FormatArg(const std::string& text) : text_(text) {}
  FormatArg(bool value) : text_(value ? "True" : "False") {}
  FormatArg(char c) : text_(1, c) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value)
      : text_(std::to_string(value)) {}
  FormatArg(double value);
  FormatArg(float value);

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Composite formatting of the form "{0} and {1}": "{index[,alignment][:format]}" items, "{{"
// and "}}" for literal braces. Format strings after ':' are not interpreted (the value prints
// as it is). Malformed text (an unclosed brace, a stray '}', an index without an argument)
// never fails: it is logged and returned unchanged.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatComposite(format, list);
}

}  // namespace engine
