/*
 * Records named events with a time and typed parameters, as JSON lines in a log file or else in a
 * bounded queue in memory. LogEvent stamps a record and offers it to Append; what Append refuses
 * goes to Keep. The first failure to open or write the file sets fileFailed_, and from then on the
 * collector uses memory only. ReadLog goes the other way, turning lines back into records through
 * FromJsonLine. Append and Keep take no lock themselves and rely on LogEvent holding the mutex.
 */
#include "hosted/analytics/AnalyticsCollector.h"

#include <fmt/format.h>

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "base/Log.h"

namespace hosted {
namespace {

using Json = nlohmann::ordered_json;

std::int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Integers are stored as signed 64-bit values; larger ones are not ours.
bool FitsInt64(const Json& value) {
  // The unsigned case must come first, because is_number_integer is true for unsigned values too.
  // 9223372036854775808, one above the signed maximum, is refused here.
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  }
  return value.is_number_integer();
}

std::string RandomInstanceId() {
  std::random_device device;
  // Two 32-bit draws make up the 64-bit seed, and two outputs of 16 hex digits each give a
  // 32-character id.
  std::mt19937_64 bits((std::uint64_t{device()} << 32) ^ device());
  return fmt::format("{:016x}{:016x}", bits(), bits());
}

}  // namespace

AnalyticsCollector::AnalyticsCollector(std::filesystem::path logFile, TimeSource now,
                                       AnalyticsLimits limits)
    : logFile_(std::move(logFile)),
      now_(now ? std::move(now) : TimeSource(WallClockMs)),
      limits_(limits),
      instanceId_(RandomInstanceId()) {}

std::filesystem::path AnalyticsCollector::RotatedFile() const {
  if (logFile_.empty()) return {};
  auto rotated = logFile_;
  // The ".1" goes before the extension: "events.jsonl" rotates into "events.1.jsonl".
  rotated.replace_filename(logFile_.stem().string() + ".1" + logFile_.extension().string());
  return rotated;
}

AnalyticsCollector::Outcome AnalyticsCollector::SetCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  // Only switching on can fail, and a failure leaves enabled_ as it was.
  if (enabled && enableFailure_) return {false, *enableFailure_};
  enabled_ = enabled;
  return {};
}

bool AnalyticsCollector::CollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void AnalyticsCollector::SetEnableFailure(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  enableFailure_ = std::move(error);
}

void AnalyticsCollector::LogEvent(std::string_view name,
                                  std::vector<AnalyticsParameter> parameters) {
  std::lock_guard lock(mutex_);
  if (!enabled_) {
    base::Log::Debugf("[Analytics] collection is off; dropped \"{}\"", name);
    return;
  }
  // The time source runs with the mutex held, so it must not call back into the collector.
  AnalyticsRecord record{now_(), std::string(name), std::move(parameters)};
  // Append only reads the record, so it is still whole and can be moved into memory when the write
  // fails.
  if (!Append(record)) Keep(std::move(record));
}

void AnalyticsCollector::Keep(AnalyticsRecord record) {
  // Adding comes before trimming, so a limit of 0 keeps nothing, and with a limit of 2 adding C to
  // A, B leaves B, C.
  events_.push_back(std::move(record));
  while (events_.size() > limits_.maxMemoryEvents) events_.pop_front();
}

void AnalyticsCollector::LogScreenView(std::string_view screenName) {
  // LogEvent takes the mutex, which is not recursive, so locking it here as well would deadlock.
  LogEvent(kScreenViewEvent,
           {{std::string(kScreenNameParameter), AnalyticsValue(std::string(screenName))}});
}

void AnalyticsCollector::SetUserProperty(std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  // Stored even while collection is off; neither user properties nor the user id are written into
  // the event lines.
  userProperties_.insert_or_assign(std::string(name), std::string(value));
}

void AnalyticsCollector::SetUserId(std::string_view id) {
  std::lock_guard lock(mutex_);
  userId_ = id;
}

std::vector<AnalyticsRecord> AnalyticsCollector::Events() const {
  std::lock_guard lock(mutex_);
  return {events_.begin(), events_.end()};
}

std::vector<std::string> AnalyticsCollector::EventNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  names.reserve(events_.size());
  for (const auto& e : events_) names.push_back(e.name);
  return names;
}

std::optional<std::string> AnalyticsCollector::UserProperty(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = userProperties_.find(name);
  if (it == userProperties_.end()) return std::nullopt;
  return it->second;
}

std::string AnalyticsCollector::UserId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

bool AnalyticsCollector::Append(const AnalyticsRecord& record) {
  if (logFile_.empty() || fileFailed_) return false;
  const std::string line = ToJsonLine(record) + '\n';
  std::error_code ec;
  // The file is opened by the first event that needs it, so a collector that logs nothing creates
  // no file.
  if (!out_.is_open()) {
    // An error here is not handled separately: if the directory is missing, the open below fails
    // and reports it.
    if (logFile_.has_parent_path()) std::filesystem::create_directories(logFile_.parent_path(), ec);
    out_.open(logFile_, std::ios::app | std::ios::binary);
    if (!out_) {
      fileFailed_ = true;
      base::Log::Errorf("[Analytics] cannot open {}; events stay in memory only",
                        logFile_.string());
      return false;
    }
    // Appending continues a log left by an earlier run, so its existing bytes count towards the
    // cap.
    fileBytes_ = std::filesystem::file_size(logFile_, ec);
    if (ec) fileBytes_ = 0;
  }
  // At the cap the file goes to its one older copy and a new one starts.
  if (fileBytes_ > 0 && fileBytes_ + line.size() > limits_.maxFileBytes) {
    // With a cap of 1000 bytes and 950 used, a 60-byte line gets here (1010), while a 50-byte line
    // still fits. An empty file is not rotated, so a line longer than the cap is written whole.
    // The stream is closed first because some platforms refuse to rename an open file.
    out_.close();
    std::filesystem::rename(logFile_, RotatedFile(), ec);
    if (ec) {
      base::Log::Warningf("[Analytics] cannot rotate {}: {}; starting it afresh", logFile_.string(),
                          ec.message());
    }
    // Truncating matters when the rename failed: the old contents are dropped, so the file still
    // starts from 0 bytes.
    out_.open(logFile_, std::ios::trunc | std::ios::binary);
    fileBytes_ = 0;
    if (!out_) {
      fileFailed_ = true;
      base::Log::Errorf("[Analytics] cannot open {}; events stay in memory only",
                        logFile_.string());
      return false;
    }
  }
  out_ << line;
  // Flushing brings a write error to light now, while the record can still be kept in memory.
  out_.flush();
  if (!out_) {
    fileFailed_ = true;
    base::Log::Errorf("[Analytics] writing {} failed; events stay in memory only",
                      logFile_.string());
    return false;
  }
  fileBytes_ += line.size();
  return true;
}

std::string AnalyticsCollector::ToJsonLine(const AnalyticsRecord& record) {
  Json parameters = Json::object();
  for (const auto& p : record.parameters) {
    // The visit stores each value under its own JSON type. If a name occurs twice, the later value
    // replaces the earlier one.
    std::visit([&](const auto& v) { parameters[p.name] = v; }, p.value);
  }
  // JSON escapes line breaks inside names and values, so a record stays on one line and ReadLog
  // can split on newlines.
  Json line = {{"time", record.timeMs}, {"name", record.name}, {"parameters", parameters}};
  // Replacement characters keep a line valid even for names that are not UTF-8.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<AnalyticsRecord> AnalyticsCollector::FromJsonLine(std::string_view line) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check rejects.
  Json json = Json::parse(line, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto time = json.find("time");
  auto name = json.find("name");
  auto parameters = json.find("parameters");
  if (time == json.end() || !FitsInt64(*time) || name == json.end() || !name->is_string() ||
      parameters == json.end() || !parameters->is_object()) {
    return std::nullopt;
  }
  AnalyticsRecord record;
  record.timeMs = time->get<std::int64_t>();
  record.name = name->get<std::string>();
  for (const auto& [key, value] : parameters->items()) {
    // The type is taken from the JSON number itself: 3 comes back as an integer and 3.0 as a
    // double.
    if (value.is_string()) {
      record.parameters.push_back({key, value.get<std::string>()});
    } else if (FitsInt64(value)) {
      record.parameters.push_back({key, value.get<std::int64_t>()});
    } else if (value.is_number_float()) {
      record.parameters.push_back({key, value.get<double>()});
    } else {
      // One value of another kind, such as null, a boolean or an integer beyond 64-bit signed
      // range, rejects the whole record rather than just that parameter.
      return std::nullopt;
    }
  }
  return record;
}

std::vector<AnalyticsRecord> AnalyticsCollector::ReadLog(const std::filesystem::path& file) {
  std::vector<AnalyticsRecord> records;
  std::error_code ec;
  // The error_code overload does not throw, so a missing file simply gives an empty result.
  if (!std::filesystem::is_regular_file(file, ec)) return records;
  std::ifstream in(file, std::ios::binary);
  if (!in) return records;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    // Empty lines are counted too, so the number in the warning matches the line in the file.
    ++lineNumber;
    if (line.empty()) continue;
    if (auto record = FromJsonLine(line)) {
      records.push_back(std::move(*record));
    } else {
      base::Log::Warningf("[Analytics] {}:{}: skipped a line that is not a whole record",
                          file.string(), lineNumber);
    }
  }
  return records;
}

}  // namespace hosted
