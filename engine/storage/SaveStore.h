#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/Database.h"
#include "engine/storage/Image.h"

namespace engine {

namespace save_detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Whether `json` holds a value of T exactly: no number becomes a bool, no fraction is cut to a
// whole number, no number leaves the range of T. Types with their own JSON conversion (records)
// are checked by that conversion.
template <typename T>
bool Holds(const nlohmann::json& json) {
  if constexpr (std::is_same_v<T, bool>) {
    return json.is_boolean();
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    using Whole = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                              std::type_identity<T>>::type;
    if (json.is_number_unsigned()) {
      return json.get<std::uint64_t>() <=
             static_cast<std::uint64_t>(std::numeric_limits<Whole>::max());
    }
    if (!json.is_number_integer()) return false;
    const auto value = json.get<std::int64_t>();
    return value >= static_cast<std::int64_t>(std::numeric_limits<Whole>::min()) &&
           (value < 0 || static_cast<std::uint64_t>(value) <=
                             static_cast<std::uint64_t>(std::numeric_limits<Whole>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    return json.is_number();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return json.is_string();
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) return false;
    for (const auto& element : json) {
      if (!Holds<typename T::value_type>(element)) return false;
    }
    return true;
  } else {
    return true;
  }
}

}  // namespace save_detail

// The typed save-file store: values (bool, whole numbers, floats, strings, lists of them, and any
// type with a JSON conversion) kept as JSON text per key in the game's database, and PNG images
// kept as plain files at exact paths. Every Save is on the disk when it returns. A Load of a
// missing key, of a value of another type or of text that does not decode yields the caller's
// default.
class SaveStore {
 public:
  // Creates the store's table in `database` when it is missing.
  explicit SaveStore(std::shared_ptr<base::Database> database);

  // False (logged) when the value cannot be encoded (text that is not UTF-8, a number that is
  // not finite) or stored.
  template <typename T>
  bool Save(std::string_view key, const T& value) {
    return SaveJson(key, nlohmann::json(value));
  }
  bool Save(std::string_view key, const char* value) { return Save(key, std::string(value)); }

  template <typename T>
  T Load(std::string_view key, T defaultValue) const {
    std::optional<nlohmann::json> json = LoadJson(key);
    if (!json) return defaultValue;
    if (!save_detail::Holds<T>(*json)) {
      LogMistyped(key);
      return defaultValue;
    }
    try {
      return json->get<T>();
    } catch (const nlohmann::json::exception& error) {
      LogUndecodable(key, error.what());
      return defaultValue;
    }
  }
  std::string Load(std::string_view key, const char* defaultValue) const {
    return Load<std::string>(key, std::string(defaultValue));
  }

  bool Exists(std::string_view key) const;
  bool Delete(std::string_view key);

  // Writes `image` as a PNG file at `path`, replacing the file at once (never half written).
  static bool SaveImage(const std::filesystem::path& path, const Image& image);
  // The PNG file at `path`; nullopt when it is missing, not a PNG or cannot be decoded (logged
  // unless missing).
  static std::optional<Image> LoadImage(const std::filesystem::path& path);

  // PNG bytes in memory (the file functions above use these).
  static std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image);
  static std::optional<Image> DecodePng(const std::vector<std::uint8_t>& bytes);

 private:
  bool SaveJson(std::string_view key, const nlohmann::json& json);
  // The stored JSON, or nullopt when the key is missing or its text does not decode (logged).
  std::optional<nlohmann::json> LoadJson(std::string_view key) const;
  static void LogMistyped(std::string_view key);
  static void LogUndecodable(std::string_view key, std::string_view why);

  std::shared_ptr<base::Database> database_;
};

}  // namespace engine
