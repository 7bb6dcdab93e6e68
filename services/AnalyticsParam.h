#pragma once

#include <cstdint>
#include <string>

// One typed analytics parameter built by game code. Type: 0 text, 1 double, 2 64-bit
// integer, 3 32-bit integer. Setting the text or the 32-bit value also sets the type; the
// double and 64-bit values are read only (game code builds only text and int parameters).
class AnalyticsParam {
 public:
  static constexpr int kString = 0;
  static constexpr int kDouble = 1;
  static constexpr int kLong = 2;
  static constexpr int kInt = 3;

  AnalyticsParam() = default;
  AnalyticsParam(std::string name, std::string value)
      : name_(std::move(name)), stringValue_(std::move(value)), type_(kString) {}
  AnalyticsParam(std::string name, const char* value)
      : AnalyticsParam(std::move(name), std::string(value ? value : "")) {}
  AnalyticsParam(std::string name, std::int32_t value)
      : name_(std::move(name)), intValue_(value), type_(kInt) {}

  const std::string& StringValue() const { return stringValue_; }
  void SetStringValue(std::string value) {
    stringValue_ = std::move(value);
    type_ = kString;
  }
  double DoubleValue() const { return doubleValue_; }
  std::int64_t LongValue() const { return longValue_; }
  std::int32_t IntValue() const { return intValue_; }
  void SetIntValue(std::int32_t value) {
    intValue_ = value;
    type_ = kInt;
  }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int Type() const { return type_; }
  void SetType(int type) { type_ = type; }

 private:
  std::string name_;
  std::string stringValue_;
  double doubleValue_ = 0.0;
  std::int64_t longValue_ = 0;
  std::int32_t intValue_ = 0;
  int type_ = kString;
};
