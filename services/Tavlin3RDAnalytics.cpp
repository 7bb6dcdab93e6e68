#include "services/Tavlin3RDAnalytics.h"

#include "engine/core/Engine.h"
#include "services/TavlinServiceState.h"

Tavlin3RDAnalytics* Tavlin3RDAnalytics::GetInstance(engine::Engine& engine) {
  auto* held = TavlinServiceState::Of(engine).thirdPartyInstance.get();
  return held && !held->IsBeingDestroyed() ? held : nullptr;
}

Tavlin3RDAnalytics* Tavlin3RDAnalytics::GetInstance() {
  auto* engine = engine::Engine::Current();
  return engine ? GetInstance(*engine) : nullptr;
}

void Tavlin3RDAnalytics::Awake() {
  auto& state = TavlinServiceState::Of(engine());
  if (auto* earlier = state.thirdPartyInstance.get(); earlier && earlier != this) {
    // The earlier one goes and the reference is left to it, so it then reads as empty.
    engine().Destroy(earlier);
    return;
  }
  state.thirdPartyInstance = this;
  gameObject().SetPersistent(true);
}
