/*
 * Runs a three-second countdown in which the animation and the sounds start together in Start but
 * then run independently. The PlaySounds routine decides when the countdown is over, not the
 * animation. The pause listener is held between OnEnable and OnDisable, so a disabled countdown
 * doesn't react to OnPause.
 */
#include "match_screens/SkeletonCountdown.h"

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "hosted/realtime/RealtimeClient.h"
#include "uikit/SkeletonGraphic.h"

void SkeletonCountdown::OnEnable() {
  if (engine::GameObject* panel = backgroundPanel.get()) panel->SetActive(true);
  EventDispatcherExtension::RegisterListener<&SkeletonCountdown::HandlePause>(
      this, EventEnums::EventID::OnPause);
}

void SkeletonCountdown::OnDisable() {
  EventDispatcherExtension::RemoveListener<&SkeletonCountdown::HandlePause>(
      this, EventEnums::EventID::OnPause);
}

void SkeletonCountdown::Start() {
  if (SkeletonGraphic* view = skeletonGraphic.get()) view->SetAnimation(0, "countdown", false);
  engine().Scheduler().Start(PlaySounds(), {}, this);
}

// A payload that isn't a bool is ignored. Pausing sets the view's time scale to 0 and resuming
// sets it back to 1, so the animation continues from where it stopped.
void SkeletonCountdown::HandlePause(const std::any& payload) {
  const bool* paused = std::any_cast<bool>(&payload);
  if (!paused) return;
  if (SkeletonGraphic* view = skeletonGraphic.get()) view->timeScale = *paused ? 0.0f : 1.0f;
}

// The sounds play at 0, 1 and 2 seconds; the panel hides and the signal goes out at 3.
engine::Routine SkeletonCountdown::PlaySounds() {
  SoundManager::Instance().PlaySound(SoundName::sx_game_countdown_1s);
  co_await engine::Wait(1.0);
  SoundManager::Instance().PlaySound(SoundName::sx_game_countdown_2s);
  co_await engine::Wait(1.0);
  SoundManager::Instance().PlaySound(SoundName::sx_game_countdown_3s);
  co_await engine::Wait(1.0);
  if (engine::GameObject* panel = backgroundPanel.get()) panel->SetActive(false);
  RealtimeNetworkExtension::RaiseEvent(this, EventEnums::EventID::OnCountdownCompleted,
                                       std::any(GameServices::Realtime().LocalPlayer().actorNumber),
                                       hosted::realtime::SendOptions{},
                                       hosted::realtime::ReceiverGroup::MasterClient);
}
