/*
 * Keeps one TavlinAnalytics per engine in TavlinServiceState, creating it on demand, and starts
 * the cloud side of the shared analytics session. Awake settles which instance is held; Start then
 * sets the device identifier before it waits for the cloud check.
 */
#include "services/TavlinAnalytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/TavlinServiceState.h"
#include "services/WaitForCloudInit.h"

TavlinAnalytics* TavlinAnalytics::GetInstance(engine::Engine& engine) {
  auto& state = TavlinServiceState::Of(engine);
  if (auto* held = state.analyticsInstance.get(); held && !held->IsBeingDestroyed()) return held;
  if (auto* found = engine.FindObjectOfType<TavlinAnalytics>(true)) {
    state.analyticsInstance = found;
    return found;
  }
  auto* object = engine.CreateObject(kCreatedObjectName);
  object->SetPersistent(true);
  auto* created = object->AddComponent<TavlinAnalytics>();
  state.analyticsInstance = created;
  return created;
}

TavlinAnalytics* TavlinAnalytics::GetInstance() {
  auto* engine = engine::Engine::Current();
  if (!engine) {
    engine::Log::Warning("[Analytics] no engine; event not logged");
    return nullptr;
  }
  return GetInstance(*engine);
}

void TavlinAnalytics::Awake() {
  auto& state = TavlinServiceState::Of(engine());
  // The newcomer wins here, and only the earlier component is destroyed, not its object.
  if (auto* earlier = state.analyticsInstance.get(); earlier && earlier != this) {
    engine().Destroy(earlier);
  }
  state.analyticsInstance = this;
  gameObject().SetPersistent(true);
}

void TavlinAnalytics::Start() {
  // Copied to the session before the wait begins, so the identifier is already there when
  // InitializeCloud runs.
  deviceID = Session().Collector().InstanceId();
  Session().deviceID = deviceID;
  // The action holds the shared analytics state: it may run on the check's worker thread,
  // after this component is gone.
  WaitForCloudInit(
      engine(), [session = SessionPtr()] { session->InitializeCloud(); }, this, subscription_);
}

void TavlinAnalytics::OnDestroy() {
  // Ends the wait's subscription if the component goes before the check has reported.
  subscription_->Disconnect();
}

void TavlinAnalytics::Initialize() {
  InitializeCloud();
}
