#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

// A countdown on the tagged timer scheduler: the step callback gets the remaining time every
// `refreshRate` seconds (starting with the whole duration, never with 0), then the done callback
// runs. Paused, resumed and killed with its tag.
class CoroutineUtils {
 public:
  using Step = std::function<void(float remaining)>;
  using Done = std::function<void()>;

  // A refresh rate of 0 or less would never end: the done callback runs at once instead
  // (logged). Without both callbacks nothing runs.
  static engine::RoutineHandle RunCountdown(float duration, float refreshRate,
                                            const std::string& tag, engine::Segment segment,
                                            Step step, Done done);
  static engine::Routine EnumeratorTimer(float duration, float refreshRate, Step step, Done done);
};

// A punch of the scale by 1.5 over 0.4 s.
namespace AnimationExtension {
void Pop(engine::GameObject& target);
}
