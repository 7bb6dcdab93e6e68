/*
 * Keeps one SocialAnalytics per engine: Awake records the first in TavlinServiceState, and
 * GetInstance returns it or searches for one.
 */
#include "services/SocialAnalytics.h"

#include "engine/core/Engine.h"
#include "services/TavlinServiceState.h"

SocialAnalytics* SocialAnalytics::GetInstance(engine::Engine& engine) {
  auto& state = TavlinServiceState::Of(engine);
  if (auto* held = state.socialInstance.get(); held && !held->IsBeingDestroyed()) return held;
  if (auto* found = engine.FindObjectOfType<SocialAnalytics>(true)) {
    state.socialInstance = found;
    return found;
  }
  return nullptr;
}

SocialAnalytics* SocialAnalytics::GetInstance() {
  auto* engine = engine::Engine::Current();
  return engine ? GetInstance(*engine) : nullptr;
}

void SocialAnalytics::Awake() {
  auto& state = TavlinServiceState::Of(engine());
  // GetInstance may already have stored this component, so only a different holder makes it a
  // duplicate, which goes with its whole object.
  if (auto* held = state.socialInstance.get(); held && held != this) {
    engine().Destroy(&gameObject());
    return;
  }
  state.socialInstance = this;
  gameObject().SetPersistent(true);
}
