/*
 * Stamps the time and applies the default font on enable, then reports the seconds elapsed since
 * the stamp.
 */
#include "menus/Test.h"

#include <fmt/format.h>

#include <chrono>

#include "core/GameConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

void Test::OnEnable() {
  time = engine().Time().LocalNow();
  font = GameConfig::DefaultFont().resource;
  if (auto* label = GetComponent<engine::Text>()) label->font = font;
}

double Test::GetIntervalSecond() {
  const engine::Clock::TimePoint now = engine().Time().LocalNow();
  const double seconds = std::chrono::duration<double>(now - time).count();
  if (seconds >= 60) {
    engine::Log::Debug(fmt::format("1 minuted passed {}", seconds));
    // Only intervals of 60 or more move the stamp: calls at 40, 70 and 80 seconds return 40, 70
    // and 10.
    time = now;
  } else {
    engine::Log::Debug(fmt::format("Not yet: {}", seconds));
  }
  return seconds;
}
