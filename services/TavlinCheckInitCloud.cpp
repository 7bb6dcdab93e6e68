/*
 * Drives the platform's dependency check through a chain of callbacks and records how it ends in
 * the outcome object kept in the engine's service state. Start leads to CheckInitCloud, and both
 * routes through the chain finish in Finish. The static accessors and the subscription methods
 * work on that same shared outcome, so they do not depend on which component made the check. Awake
 * settles which instance is held before Start may launch anything.
 */
#include "services/TavlinCheckInitCloud.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/analytics/CloudDependencyCheck.h"
#include "services/TavlinServiceState.h"

namespace {

// Runs on the platform's worker thread.
void Finish(const std::shared_ptr<CloudInitOutcome>& signal, hosted::DependencyStatus status) {
  if (status == hosted::DependencyStatus::Available) {
    signal->CompleteSuccessful();
    return;
  }
  // Failure always comes from the second check: a first status other than Available leads to the
  // repair instead of here.
  signal->CompleteFailed();
  engine::Log::Errorf("[TavlinCheckInitCloud] Could not resolve all cloud dependencies: {}",
                      hosted::DependencyStatusName(status));
}

}  // namespace

TavlinCheckInitCloud* TavlinCheckInitCloud::GetInstance(engine::Engine& engine) {
  auto& state = TavlinServiceState::Of(engine);
  // An instance already marked for destruction is passed over, so the search below can put another
  // in its place.
  if (auto* held = state.checkInstance.get(); held && !held->IsBeingDestroyed()) return held;
  if (auto* found = engine.FindObjectOfType<TavlinCheckInitCloud>(true)) {
    state.checkInstance = found;
    return found;
  }
  return nullptr;
}

TavlinCheckInitCloud* TavlinCheckInitCloud::GetInstance() {
  auto* engine = engine::Engine::Current();
  return engine ? GetInstance(*engine) : nullptr;
}

bool TavlinCheckInitCloud::IsInitialized(engine::Engine& engine) {
  return TavlinServiceState::Of(engine).cloudInit->IsInitialized();
}

void TavlinCheckInitCloud::SetIsInitialized(engine::Engine& engine, bool value) {
  TavlinServiceState::Of(engine).cloudInit->SetInitialized(value);
}

engine::Connection TavlinCheckInitCloud::OnInitSuccessful(CloudInitOutcome::Action action) {
  return TavlinServiceState::Of(engine()).cloudInit->SubscribeSuccessful(std::move(action));
}

engine::Connection TavlinCheckInitCloud::OnInitFailed(CloudInitOutcome::Action action) {
  return TavlinServiceState::Of(engine()).cloudInit->SubscribeFailed(std::move(action));
}

engine::Connection TavlinCheckInitCloud::RunWhenInitialized(CloudInitOutcome::Action action) {
  return TavlinServiceState::Of(engine()).cloudInit->RunWhenInitialized(std::move(action));
}

void TavlinCheckInitCloud::Awake() {
  auto& state = TavlinServiceState::Of(engine());
  // The comparison with this lets an instance that GetInstance has already stored keep its place
  // instead of destroying itself.
  if (auto* held = state.checkInstance.get(); held && held != this) {
    duplicate_ = true;
    engine().Destroy(&gameObject());
    return;
  }
  state.checkInstance = this;
  gameObject().SetPersistent(true);
}

void TavlinCheckInitCloud::Start() {
  if (duplicate_) return;
  CheckInitCloud();
}

void TavlinCheckInitCloud::CheckInitCloud() {
  auto& state = TavlinServiceState::Of(engine());
  // The flag lives in the service state, not in the component, so a later instance does not repeat
  // the check. Nothing here clears it, so a failed check is not tried again.
  if (state.checkStarted) return;
  state.checkStarted = true;
  // The continuations hold the shared outcome, never this component: they may run after it is
  // gone. The check object itself outlives every continuation it runs.
  auto signal = state.cloudInit;
  auto* check = &TavlinServiceState::DependencyCheck(engine());
  check->CheckDependenciesAsync([signal, check](hosted::DependencyStatus first) {
    if (first == hosted::DependencyStatus::Available) {
      Finish(signal, first);
      return;
    }
    // The repair callback carries no result, so only another check can tell whether it helped.
    // That status goes to Finish whatever it is, which limits the chain to two checks and one
    // repair.
    check->FixDependenciesAsync([signal, check] {
      check->CheckDependenciesAsync(
          [signal](hosted::DependencyStatus second) { Finish(signal, second); });
    });
  });
}
