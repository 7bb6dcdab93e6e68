#pragma once

#include <any>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/Ref.h"

// A listener of the event bus: one method of one receiving object, taking the untyped payload.
// Two callbacks are the same when they name the same method of the same receiver, so a
// component removes "its" callback by building it again from the same method. A callback may
// carry a liveness token: once the token expires (its receiver was destroyed) the callback is
// skipped instead of calling into a dead object.
class EventCallback {
 public:
  using Function = std::function<void(const std::any&)>;

  EventCallback() = default;

  // The method `Method` (void(const std::any&)) of `receiver`. A receiver that is an engine
  // object or component brings its own liveness token.
  template <auto Method, typename T>
  static EventCallback Of(T* receiver, std::weak_ptr<const void> life = {}) {
    static_assert(std::is_member_function_pointer_v<decltype(Method)>);
    if constexpr (std::is_base_of_v<engine::Tracked, T>) {
      if (life.expired() && receiver)
        life = static_cast<const engine::Tracked*>(receiver)->LifeToken();
    }
    EventCallback callback;
    callback.receiver_ = receiver;
    callback.method_ = &kMethodTag<Method>;
    callback.function_ = [receiver](const std::any& payload) { (receiver->*Method)(payload); };
    callback.life_ = std::move(life);
    callback.hasLife_ = !callback.life_.expired();
    return callback;
  }

  // A free function or lambda with an explicit identity: (receiver, key) plays the part of
  // (object, method). `key` must outlive the registration (use the address of a static).
  static EventCallback Make(const void* receiver, const void* key, Function function,
                            std::weak_ptr<const void> life = {});

  bool SameAs(const EventCallback& other) const {
    return receiver_ == other.receiver_ && method_ == other.method_;
  }
  // False once the receiver's liveness token has expired.
  bool Alive() const { return !hasLife_ || !life_.expired(); }
  void Invoke(const std::any& payload) const {
    if (function_ && Alive()) function_(payload);
  }
  const void* Receiver() const { return receiver_; }

 private:
  template <auto Method>
  static inline const char kMethodTag = 0;

  const void* receiver_ = nullptr;
  const void* method_ = nullptr;
  Function function_;
  std::weak_ptr<const void> life_;
  bool hasLife_ = false;
};
