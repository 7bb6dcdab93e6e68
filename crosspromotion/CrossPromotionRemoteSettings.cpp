/*
 * Supplies the wall's games list and show time from the hosted remote configuration, with a
 * built-in list and time as fall-back. Control runs from Awake, which registers the instance in
 * CrossPromotionState, through Start and WaitForCloud to InitRemoteConfig, whose callbacks set
 * Initialized and later report the fetch in FetchComplete. The two getters can be called at any
 * point of that sequence: while the configuration pointer is still null they answer from the
 * built-in list and the default time.
 */
#include "crosspromotion/CrossPromotionRemoteSettings.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>

#include "crosspromotion/CrossPromotionState.h"
#include "crosspromotion/Utils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/cloud/RemoteConfig.h"
#include "services/HostedServices.h"
#include "services/TavlinCheckInitCloud.h"

namespace {

// Rounds milliseconds since the Unix epoch down to whole seconds: 1500 gives 1970-01-01 00:00:01
// UTC.
std::string UtcText(std::int64_t ms) {
  const auto time = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms));
  return fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", std::chrono::floor<std::chrono::seconds>(time));
}

}  // namespace

CrossPromotionRemoteSettings* CrossPromotionRemoteSettings::Instance(engine::Engine& engine) {
  return CrossPromotionState::Of(engine).settings.get();
}

void CrossPromotionRemoteSettings::Awake() {
  auto& state = CrossPromotionState::Of(engine());
  // A registered instance that is already being destroyed does not count as the first, so a new
  // screen's instance can take over before the old one is gone.
  if (auto* first = state.settings.get(); first && first != this && !first->IsBeingDestroyed()) {
    duplicate_ = true;
    engine().Destroy(this);
    return;
  }
  state.settings = this;
}

void CrossPromotionRemoteSettings::Start() {
  // Should Start still run on a duplicate, the flag keeps it from setting the defaults and
  // fetching a second time.
  if (duplicate_) return;
  engine().Scheduler().Start(WaitForCloud(), {}, this);
}

// Polls once a second: first for the service layer, then for the cloud check's success. It
// never listens to the check's failure, so after a failed check it polls for the whole run.
engine::Routine CrossPromotionRemoteSettings::WaitForCloud() {
  while (!TavlinCheckInitCloud::GetInstance(engine())) co_await engine::Wait(1.0);
  while (!TavlinCheckInitCloud::IsInitialized(engine())) co_await engine::Wait(1.0);
  InitRemoteConfig();
}

std::string CrossPromotionRemoteSettings::DefaultText() const {
  const auto folder = CrossPromotionState::Of(engine()).DefaultsFolder();
  return Utils::LoadTextAssetFromFile(folder / "moregames.json", MoreGameJson::kMaxTextBytes)
      .value_or("");
}

void CrossPromotionRemoteSettings::InitRemoteConfig() {
  if (!CrossPromotionState::Of(engine()).deployment.cloudApp) {
    engine::Log::Warningf("[CrossPromotion] the cloud app {} is not set up; no wall this run",
                          kCloudAppName);
    // Leaves the configuration pointer null and Initialized false, so code that waits for
    // Initialized goes on waiting.
    return;
  }
  CrossPromotionRemoteConfig = &HostedServices::Cloud().RemoteConfigInstance(kCloudAppName);
  const std::map<std::string, hosted::ConfigDefault> defaults{{kGamesKey, DefaultText()},
                                                              {kShowTimeKey, kDefaultShowTime}};
  // The callbacks may arrive after this component is gone, so they hold a Ref and test it instead
  // of capturing this.
  engine::Ref<CrossPromotionRemoteSettings> self(this);
  CrossPromotionRemoteConfig->SetDefaults(defaults, [self](hosted::TaskStatus) {
    CrossPromotionRemoteSettings* settings = self.get();
    if (!settings) return;
    // The fetch is not awaited: the wall is built from what is at hand now.
    settings->CrossPromotionRemoteConfig->Fetch(0, [self](hosted::TaskStatus) {
      if (CrossPromotionRemoteSettings* s = self.get()) s->FetchComplete();
    });
    // Set only once SetDefaults has reported back, whatever status it reports.
    settings->Initialized = true;
  });
}

// Called for every outcome of the fetch, but only a success activates anything; the other cases
// just log or do nothing.
void CrossPromotionRemoteSettings::FetchComplete() {
  hosted::RemoteConfig& config = *CrossPromotionRemoteConfig;
  const hosted::ConfigInfo& info = config.Info();
  switch (info.lastFetchStatus) {
    case hosted::FetchStatus::Pending:
      engine::Log::Debug("Latest Fetch call still pending.");
      break;
    case hosted::FetchStatus::Failure:
      if (info.lastFetchFailureReason == hosted::FetchFailureReason::Throttled)
        engine::Log::Debug("Fetch throttled until " + UtcText(info.throttledEndTimeMs));
      else
        engine::Log::Debug("Fetch failed for unknown reason");
      break;
    case hosted::FetchStatus::Success:
      // Activated for the next start; this run keeps what it built the wall from.
      config.Activate(nullptr);
      engine::Log::Debugf("Remote data loaded and ready (last fetch time {}).",
                          UtcText(info.fetchTimeMs));
      break;
    case hosted::FetchStatus::NoFetchYet:
      break;
  }
  engine::Log::Debug("Config value for param cross_promotion :  " +
                     config.GetValue(kGamesKey).StringValue());
  engine::Log::Debug("Config value for param anim_show_time :  " +
                     config.GetValue(kShowTimeKey).StringValue());
}

MoreGame CrossPromotionRemoteSettings::GetMoregameConfig() const {
  const std::string builtIn = DefaultText();
  std::string text;
  if (CrossPromotionRemoteConfig) text = CrossPromotionRemoteConfig->GetValue(kGamesKey).text;
  if (text.empty()) text = builtIn;
  if (auto parsed = MoreGameJson::Parse(text)) return *parsed;
  // When the remote text was empty, text already is the built-in list and has just failed to
  // parse, so only a differing text earns this second try.
  if (text != builtIn) {
    engine::Log::Warning(
        "[CrossPromotion] the remote games list is refused; using the built-in one");
    if (auto parsed = MoreGameJson::Parse(builtIn)) return *parsed;
  }
  engine::Log::Error("[CrossPromotion] the built-in games list cannot be read");
  // Callers get a default-constructed list rather than an error to handle.
  return {};
}

double CrossPromotionRemoteSettings::GetAnimShowTime() const {
  if (!CrossPromotionRemoteConfig) return kDefaultShowTime;
  std::string text = CrossPromotionRemoteConfig->GetValue(kShowTimeKey).text;
  if (text.empty()) return kDefaultShowTime;
  // Text made only of blanks becomes empty here and then fails the parse below.
  text.erase(0, text.find_first_not_of(" \t\r\n"));
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  double value = 0;
  // The number must fill the whole trimmed text: 12.5 is taken, while 12.5s stops at the s and
  // falls back to 15. from_chars also accepts inf and nan, hence the finite test.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero, negative or endless times would spin or stop the carousel.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0) {
    engine::Log::Warning("[CrossPromotion] anim_show_time is not a positive number: " + text);
    return kDefaultShowTime;
  }
  return value;
}
