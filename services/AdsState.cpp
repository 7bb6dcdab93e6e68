/*
 * Finds or creates the advertising state registered with an engine, and through it the ad SDK.
 * Every accessor goes through the state of the engine it is given, so two engines share neither.
 * The SDK and its pump flag are set together, by the first Sdk call or by UseSdk.
 */
#include "services/AdsState.h"

#include "core/GameServices.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/device/DeviceServices.h"
#include "hosted/ads/AdSdk.h"

namespace {

// The design width of 720 pixels is 360 density-independent pixels wide.
constexpr float kPixelsPerDp = 2.0f;

}  // namespace

std::shared_ptr<AdsState> AdsState::Shared(engine::Engine& engine) {
  if (auto state = engine.ServicePtr<AdsState>()) return state;
  auto state = std::make_shared<AdsState>();
  engine.SetService(state);
  return state;
}

AdsState& AdsState::Of(engine::Engine& engine) {
  if (auto* state = engine.Service<AdsState>()) return *state;
  return *Shared(engine);
}

std::shared_ptr<hosted::ads::AdSdk> AdsState::Sdk(engine::Engine& engine) {
  AdsState& state = Of(engine);
  if (state.sdk_) return state.sdk_;
  const bool manualClock = dynamic_cast<engine::ManualClock*>(&engine.Time().clock()) != nullptr;
  hosted::ads::AdSdkSettings settings;
  settings.deterministic = manualClock;
  settings.pixelsPerDp = kPixelsPerDp;
  // The reachability flag is atomic: the SDK reads it on its own thread.
  std::shared_ptr<engine::NetworkReachability> network = GameServices::Device().network;
  // The callback shares ownership of the reachability object, so it stays valid on the SDK's
  // thread. A device without one counts as online.
  settings.isOnline = [network] { return !network || network->IsReachable(); };
  state.sdk_ = hosted::ads::AdSdk::Create(std::move(settings));
  state.pump_ = manualClock;
  return state.sdk_;
}

void AdsState::UseSdk(engine::Engine& engine, std::shared_ptr<hosted::ads::AdSdk> sdk,
                      bool pumpWithFrames) {
  // Replaces only what later Sdk calls return; a caller that already holds the earlier SDK keeps
  // it.
  AdsState& state = Of(engine);
  state.sdk_ = std::move(sdk);
  state.pump_ = pumpWithFrames;
}

bool AdsState::PumpWithFrames(engine::Engine& engine) {
  return Of(engine).pump_;
}
