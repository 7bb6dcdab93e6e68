/*
 * Builds a callback identified by a receiver and key that the caller chooses.
 */
#include "core/EventCallback.h"

EventCallback EventCallback::Make(const void* receiver, const void* key, Function function,
                                  std::weak_ptr<const void> life) {
  EventCallback callback;
  callback.receiver_ = receiver;
  callback.method_ = key;
  callback.function_ = std::move(function);
  callback.life_ = std::move(life);
  // Tested on life_, as life has been moved from. An empty or already expired token counts as
  // none, and Alive() then stays true.
  callback.hasLife_ = !callback.life_.expired();
  return callback;
}
