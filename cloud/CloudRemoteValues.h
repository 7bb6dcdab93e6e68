#pragma once

#include <map>
#include <string>

#include "core/RemoteConfigDefaults.h"
#include "hosted/cloud/RemoteConfig.h"

// The game's reader of the default remote-configuration instance of the current engine's cloud
// client: the activated value of a key, else its registered default. A key the instance does
// not know, or a value that is not of the asked form, reads as absent, so the getter answers
// its own default.
class CloudRemoteValues final : public IRemoteConfigValues {
 public:
  std::optional<double> GetNumber(std::string_view key) const override;
  std::optional<std::string> GetString(std::string_view key) const override;
  std::optional<bool> GetBool(std::string_view key) const override;

  // The game's keys with their defaults, in the platform's form (numbers as the single-precision
  // values they are registered as).
  static std::map<std::string, hosted::ConfigDefault> Defaults();
};
