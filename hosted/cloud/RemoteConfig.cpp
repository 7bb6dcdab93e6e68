/*
 * Serves configuration values from three maps: defaults set by the program, values last fetched,
 * and values made active. Fetch fills only the fetched map; Activate copies it to the active one,
 * and GetValue looks at active values first, then defaults. Fetched and active maps are saved in
 * one JSON file per instance, so the values activated last are back as soon as the object is
 * constructed. Results are reported through callbacks that capture this object, which must still
 * exist when they run.
 */
#include "hosted/cloud/RemoteConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "base/Log.h"
#include "hosted/cloud/CloudClient.h"
#include "hosted/cloud/LocalFiles.h"
#include "hosted/service/Args.h"

namespace hosted {
namespace {

std::string Trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Instance names become file names: only plain names are accepted.
bool ValidInstance(const std::string& name) {
  // An empty name passes; it stands for the instance "default" in the file name and in the
  // request.
  if (name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// Keeps string values and drops the others: {"a": "1", "b": 2} gives only a.
std::map<std::string, std::string> ReadMap(const Message& json) {
  std::map<std::string, std::string> out;
  if (!json.is_object()) return out;
  for (const auto& [k, v] : json.items())
    if (v.is_string()) out[k] = v.get<std::string>();
  return out;
}

}  // namespace

// Case and surrounding blanks do not matter, so " Yes " is true. Text outside the list, "2"
// included, is false.
bool ConfigValue::BooleanValue() const {
  std::string lower = Trimmed(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "true" || lower == "1" || lower == "yes" || lower == "on" || lower == "t" ||
         lower == "y";
}

// The whole trimmed text must be a number in range, otherwise the result is 0: " 42 " gives 42,
// while "42x", "4.0" and "+42" give 0.
std::int64_t ConfigValue::LongValue() const {
  const std::string t = Trimmed(text);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size() ? value : 0;
}

// Follows the same whole-text rule, and from_chars ignores the locale: "1e3" gives 1000, "1,5"
// gives 0.
double ConfigValue::DoubleValue() const {
  const std::string t = Trimmed(text);
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size() ? value : 0.0;
}

RemoteConfig::RemoteConfig(CloudClient& client, std::string instance)
    : client_(client), instance_(std::move(instance)) {
  if (!ValidInstance(instance_)) {
    base::Log::Errorf("[RemoteConfig] refusing instance name of {} characters", instance_.size());
    instance_ = "invalid";
  }
  Load();
}

// A missing or unreadable file leaves the members as they were constructed. The throttle end and
// the last fetch status are not stored, so neither survives a restart.
void RemoteConfig::Load() {
  const auto file = client_.CloudFolder() / "remote_config" /
                    ((instance_.empty() ? "default" : instance_) + ".json");
  auto json = files::ReadJsonObject(file);
  if (!json) return;
  fetched_ = ReadMap(json->value("fetched", Message::object()));
  active_ = ReadMap(json->value("active", Message::object()));
  // A stored file is read field by field: a field of another type reads as absent.
  hasFetched_ = args::Bool(*json, "hasFetched").value_or(false);
  info_.fetchTimeMs = args::Int(*json, "fetchTimeMs").value_or(0);
}

void RemoteConfig::Save() const {
  const auto file = client_.CloudFolder() / "remote_config" /
                    ((instance_.empty() ? "default" : instance_) + ".json");
  files::WriteAtomically(file, Message{{"fetched", fetched_},
                                       {"active", active_},
                                       {"hasFetched", hasFetched_},
                                       {"fetchTimeMs", info_.fetchTimeMs}}
                                   .dump());
}

// Replaces the earlier defaults as a whole and takes effect at once; only the callback is
// deferred. Values are kept as text so that defaults and remote values go through the same
// conversions: 0.5 becomes "0.5" and true becomes "true".
void RemoteConfig::SetDefaults(const std::map<std::string, ConfigDefault>& defaults, Done done) {
  defaults_.clear();
  for (const auto& [key, value] : defaults) {
    defaults_[key] = std::visit(
        [](const auto& v) -> std::string {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>)
            return v;
          else if constexpr (std::is_same_v<T, bool>)
            return v ? "true" : "false";
          else
            return fmt::format("{}", v);
        },
        value);
  }
  client_.Defer([done = std::move(done)] {
    if (done) done(TaskStatus::Completed);
  });
}

// Applies to one Fetch, which clears it. An outcome of Success forces nothing: that Fetch goes on
// through the usual throttle, cache and service steps.
void RemoteConfig::ForceNextFetch(ForcedFetch outcome, std::int64_t throttleSeconds) {
  forced_ = outcome;
  forcedThrottleSeconds_ = throttleSeconds;
}

// Common end of fetches that bring new values or fail. A failure changes only the status, so
// values fetched earlier and their time stay usable for the cache and for Activate.
void RemoteConfig::FinishFetch(std::optional<std::map<std::string, std::string>> values,
                               FetchFailureReason reason, Done done) {
  const auto now = client_.NowUtcMs();
  if (values) {
    fetched_ = std::move(*values);
    hasFetched_ = true;
    info_.lastFetchStatus = FetchStatus::Success;
    info_.lastFetchFailureReason = FetchFailureReason::None;
    info_.fetchTimeMs = now;
    Save();
  } else {
    info_.lastFetchStatus = FetchStatus::Failure;
    info_.lastFetchFailureReason = reason;
  }
  // Moving the map out above leaves the optional engaged, so this test still tells success from
  // failure.
  if (done) done(values ? TaskStatus::Completed : TaskStatus::Faulted);
}

// Decides in a fixed order: a forced outcome, then a running throttle, then the cache, and last a
// call to the service.
void RemoteConfig::Fetch(std::int64_t cacheAgeSeconds, Done done) {
  const auto now = client_.NowUtcMs();
  if (forced_) {
    const ForcedFetch outcome = *forced_;
    forced_.reset();
    if (outcome != ForcedFetch::Success) {
      client_.Defer([this, outcome, now, done = std::move(done)] {
        switch (outcome) {
          case ForcedFetch::Throttled:
            // With 60 seconds, the end lies 60000 ms after the fetch began, and until then later
            // fetches fail as throttled without a call.
            info_.throttledEndTimeMs = now + forcedThrottleSeconds_ * 1000;
            FinishFetch(std::nullopt, FetchFailureReason::Throttled, done);
            break;
          case ForcedFetch::Pending:
            // The task completes although nothing was fetched, so callers must look at
            // lastFetchStatus as well, as FetchAndActivate does.
            info_.lastFetchStatus = FetchStatus::Pending;
            info_.lastFetchFailureReason = FetchFailureReason::None;
            if (done) done(TaskStatus::Completed);
            break;
          default:
            FinishFetch(std::nullopt, FetchFailureReason::Error, done);
            break;
        }
      });
      return;
    }
  }
  if (now < info_.throttledEndTimeMs) {
    client_.Defer([this, done = std::move(done)] {
      FinishFetch(std::nullopt, FetchFailureReason::Throttled, done);
    });
    return;
  }
  // Values fetched 30 s ago satisfy a cache age of 60 s (30000 < 60000); after 90 s the service is
  // asked. The time of the fetch is not renewed by a cache hit.
  if (hasFetched_ && now - info_.fetchTimeMs < cacheAgeSeconds * 1000) {
    // Fresh enough: the cached values count as this fetch.
    client_.Defer([this, done = std::move(done)] {
      info_.lastFetchStatus = FetchStatus::Success;
      info_.lastFetchFailureReason = FetchFailureReason::None;
      if (done) done(TaskStatus::Completed);
    });
    return;
  }
  client_.Call(
      "config.fetch", {{"instance", instance_.empty() ? "default" : instance_}},
      [this, done = std::move(done)](const Message& r, const CloudErrorInfo* error) {
        if (error) {
          base::Log::Warningf("[RemoteConfig] fetch failed: {}", error->message);
          return FinishFetch(std::nullopt, FetchFailureReason::Error, done);
        }
        FinishFetch(ReadMap(r.value("values", Message::object())), FetchFailureReason::None, done);
      },
      false);
}

void RemoteConfig::Activate(ActivateDone done) {
  client_.Defer([this, done = std::move(done)] {
    // Without a fetch there is nothing to activate, and the empty fetched map must not wipe the
    // active one. Equal maps count as unchanged and skip the write; the task completes in either
    // case.
    const bool changed = hasFetched_ && fetched_ != active_;
    if (changed) {
      active_ = fetched_;
      Save();
    }
    if (done) done(TaskStatus::Completed, changed);
  });
}

void RemoteConfig::FetchAndActivate(ActivateDone done) {
  // An age of 0 keeps values fetched earlier from counting as fresh, though a throttle still
  // applies.
  Fetch(0, [this, done = std::move(done)](TaskStatus status) mutable {
    // A pending fetch also reports Completed, so the status alone would let older fetched values
    // be activated.
    if (status != TaskStatus::Completed || info_.lastFetchStatus != FetchStatus::Success) {
      if (done) done(status, false);
      return;
    }
    Activate(std::move(done));
  });
}

// The set removes keys present in both maps and returns the rest sorted. Keys fetched but not yet
// activated are absent.
std::vector<std::string> RemoteConfig::Keys() const {
  std::set<std::string> keys;
  for (const auto& [k, v] : defaults_) keys.insert(k);
  for (const auto& [k, v] : active_) keys.insert(k);
  return {keys.begin(), keys.end()};
}

// An active value wins even when its text is empty. A key in neither map gives a
// default-constructed ConfigValue.
ConfigValue RemoteConfig::GetValue(const std::string& key) const {
  if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
  if (auto it = defaults_.find(key); it != defaults_.end())
    return {it->second, ValueSource::Default};
  return {};
}

}  // namespace hosted
