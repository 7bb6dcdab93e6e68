/*
 * Carries one remote fetch from the cloud check to values the typed getters can read. Start waits
 * for the check and posts Initialize to the main thread, FetchData asks the client to fetch, and
 * FetchComplete acts on the client's report. The fetched flag and both signals live in AdsState,
 * not in the component, so they are shared by whoever asks through the engine. Every getter goes
 * through Known, which tests that flag first.
 */
#include "services/TavlinRemoteConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/cloud/RemoteConfig.h"
#include "services/AdsState.h"
#include "services/HostedServices.h"
#include "services/TavlinServiceState.h"
#include "services/WaitForCloudInit.h"

namespace {

// The result is a view into the argument, so the text must outlive it. The end index is that of
// the last kept character, hence the + 1: " 40 " has begin 1 and end 2, giving length 2. Blank
// text gives an empty view, which the number getters answer with the default.
std::string_view Trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Fractions of a second are dropped, and the offsets are needed because tm counts years from 1900
// and months from 0. For example 86400000 becomes 86400 seconds and reads "1970-01-02 00:00:00
// UTC".
std::string UtcText(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace

TavlinRemoteConfig* TavlinRemoteConfig::GetInstance(engine::Engine& engine) {
  AdsState& state = AdsState::Of(engine);
  if (auto* held = state.remoteConfig.get(); held && !held->IsBeingDestroyed()) return held;
  if (auto* found = engine.FindObjectOfType<TavlinRemoteConfig>(true)) {
    state.remoteConfig = found;
    return found;
  }
  return nullptr;
}

TavlinRemoteConfig* TavlinRemoteConfig::GetInstance() {
  auto* engine = engine::Engine::Current();
  return engine ? GetInstance(*engine) : nullptr;
}

bool TavlinRemoteConfig::IsFetched(engine::Engine& engine) {
  return AdsState::Of(engine).isFetched.load();
}

// Sets the flag alone: it activates no values and raises no signal.
void TavlinRemoteConfig::SetIsFetched(engine::Engine& engine, bool value) {
  AdsState::Of(engine).isFetched = value;
}

engine::Connection TavlinRemoteConfig::OnFetchSuccessful(std::function<void()> callback) {
  return AdsState::Of(engine()).onFetchSuccessful.Connect(std::move(callback));
}

engine::Connection TavlinRemoteConfig::OnFetchFailed(std::function<void()> callback) {
  return AdsState::Of(engine()).onFetchFailed.Connect(std::move(callback));
}

void TavlinRemoteConfig::Awake() {
  AdsState& state = AdsState::Of(engine());
  // A held instance that is being destroyed does not count, so this one takes over instead of
  // destroying itself as a duplicate.
  if (auto* held = state.remoteConfig.get(); held && held != this && !held->IsBeingDestroyed()) {
    duplicate_ = true;
    engine().Destroy(&gameObject());
    return;
  }
  state.remoteConfig = this;
  gameObject().SetPersistent(true);
}

void TavlinRemoteConfig::Start() {
  if (duplicate_) return;
  // The cloud check may report on its worker thread; the platform's client is served on the
  // main thread, so the fetch starts there.
  std::weak_ptr<engine::MainThreadQueue> queue = engine().MainThread();
  engine::Ref<TavlinRemoteConfig> self(this);
  WaitForCloudInit(
      engine(),
      [queue, self] {
        // The queue is held weakly, so a report that arrives after it has gone is dropped. The
        // component is looked up only inside the posted task, because it may be destroyed between
        // posting and running.
        if (auto q = queue.lock()) {
          q->Post([self] {
            if (TavlinRemoteConfig* config = self.get()) config->Initialize();
          });
        }
      },
      this, subscription_);
}

void TavlinRemoteConfig::OnDestroy() {
  // A duplicate returned early from Start and never began to wait, so it has nothing to
  // disconnect.
  if (duplicate_) return;
  subscription_->Disconnect();
}

void TavlinRemoteConfig::Initialize() {
  FetchData();
}

void TavlinRemoteConfig::FetchData() {
  engine::Log::Debug("Fetching data...");
  engine::Ref<TavlinRemoteConfig> self(this);
  HostedServices::Cloud().RemoteConfigInstance().Fetch(
      kCacheAgeSeconds, [self](hosted::TaskStatus status) {
        // If the component is gone when the fetch ends, FetchComplete does not run, so this fetch
        // neither sets the flag nor raises a signal.
        if (TavlinRemoteConfig* config = self.get())
          config->FetchComplete(static_cast<int>(status));
      });
}

void TavlinRemoteConfig::FetchComplete(int taskStatus) {
  // The task status only picks a log line; what is reported to subscribers depends on the client's
  // lastFetchStatus in the second switch.
  switch (static_cast<hosted::TaskStatus>(taskStatus)) {
    case hosted::TaskStatus::Cancelled:
      engine::Log::Debug("Fetch canceled.");
      break;
    case hosted::TaskStatus::Faulted:
      engine::Log::Debug("Fetch encountered an error.");
      break;
    case hosted::TaskStatus::Completed:
      engine::Log::Debug("Fetch completed successfully!");
      break;
  }
  hosted::RemoteConfig& config = HostedServices::Cloud().RemoteConfigInstance();
  const hosted::ConfigInfo info = config.Info();
  // Shared ownership lets the activation callback below finish its work on the state even when the
  // component has been destroyed meanwhile.
  std::shared_ptr<AdsState> state = AdsState::Shared(engine());
  switch (info.lastFetchStatus) {
    case hosted::FetchStatus::Success:
      // Marked and reported once the fetched values are the active ones, so a reader of the
      // notification sees this fetch's values, not the ones active before it.
      config.FetchAndActivate([state](hosted::TaskStatus, bool) {
        // Set before the signal, so a subscriber that calls a getter from its callback already
        // gets past the test in Known.
        state->isFetched = true;
        state->onFetchSuccessful.Emit();
      });
      break;
    case hosted::FetchStatus::Failure:
      // The fetched flag is left as it was, so unless something set it earlier the getters go on
      // answering their defaults.
      state->onFetchFailed.Emit();
      if (info.lastFetchFailureReason == hosted::FetchFailureReason::Throttled) {
        engine::Log::Debug("Fetch throttled until " + UtcText(info.throttledEndTimeMs));
      } else if (info.lastFetchFailureReason == hosted::FetchFailureReason::Error) {
        engine::Log::Debug("Fetch failed for unknown reason");
      }
      break;
    // This case and the next raise neither signal, so a subscriber cannot count on one
    // notification for each fetch.
    case hosted::FetchStatus::Pending:
      engine::Log::Debug("Latest Fetch call still pending.");
      break;
    case hosted::FetchStatus::NoFetchYet:
      break;
  }
}

// Looking in the key list first keeps a known key with empty text apart from an unknown key: the
// first gives an empty string, which GetStringConfig returns as it is, the second gives nothing
// and so the default.
std::optional<std::string> TavlinRemoteConfig::Known(std::string_view key) const {
  if (!IsFetched(engine())) return std::nullopt;
  hosted::RemoteConfig& config = HostedServices::Cloud().RemoteConfigInstance();
  const std::vector<std::string> keys = config.Keys();
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) return std::nullopt;
  return config.GetValue(std::string(key)).StringValue();
}

std::string TavlinRemoteConfig::GetStringConfig(std::string_view key,
                                                std::string_view defaultValue) const {
  auto text = Known(key);
  return text ? *text : std::string(defaultValue);
}

// The default stands in for an unfetched or unknown key; reading the text itself is left to
// BooleanValue.
bool TavlinRemoteConfig::GetBoolConfig(std::string_view key, bool defaultValue) const {
  auto text = Known(key);
  return text ? hosted::ConfigValue{*text}.BooleanValue() : defaultValue;
}

float TavlinRemoteConfig::GetFloatConfig(std::string_view key, float defaultValue) const {
  auto text = Known(key);
  if (!text) return defaultValue;
  std::string_view t = Trimmed(*text);
  // from_chars takes a leading minus but not a plus, so "+2.5" is cut to "2.5" first.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  float value = 0;
  // from_chars reads the C locale's form whatever the user's locale is.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be a number: "40s" stops at the s and gives the default. from_chars also
  // accepts "inf" and "nan", which the isfinite test turns away.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) {
    return defaultValue;
  }
  return value;
}

int TavlinRemoteConfig::GetIntConfig(std::string_view key, int defaultValue) const {
  auto text = Known(key);
  if (!text) return defaultValue;
  std::string_view t = Trimmed(*text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // "40.0" stops at the point and 2147483648 does not fit 32 bits, so both give the default
  // instead of a cut or wrapped value.
  if (ec != std::errc() || end != t.data() + t.size()) return defaultValue;
  return value;
}
