#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hosted {

// One value of an analytics parameter: text, double or 64-bit integer.
using AnalyticsValue = std::variant<std::string, double, std::int64_t>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;

  bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsRecord {
  std::int64_t timeMs = 0;  // milliseconds since the epoch
  std::string name;
  std::vector<AnalyticsParameter> parameters;

  bool operator==(const AnalyticsRecord&) const = default;
};

// Stand-in for the cloud platform's analytics collection. Each event is kept in memory and,
// when a log file is given, appended to it as one JSON object a line:
//   {"time":1700000000000,"name":"btn_Menu_Play","parameters":{"level":3}}
// Every line is flushed as it is written; a torn last line is skipped by ReadLog.
// Events logged while collection is off are dropped. Thread-safe.
class AnalyticsCollector {
 public:
  // The service's own names for its standard events.
  static constexpr std::string_view kScreenViewEvent = "screen_shown";
  static constexpr std::string_view kScreenNameParameter = "ScreenName";
  static constexpr std::string_view kEarnCurrencyEvent = "currency_earned";
  static constexpr std::string_view kSpendCurrencyEvent = "currency_spent";

  using TimeSource = std::function<std::int64_t()>;

  struct Outcome {
    bool ok = true;
    std::string error;
  };

  // An empty path keeps events in memory only; an empty time source reads the wall clock.
  explicit AnalyticsCollector(std::filesystem::path logFile = {}, TimeSource now = {});
  AnalyticsCollector(const AnalyticsCollector&) = delete;
  AnalyticsCollector& operator=(const AnalyticsCollector&) = delete;

  Outcome SetCollectionEnabled(bool enabled);
  bool CollectionEnabled() const;
  // Makes the next calls to SetCollectionEnabled(true) fail with this text (tests);
  // nullopt lets them succeed again.
  void SetEnableFailure(std::optional<std::string> error);

  void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters = {});
  void LogScreenView(std::string_view screenName);
  void SetUserProperty(std::string_view name, std::string_view value);
  void SetUserId(std::string_view id);

  std::vector<AnalyticsRecord> Events() const;
  std::vector<std::string> EventNames() const;
  std::optional<std::string> UserProperty(std::string_view name) const;
  std::string UserId() const;
  // The identifier the platform gives this installation of the app (fixed per collector).
  const std::string& InstanceId() const { return instanceId_; }
  const std::filesystem::path& LogFile() const { return logFile_; }

  // Reads a log written by a collector; lines that are not whole, valid records are skipped.
  static std::vector<AnalyticsRecord> ReadLog(const std::filesystem::path& file);
  static std::string ToJsonLine(const AnalyticsRecord& record);
  static std::optional<AnalyticsRecord> FromJsonLine(std::string_view line);

 private:
  void Append(const AnalyticsRecord& record);

  mutable std::mutex mutex_;
  std::filesystem::path logFile_;
  TimeSource now_;
  std::ofstream out_;
  bool fileFailed_ = false;
  bool enabled_ = false;
  std::optional<std::string> enableFailure_;
  std::vector<AnalyticsRecord> events_;
  std::map<std::string, std::string, std::less<>> userProperties_;
  std::string userId_;
  std::string instanceId_;
};

}  // namespace hosted
