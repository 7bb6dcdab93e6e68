/*
 * Steps a cyclic index by one, storing the new value, wrapped where needed, before the optional
 * callback runs.
 */
#include "core/Switcher.h"

int32_t Switcher::Next(const std::function<void(int32_t)>& callback) {
  ++currentValue;
  if (currentValue > endValue) currentValue = startValue;
  if (callback) callback(currentValue);
  return currentValue;
}

int32_t Switcher::Prev(const std::function<void(int32_t)>& callback) {
  --currentValue;
  if (currentValue < 0) currentValue = endValue;
  if (callback) callback(currentValue);
  return currentValue;
}
