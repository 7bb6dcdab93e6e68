#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The game's remote-configuration keys with their built-in defaults, in the order they are
// registered at cloud set-up. Numbers are registered as single-precision values.
struct RemoteConfigDefault {
  std::string key;
  std::variant<float, std::string, bool> value;
};

const std::vector<RemoteConfigDefault>& GameRemoteConfigDefaults();

// What the game reads of the default remote-configuration instance: the current (fetched and
// activated, else default) value of a key, or nothing when the instance does not know it. The
// cloud set-up installs the real reader; without one every getter answers its default.
class IRemoteConfigValues {
 public:
  virtual ~IRemoteConfigValues() = default;
  virtual std::optional<double> GetNumber(std::string_view key) const = 0;
  virtual std::optional<std::string> GetString(std::string_view key) const = 0;
  virtual std::optional<bool> GetBool(std::string_view key) const = 0;
};
