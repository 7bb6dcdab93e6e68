/*
 * Supplies steady-clock time in whole milliseconds; only differences between readings carry
 * meaning.
 */
#include "hosted/net/Clock.h"

#include <chrono>

namespace hosted::net {

MillisClock SteadyMillisClock() {
  return [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
}

}  // namespace hosted::net
