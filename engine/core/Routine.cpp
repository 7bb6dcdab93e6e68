#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  // A nested routine hands control back to the routine that awaited it, unless the chain
  // failed: then nothing more of it runs and the scheduler drops the whole chain.
  if (p.parent && !(p.state && p.state->failed)) {
    return p.parent;
  }
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Errorf("[Scheduler] routine failed: {}", e.what());
  } catch (...) {
    Log::Error("[Scheduler] routine failed with an unknown exception");
  }
  if (state) state->failed = true;
}

}  // namespace engine
