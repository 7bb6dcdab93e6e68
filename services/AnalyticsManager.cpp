/*
 * Turns the typed logging calls into cloud events and passes them to the engine's shared analytics
 * session, which holds readiness and the queue. Events go to the session at once, ready or not,
 * while screen views and user properties wait in a routine until it is ready. The component keeps
 * no queue of its own, so replacing it loses nothing that is waiting.
 */
#include "services/AnalyticsManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "hosted/analytics/AnalyticsCollector.h"
#include "services/AnalyticsEvents.h"
#include "services/TavlinServiceState.h"

namespace {

// Waits in 1-second steps until analytics is ready, then does `then`. The routine holds the
// shared analytics state, not the component, so a replaced component does not cancel it.
engine::Routine WhenReady(std::shared_ptr<AnalyticsSession> session,
                          std::function<void(AnalyticsSession&)> then) {
  while (!session->IsReady()) co_await engine::Wait(1.0);
  // No wait if the session is ready at the first check. If it becomes ready after about 2.3
  // seconds, the check at about 3 seconds runs the action.
  then(*session);
}

}  // namespace

// Blanks go first, so they do not count towards the length. After that 40 bytes stay whole, while
// 41 become 39, not 40.
std::string AnalyticsManager::ApplyNameRule(std::string_view name) {
  std::string cleaned;
  cleaned.reserve(name.size());
  std::copy_if(name.begin(), name.end(), std::back_inserter(cleaned),
               [](char c) { return c != ' '; });
  if (cleaned.size() > kMaxNameLength) cleaned.resize(kCutNameLength);
  return cleaned;
}

// Keeps the order of the entries. An unknown type costs only its own entry; the others are still
// sent.
std::vector<CloudParameter> AnalyticsManager::ToCloudParameters(
    const std::vector<AnalyticsParam>& params) {
  std::vector<CloudParameter> out;
  out.reserve(params.size());
  for (const auto& p : params) {
    switch (p.Type()) {
      case AnalyticsParam::kString:
        out.push_back({p.Name(), p.StringValue()});
        break;
      case AnalyticsParam::kDouble:
        out.push_back({p.Name(), p.DoubleValue()});
        break;
      case AnalyticsParam::kLong:
        out.push_back({p.Name(), p.LongValue()});
        break;
      case AnalyticsParam::kInt:
        // Widened to 64 bits, so kInt and kLong entries reach the cloud as the same type.
        out.push_back({p.Name(), static_cast<std::int64_t>(p.IntValue())});
        break;
      default:
        engine::Log::Warningf("[Analytics] parameter \"{}\" has unknown type {}; left out",
                              p.Name(), p.Type());
        break;
    }
  }
  return out;
}

AnalyticsSession& AnalyticsManager::Session() const {
  return *SessionPtr();
}

// Handed out as a shared pointer so that a waiting routine can keep the session alive by itself.
std::shared_ptr<AnalyticsSession> AnalyticsManager::SessionPtr() const {
  return TavlinServiceState::Of(engine()).analytics;
}

bool AnalyticsManager::IsReady() const {
  return Session().IsReady();
}

void AnalyticsManager::LogEvent(std::string_view name) {
  std::string sent = ApplyNameRule(name);
  // No parameter list at all is sent here, which is distinct from an empty list.
  SendCloudEvent(sent, std::nullopt);
  DebugLog("event:" + sent);
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameterName,
                                double value) {
  SendCloudEvent(name, CloudParameter{std::string(parameterName), value});
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameterName,
                                std::int64_t value) {
  SendCloudEvent(name, CloudParameter{std::string(parameterName), value});
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameterName,
                                std::int32_t value) {
  SendCloudEvent(name, CloudParameter{std::string(parameterName), std::int64_t{value}});
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameterName,
                                std::string_view value) {
  SendCloudEvent(name, CloudParameter{std::string(parameterName), std::string(value)});
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameterName,
                                const char* value) {
  // A string view must not be built from a null pointer, so null becomes the empty text.
  LogEvent(name, parameterName, std::string_view(value ? value : ""));
}

void AnalyticsManager::LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {
  // An empty `params` still sends a list, with nothing in it.
  Session().SendCloudEvent(std::string(name), ToCloudParameters(params));
}

void AnalyticsManager::SetCurrentScreen(std::string_view screenName,
                                        std::string_view /*className*/) {
  // The plain event is handed over now and passes the name rule; the screen view below carries the
  // name unchanged and may come later.
  LogEvent(screenName);
  engine().Scheduler().Start(
      WhenReady(SessionPtr(), [screen = std::string(screenName)](AnalyticsSession& session) {
        session.SendScreenView(screen);
      }));
}

void AnalyticsManager::SetUserProperty(std::string_view propertyName, std::string_view value) {
  // Both texts are copied into the routine, since the caller's views may be gone by the time it
  // runs.
  engine().Scheduler().Start(WhenReady(
      SessionPtr(), [name = std::string(propertyName), text = std::string(value)](
                        AnalyticsSession& session) { session.SetUserProperty(name, text); }));
}

void AnalyticsManager::SetUserProperty(std::string_view propertyName, const char* value) {
  SetUserProperty(propertyName, std::string_view(value ? value : ""));
}

void AnalyticsManager::SetUserProperty(std::string_view propertyName, std::int32_t value) {
  // The temporary string lives until the call returns, and the called overload has copied it by
  // then.
  SetUserProperty(propertyName, std::string_view(std::to_string(value)));
}

// Passed on at once, without the wait that user properties go through.
void AnalyticsManager::SetUserId(std::string_view id) {
  Session().SetUserId(id);
}

void AnalyticsManager::EarnCoin(std::int32_t coin) {
  // The 32-bit amount picks the int32 overload, so the cloud receives it as a 64-bit integer.
  LogEvent(hosted::AnalyticsCollector::kEarnCurrencyEvent, AnalyticsEvents::kCoinParam, coin);
}

void AnalyticsManager::SpendCoin(std::int32_t coin) {
  LogEvent(hosted::AnalyticsCollector::kSpendCurrencyEvent, AnalyticsEvents::kCoinParam, coin);
}

void AnalyticsManager::InitializeCloud() {
  Session().InitializeCloud();
}

void AnalyticsManager::SendCloudEvent(std::string_view name,
                                      std::optional<CloudParameter> parameter) {
  std::optional<std::vector<CloudParameter>> params;
  // A single parameter becomes a list of one; without one the list stays absent.
  if (parameter) params = std::vector<CloudParameter>{std::move(*parameter)};
  Session().SendCloudEvent(std::string(name), std::move(params));
}

void AnalyticsManager::AddToCloudQueue(std::string_view name,
                                       std::optional<std::vector<CloudParameter>> params) {
  // Puts the event in the queue directly, without going through SendCloudEvent.
  Session().Enqueue(std::string(name), std::move(params));
}

void AnalyticsManager::SendAllQueueEvents() {
  Session().SendAllQueueEvents();
}

void AnalyticsManager::DebugLog(std::string_view text) {
  engine::Log::Debug(text);
}
