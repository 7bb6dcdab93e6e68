#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Database.h"

namespace engine {

// The key-value preference store: 32-bit ints, 32-bit floats and UTF-8 strings under literal
// keys. Nothing is cached and there is nothing to flush: every Set and Delete is on the disk when
// it returns. A key holds one value of one type; a Set of another type replaces it, and a Get of
// another type than the stored one yields the caller's default.
class Preferences {
 public:
  // Creates the store's table in `database` when it is missing.
  explicit Preferences(std::shared_ptr<base::Database> database);

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // False (logged) when the value could not be stored.
  bool SetInt(std::string_view key, std::int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  // Removes every preference (the typed save-file store is not touched).
  bool DeleteAll();

 private:
  enum class Type : std::int64_t { Int = 1, Float = 2, String = 3 };

  template <typename Bind>
  bool Set(std::string_view key, Type type, Bind&& bindValue);

  std::shared_ptr<base::Database> database_;
};

}  // namespace engine
