#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "services/AnalyticsParam.h"
#include "services/AnalyticsSession.h"

// The analytics component game code logs through (its subclass TavlinAnalytics is the one the
// game reaches). Events logged before analytics is ready wait, in order, in the engine's
// analytics queue and go out ahead of the first event logged after readiness. All calls come
// from the main thread.
class AnalyticsManager : public engine::Component {
 public:
  static constexpr std::size_t kMaxNameLength = 40;
  static constexpr std::size_t kCutNameLength = 39;

  // Blanks removed; a name still longer than 40 characters keeps its first 39.
  static std::string ApplyNameRule(std::string_view name);
  // One cloud parameter per entry by its type; an entry of an unknown type is dropped.
  static std::vector<CloudParameter> ToCloudParameters(const std::vector<AnalyticsParam>& params);

  // Without parameters; the name rule applies.
  void LogEvent(std::string_view name);
  // With one parameter; the name is sent as given.
  void LogEvent(std::string_view name, std::string_view parameterName, double value);
  void LogEvent(std::string_view name, std::string_view parameterName, std::int64_t value);
  void LogEvent(std::string_view name, std::string_view parameterName, std::int32_t value);
  void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value);
  void LogEvent(std::string_view name, std::string_view parameterName, const char* value);
  // With one parameter per entry; the name is sent as given.
  void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params);

  // A plain event named after the screen, then the standard screen view once analytics is
  // ready. `className` is not used.
  void SetCurrentScreen(std::string_view screenName, std::string_view className = {});
  // Set once analytics is ready; a null text is sent as the empty text.
  void SetUserProperty(std::string_view propertyName, std::string_view value);
  void SetUserProperty(std::string_view propertyName, const char* value);
  void SetUserProperty(std::string_view propertyName, std::int32_t value);
  void SetUserId(std::string_view id);
  void EarnCoin(std::int32_t coin);
  void SpendCoin(std::int32_t coin);

  // Enables collection and marks analytics ready; safe on any thread.
  void InitializeCloud();

  void SendCloudEvent(std::string_view name, std::optional<CloudParameter> parameter);
  void AddToCloudQueue(std::string_view name, std::optional<std::vector<CloudParameter>> params);
  void SendAllQueueEvents();
  static void DebugLog(std::string_view text);

  bool IsReady() const;
  std::string deviceID;

 protected:
  AnalyticsSession& Session() const;
  std::shared_ptr<AnalyticsSession> SessionPtr() const;
};
