#pragma once

#include <any>
#include <array>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "engine/ui/Graphic.h"

// Counts "3", "2", "1", "GO!" at one-second steps before a match and then, when the screen asks
// for it (isPostEvent), sends the ready signal OnCountdownCompleted to the master client. It
// runs on the scheduler's slow-update segment under COUNTDOWN_TIME_TAG, so OnPause holds it.
// It can be started again: each start counts from "3"; once its labels are gone it refuses.
class CountdownEffect : public engine::Component {
 public:
  static constexpr const char* COUNTDOWN_TIME_TAG = "COUNTDOWN_TIME_TAG";
  static constexpr std::array<const char*, 4> CountdownString = {"3", "2", "1", "GO!"};

  engine::Ref<engine::Graphic> text;
  engine::Ref<engine::Graphic> alterText;
  bool isPostEvent = false;
  int count = 0;

  void OnEnable() override;
  void OnDisable() override;

  // False (logged) when the labels are gone.
  bool StartCountdown();
  void KillCountdown();
  engine::Routine EnumeratorTimer(float duration, float refreshRate,
                                  std::function<void(float)> actionEveryYield,
                                  std::function<void()> onDone);
  void HandlePause(const std::any& payload);

 private:
  void PlayEffect(float remaining);
  void Post();

  engine::RoutineHandle running_;
};
