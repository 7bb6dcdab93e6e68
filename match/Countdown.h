#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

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

  // What the label shows now.
  const std::string& text() const { return text_; }
  int count = 0;

  // The screen binds these to its text label (bold English font, default size) and to the
  // label's "scaleup" animation trigger.
  std::function<void(const std::string&)> setLabel;
  std::function<void()> playScaleUp;

 private:
  void PlayEffect(float remaining);
  void Post();
  void SetText(const std::string& value);

  std::string text_;
  engine::RoutineHandle routine_;
};
