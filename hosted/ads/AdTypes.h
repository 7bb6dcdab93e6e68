#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hosted::ads {

enum class AdKind { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen, Native };
inline constexpr int kAdKindCount = 6;
const char* AdKindName(AdKind kind);

// Error codes the SDK reports.
namespace AdErrorCode {
inline constexpr int Internal = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;
inline constexpr int NoFill = 3;
inline constexpr int NotReady = 4;        // shown before it loaded, or shown twice
inline constexpr int AlreadyShowing = 5;  // another full-screen ad is on screen
inline constexpr int NotInitialized = 6;
}  // namespace AdErrorCode

struct AdError {
  int code = AdErrorCode::Internal;
  std::string message;
  std::string domain = "ads";
};

struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode = "USD";
  int precision = 1;
};

struct Reward {
  std::string type = "Reward";
  double amount = 1.0;
};

struct AdRequest {
  std::vector<std::string> keywords;
};

struct RequestConfiguration {
  bool tagForChildDirectedTreatment = false;
  std::vector<std::string> testDeviceIds;
};

enum class AdPosition { Top, Bottom };

// How loads and shows of one kind of ad turn out (settings; changeable at any time).
struct AdKindSettings {
  bool fill = true;        // false: every load fails with failureCode
  int failFirstLoads = 0;  // the next this many loads fail, then `fill` applies
  int failureCode = AdErrorCode::NoFill;
  std::string failureMessage = "No fill.";
  double loadLatencySeconds = 0.5;
  double durationSeconds = 5.0;  // countdown of a full-screen ad before it may be closed
  bool earlyClose = false;       // the viewer closes it halfway: no reward
  Reward reward;
  std::int64_t paidValueMicros = 1000;
};

// A small picture the SDK draws for native ads (RGBA, row by row).
struct AdPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// What the in-game panel of a full-screen ad shows.
struct FullScreenPresentation {
  AdKind kind = AdKind::Interstitial;
  std::string title = "Advertisement";
  int secondsLeft = 0;  // whole seconds of the countdown still to run
  bool canClose = false;
};

}  // namespace hosted::ads
