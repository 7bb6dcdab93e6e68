/*
 * Runs a countdown as a coroutine on the engine's scheduler, and offers a small scale-punch
 * effect. RunCountdown checks its arguments before it starts EnumeratorTimer, which needs a
 * positive refresh rate to reach its end.
 */
#include "core/CoroutineUtils.h"

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

engine::RoutineHandle CoroutineUtils::RunCountdown(float duration, float refreshRate,
                                                   const std::string& tag, engine::Segment segment,
                                                   Step step, Done done) {
  if (!step || !done) {
    engine::Log::Error("[CoroutineUtils] A countdown needs a step and a done callback");
    return {};
  }
  if (!(refreshRate > 0)) {
    engine::Log::Warningf("[CoroutineUtils] Refresh rate {} would never end: done at once",
                          refreshRate);
    done();
    return {};
  }
  return GameServices::Engine().Scheduler().Start(
      EnumeratorTimer(duration, refreshRate, std::move(step), std::move(done)), tag, nullptr,
      segment);
}

// The callbacks are taken by value because the coroutine frame must own them: RunCountdown has
// returned long before the later steps run.
engine::Routine CoroutineUtils::EnumeratorTimer(float duration, float refreshRate, Step step,
                                                Done done) {
  float remaining = duration;
  step(remaining);
  co_await engine::Wait(refreshRate);
  remaining -= refreshRate;
  // With a duration of 2.5 and a rate of 1, step gets 2.5, 1.5 and 0.5, and done runs after three
  // waits, so the end falls on a whole number of refreshes.
  while (remaining > 0) {
    step(remaining);
    co_await engine::Wait(refreshRate);
    remaining -= refreshRate;
  }
  done();
}

namespace AnimationExtension {

void Pop(engine::GameObject& target) {
  target.engine().Tweens().PunchScale(target, {1.5f, 1.5f, 1.5f}, 0.4f, 1, 0.5f);
}

}  // namespace AnimationExtension
