/*
 * Stands in for a vibrator by counting each request and logging the running total.
 */
#include "engine/device/Vibration.h"

#include "engine/core/Log.h"

namespace engine {

void RecordingVibration::Vibrate() {
  ++count_;
  Log::Debugf("[Device] Vibrate ({})", count_);
}

}  // namespace engine
