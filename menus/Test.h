#pragma once

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"

// A timing probe for the menus: remembers when it was enabled (and gives the rich-text label on
// its object the default font of the current language); GetIntervalSecond reports the seconds
// since then, starting over once a minute has passed.
class Test : public engine::Component {
 public:
  std::string font;
  engine::Clock::TimePoint time{};

  void OnEnable() override;
  // The seconds since the remembered time; from 60 on, the time is remembered afresh.
  double GetIntervalSecond();
};
