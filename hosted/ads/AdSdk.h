#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <thread>
#include <vector>

#include "hosted/ads/AdTypes.h"

namespace hosted::ads {

class BannerView;
class FullScreenAd;
class AdLoader;

struct AdSdkSettings {
  std::array<AdKindSettings, kAdKindCount> kinds{};
  // No thread: notifications run inside Advance(), on the caller's thread (tests).
  bool deterministic = false;
  // Reachability; loads are refused while it says offline. Called on the SDK's thread.
  std::function<bool()> isOnline;
  double initLatencySeconds = 0.1;
  float pixelsPerDp = 1.0f;  // banner sizes in pixels
  // The standard banner size, in density-independent pixels.
  float bannerWidthDp = 320.0f;
  float bannerHeightDp = 50.0f;
  // The app's pause (true) and resume (false) while a full-screen ad covers it; run from
  // RunMainThreadActions().
  std::function<void(bool paused)> onAppPause;
};

// The advertising SDK stand-in. Every ad notification is delivered on the SDK's own thread
// (or, in deterministic mode, inside Advance()). Work the app hands back to its main thread
// goes through PostToMainThread and runs in RunMainThreadActions, called once per frame.
class AdSdk : public std::enable_shared_from_this<AdSdk> {
 public:
  static std::shared_ptr<AdSdk> Create(AdSdkSettings settings);
  ~AdSdk();
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  // `done` runs on the SDK's thread once the SDK is ready.
  void Initialize(std::function<void()> done);
  bool IsInitialized() const;
  void SetRequestConfiguration(RequestConfiguration configuration);
  RequestConfiguration GetRequestConfiguration() const;
  // The platform setting that pauses the app while a full-screen ad covers it (kept only).
  void SetAppPauseOnBackground(bool pause);

  void SetKindSettings(AdKind kind, AdKindSettings settings);
  AdKindSettings KindSettings(AdKind kind) const;

  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdPosition position);
  std::shared_ptr<FullScreenAd> CreateFullScreenAd(AdKind kind, const std::string& unitId);
  std::shared_ptr<AdLoader> CreateNativeAdLoader(const std::string& unitId);

  // The full-screen ad on screen, if any, with its countdown.
  std::optional<FullScreenPresentation> Presentation() const;
  // The panel's close button: closes the ad once its countdown is over; false before.
  bool CloseFullScreen();

  void PostToMainThread(std::function<void()> action);
  void RunMainThreadActions();

  // Deterministic mode: moves the SDK's time and runs every notification due by then.
  void Advance(double seconds);

  // Internal: runs `fn` on the SDK's thread after `delaySeconds` of SDK time.
  void Schedule(double delaySeconds, std::function<void()> fn);
  double NowSeconds() const;
  bool Online() const;
  float PixelsPerDp() const { return settings_.pixelsPerDp; }
  float BannerWidthDp() const { return settings_.bannerWidthDp; }
  float BannerHeightDp() const { return settings_.bannerHeightDp; }
  // Internal: takes the next load's outcome for a kind (counts scripted failures down).
  std::optional<AdError> NextLoadOutcome(AdKind kind);
  // Internal, SDK thread: the full-screen presentation starts or ends.
  bool BeginPresentation(const std::shared_ptr<FullScreenAd>& ad, double duration);
  void AllowClose();
  void EndPresentation();

 private:
  explicit AdSdk(AdSdkSettings settings);
  // The timed work and the thread that runs it; the thread shares ownership, so the SDK may
  // be released from inside one of its own notifications.
  struct Timeline;

  AdSdkSettings settings_;
  std::shared_ptr<Timeline> timeline_;
  std::thread thread_;
  mutable std::mutex mutex_;
  bool initialized_ = false;
  bool pauseOnBackground_ = false;
  RequestConfiguration requestConfiguration_;

  struct Showing {
    std::weak_ptr<FullScreenAd> ad;
    AdKind kind;
    double endsAt;
    bool canClose;
  };
  std::optional<Showing> showing_;

  std::mutex mainMutex_;
  std::vector<std::function<void()>> mainActions_;
};

}  // namespace hosted::ads
