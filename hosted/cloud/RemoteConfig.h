#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hosted/cloud/CloudTypes.h"

namespace hosted {

class CloudClient;

enum class FetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };
enum class ValueSource { Static, Default, Remote };

struct ConfigInfo {
  FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
  std::int64_t fetchTimeMs = 0;         // UTC time of the last successful fetch
  std::int64_t throttledEndTimeMs = 0;  // UTC time until which fetches are throttled
};

// One value, kept as text and read in the form the caller wants.
struct ConfigValue {
  std::string text;
  ValueSource source = ValueSource::Static;
  const std::string& StringValue() const { return text; }
  // "true", "1", "yes", "on" (any case) are true; everything else is false.
  bool BooleanValue() const;
  // 0 when the text is not a whole number.
  std::int64_t LongValue() const;
  // 0 when the text is not a number.
  double DoubleValue() const;
};

using ConfigDefault = std::variant<std::string, bool, std::int64_t, double>;

// The remote configuration of one instance. Reads give the activated value, else the default.
// Fetched and activated values are kept in the data folder, so they hold in later starts.
class RemoteConfig {
 public:
  using Done = std::function<void(TaskStatus)>;
  using ActivateDone = std::function<void(TaskStatus, bool activated)>;
  enum class ForcedFetch { Success, Throttled, Error, Pending };

  RemoteConfig(CloudClient& client, std::string instance);

  const std::string& Instance() const { return instance_; }
  void SetDefaults(const std::map<std::string, ConfigDefault>& defaults, Done done);
  // Asks the service unless values fetched less than `cacheAgeSeconds` ago are at hand.
  void Fetch(std::int64_t cacheAgeSeconds, Done done);
  void Activate(ActivateDone done);
  void FetchAndActivate(ActivateDone done);
  const ConfigInfo& Info() const { return info_; }
  std::vector<std::string> Keys() const;
  ConfigValue GetValue(const std::string& key) const;

  // Test hook: the next fetch ends this way without asking the service.
  void ForceNextFetch(ForcedFetch outcome, std::int64_t throttleSeconds = 3600);

 private:
  void Load();
  void Save() const;
  void FinishFetch(std::optional<std::map<std::string, std::string>> values,
                   FetchFailureReason reason, Done done);

  CloudClient& client_;
  std::string instance_;
  std::map<std::string, std::string> defaults_;
  std::map<std::string, std::string> fetched_;
  std::map<std::string, std::string> active_;
  bool hasFetched_ = false;
  ConfigInfo info_;
  std::optional<ForcedFetch> forced_;
  std::int64_t forcedThrottleSeconds_ = 3600;
};

}  // namespace hosted
