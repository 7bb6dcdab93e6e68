#pragma once

#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

namespace detail {

// What a running routine (and every routine nested inside it) waits for. Owned by the
// scheduler's entry; the coroutine frames only point at it.
struct RoutineState {
  enum class Wait { None, Scaled, Realtime, NextFrame, Until };
  std::coroutine_handle<> current;  // innermost suspended frame: the one to resume
  Wait wait = Wait::None;
  double remaining = 0;
  std::function<bool()> until;
  bool failed = false;
};

}  // namespace detail

// Parameters are copied into the coroutine frame, so take them by value. A capturing lambda
// used as a coroutine keeps its captures in the lambda object, not in the frame: the lambda
// must outlive the routine (prefer member functions or free functions with parameters).
//
// A timed routine: a C++20 coroutine run by the Scheduler. Write it as a function returning
// Routine and suspend with co_await Wait(s), WaitRealtime(s), NextFrame(), WaitUntil(pred), or
// another Routine (which runs to completion inside this one). A Routine does nothing until it
// is handed to Scheduler::Start; destroying an unstarted Routine destroys its frame.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    detail::RoutineState* state = nullptr;
    std::coroutine_handle<> parent;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  // Awaiting a routine inside another runs the inner one first; the outer continues when it
  // ends. The awaiter owns the inner frame, so killing the outer routine frees both.
  struct NestedAwaiter {
    Handle child;
    explicit NestedAwaiter(Handle h) : child(h) {}
    NestedAwaiter(NestedAwaiter&& o) noexcept : child(std::exchange(o.child, {})) {}
    NestedAwaiter& operator=(NestedAwaiter&&) = delete;
    ~NestedAwaiter() {
      if (child) child.destroy();
    }
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      child.promise().state = parent.promise().state;
      child.promise().parent = parent;
      return child;
    }
    void await_resume() const noexcept {}
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  explicit operator bool() const { return static_cast<bool>(h_); }
  NestedAwaiter operator co_await() && noexcept { return NestedAwaiter(std::exchange(h_, {})); }

 private:
  friend class Scheduler;
  explicit Routine(Handle h) : h_(h) {}
  Handle Release() { return std::exchange(h_, {}); }

  Handle h_;
};

namespace detail {

struct WaitAwaiter {
  RoutineState::Wait kind;
  double seconds = 0;
  std::function<bool()> until;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    s->current = h;
    s->wait = kind;
    s->remaining = seconds;
    s->until = std::move(until);
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Waits this many seconds of scaled engine time (counted only while the routine runs: paused
// routines keep their remaining wait). Resumes on the first tick where the wait is used up; a
// wait of 0 resumes on the next tick.
inline detail::WaitAwaiter Wait(double seconds) {
  return {detail::RoutineState::Wait::Scaled, seconds, {}};
}
// Like Wait, in unscaled time (ignores the time scale).
inline detail::WaitAwaiter WaitRealtime(double seconds) {
  return {detail::RoutineState::Wait::Realtime, seconds, {}};
}
// Resumes on the next tick of the routine's segment.
inline detail::WaitAwaiter NextFrame() {
  return {detail::RoutineState::Wait::NextFrame, 0, {}};
}
// Checks the predicate on every following tick; resumes on the first tick it holds.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {detail::RoutineState::Wait::Until, 0, std::move(predicate)};
}

}  // namespace engine
