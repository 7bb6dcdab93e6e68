#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

namespace engine {
class Text;
}

// The plain "3", "2", "1", "GO!" countdown of the online match screen: one step a second, and
// the game message "CountdownEndEvent" (with this screen object as its source) at 4 s.
class Countdown : public engine::Component {
 public:
  static constexpr std::array<const char*, 4> CountdownString = {"3", "2", "1", "GO!"};
  static constexpr const char* COUNTDOWN_END_EVENT = "CountdownEndEvent";
  static constexpr float kDuration = 4.0f;
  static constexpr float kRefreshRate = 1.0f;

  void OnEnable() override;

  void StartCountdown();
  void KillCountdown();
  // Calls actionEveryYield with the remaining time every refreshRate seconds while time remains,
  // then onDone.
  static engine::Routine EnumeratorTimer(float duration, float refreshRate,
                                         std::function<void(float)> actionEveryYield,
                                         std::function<void()> onDone);

  // What the countdown shows now.
  const std::string& shown() const { return shown_; }
  int count = 0;

  // The text label on the countdown's own object (taken when enabled).
  engine::Ref<engine::Text> text;
  // The screen binds this to the label's "scaleup" animation trigger.
  std::function<void()> playScaleUp;

 private:
  engine::Routine AfterFullScreenAd();
  void PlayEffect(float remaining);
  void Post();
  void SetText(const std::string& value);

  std::string shown_;
  engine::RoutineHandle routine_;
};
