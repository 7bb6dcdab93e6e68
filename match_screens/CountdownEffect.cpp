/*
 * Runs a four-step countdown as a scheduler routine and finishes by removing its own labels.
 * StartCountdown launches EnumeratorTimer, which calls PlayEffect at the start of every step and
 * Post once after the last; count is the index of the next string to show. Pausing and killing go
 * through the tag and not the handle. A killed count does not reach Post, so its labels stay and
 * it can be started again.
 */
#include "match_screens/CountdownEffect.h"

#include <cmath>

#include "core/CoreHooks.h"
#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "uikit/HudText.h"

namespace {

// The label's "scaleup" animation: it swells and settles at each step.
void ScaleUp(engine::Graphic& label) {
  engine::GameObject& object = label.gameObject();
  // Jumps to 1.5 and eases back. OutBack passes slightly below 1 before settling, and the 0.35
  // seconds end well before the next one-second step.
  object.transform().localScale = {1.5f, 1.5f, 1};
  label.engine().Tweens().Scale(object, {1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack);
}

}  // namespace

void CountdownEffect::OnEnable() {
  EventDispatcherExtension::RegisterListener<&CountdownEffect::HandlePause>(
      this, EventEnums::EventID::OnPause);
}

void CountdownEffect::OnDisable() {
  EventDispatcherExtension::RemoveListener<&CountdownEffect::HandlePause>(
      this, EventEnums::EventID::OnPause);
}

bool CountdownEffect::StartCountdown() {
  if (!text) {
    engine::Log::Warning("[CountdownEffect] No label left to count on");
    return false;
  }
  // Two routines at once would both advance count and skip strings, so the old one is cancelled
  // before the index is reset.
  running_.Cancel();
  count = 0;
  engine::Ref<CountdownEffect> self(this);
  running_ = engine().Scheduler().Start(EnumeratorTimer(
                                            4.0f, 1.0f,
                                            [self](float remaining) {
                                              if (CountdownEffect* c = self.get())
                                                c->PlayEffect(remaining);
                                            },
                                            [self] {
                                              if (CountdownEffect* c = self.get()) c->Post();
                                            }),
                                        COUNTDOWN_TIME_TAG, this, engine::Segment::SlowUpdate);
  return true;
}

void CountdownEffect::KillCountdown() {
  const int killed = engine().Scheduler().Kill(COUNTDOWN_TIME_TAG);
  engine::Log::Debugf("[CountdownEffect] Kill countdown ({} timers)", killed);
  count = 0;
}

// With 4 and 1 the action gets 4, 3, 2 and 1, each before its wait, so the first string appears at
// once and onDone runs one step after the last. A step of 0 skips the loop and goes straight to
// onDone.
engine::Routine CountdownEffect::EnumeratorTimer(float duration, float refreshRate,
                                                 std::function<void(float)> actionEveryYield,
                                                 std::function<void()> onDone) {
  // A match never starts under a full-screen advert (one asked for on the way to this screen
  // may still be up): the count begins once it has closed.
  while (CoreHooks::Current().FullScreenAdShowing()) co_await engine::NextFrame();
  const double step = std::round(static_cast<double>(refreshRate) * 1e6) / 1e6;
  double remaining = duration;
  while (step > 0) {
    if (actionEveryYield) actionEveryYield(static_cast<float>(remaining));
    co_await engine::Wait(step);
    remaining -= step;
    // A remainder up to a thousandth of a step counts as zero; without this tolerance, rounding in
    // a fractional step could add an extra pass.
    if (remaining <= step * 1e-3) break;
  }
  if (onDone) onDone();
}

void CountdownEffect::HandlePause(const std::any& payload) {
  const bool* paused = std::any_cast<bool>(&payload);
  if (!paused) return;
  if (*paused) {
    engine().Scheduler().Pause(COUNTDOWN_TIME_TAG);
  } else {
    engine().Scheduler().Resume(COUNTDOWN_TIME_TAG);
  }
}

void CountdownEffect::PlayEffect(float /*remaining*/) {
  if (count < 0 || count >= static_cast<int>(CountdownString.size())) {
    engine::Log::Warningf("[CountdownEffect] No step {} to show", count);
    return;
  }
  const std::string step = CountdownString[static_cast<size_t>(count)];
  for (const auto* label : {&text, &alterText}) {
    if (engine::Graphic* g = label->get()) {
      HudText::Set(*label, step);
      ScaleUp(*g);
    }
  }
  ++count;
}

void CountdownEffect::Post() {
  if (isPostEvent) {
    RealtimeNetworkExtension::RaiseEvent(
        this, EventEnums::EventID::OnCountdownCompleted,
        std::any(GameServices::Realtime().LocalPlayer().actorNumber),
        hosted::realtime::SendOptions{}, hosted::realtime::ReceiverGroup::MasterClient);
  }
  // Destroying the label objects is what makes a later StartCountdown refuse.
  for (const auto* label : {&text, &alterText}) {
    if (engine::Graphic* g = label->get()) engine().Destroy(&g->gameObject());
  }
}
