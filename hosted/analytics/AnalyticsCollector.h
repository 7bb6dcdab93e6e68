#pragma once

#include <cstdint>
#include <deque>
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

// How much of the analytics a collector keeps: the log file's size cap and the events held in
// memory.
struct AnalyticsLimits {
  std::uint64_t maxFileBytes = 1024 * 1024;
  std::size_t maxMemoryEvents = 10000;
};

// Stand-in for the cloud platform's analytics collection. When a log file is given, each event
// is appended to it as one JSON object a line:
//   {"time":1700000000000,"name":"btn_Menu_Play","parameters":{"level":3}}
// Every line is flushed as it is written; a torn last line is skipped by ReadLog. At its size
// cap the file is rotated: it becomes "<name>.1<extension>" (replacing the one before) and a new
// file starts, so at most two caps' worth of events are kept on the disk.
// Memory keeps only what is not written (all events when there is no file, or while the file
// fails), and at most limits.maxMemoryEvents of those, the oldest dropped first.
// Events logged while collection is off are dropped. Thread-safe.
class AnalyticsCollector {
 public:
  // The service's own names for its standard events.
  static constexpr std::string_view kScreenViewEvent = "screen_shown";
  static constexpr std::string_view kScreenNameParameter = "ScreenName";
  static constexpr std::string_view kEarnCurrencyEvent = "currency_earned";
  static constexpr std::string_view kSpendCurrencyEvent = "currency_spent";

  using TimeSource = std::function<std::int64_t()>;
  using Limits = struct AnalyticsLimits;

  struct Outcome {
    bool ok = true;
    std::string error;
  };

  // An empty path keeps events in memory only; an empty time source reads the wall clock.
  explicit AnalyticsCollector(std::filesystem::path logFile = {}, TimeSource now = {},
                              AnalyticsLimits limits = {});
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

  // The events held in memory: those not written to the log file.
  std::vector<AnalyticsRecord> Events() const;
  std::vector<std::string> EventNames() const;
  // The file the log rotates into.
  std::filesystem::path RotatedFile() const;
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
  // Writes the record; false when it could not be written.
  bool Append(const AnalyticsRecord& record);
  void Keep(AnalyticsRecord record);

  mutable std::mutex mutex_;
  std::filesystem::path logFile_;
  TimeSource now_;
  AnalyticsLimits limits_;
  std::ofstream out_;
  std::uint64_t fileBytes_ = 0;
  bool fileFailed_ = false;
  bool enabled_ = false;
  std::optional<std::string> enableFailure_;
  std::deque<AnalyticsRecord> events_;
  std::map<std::string, std::string, std::less<>> userProperties_;
  std::string userId_;
  std::string instanceId_;
};

}  // namespace hosted
