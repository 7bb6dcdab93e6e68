#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

// The part of the frame a routine runs in.
enum class Segment { Update, LateUpdate, FixedUpdate, SlowUpdate };

class Scheduler;

// Identifies one started routine or delayed call. Stays safe after the routine ended or the
// scheduler is gone (then it simply reports not running).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  // Kills the routine (a delayed call is not made). True when it was still running.
  bool Cancel() const;
  bool IsRunning() const;
  uint64_t id() const { return id_; }

 private:
  friend class Scheduler;
  RoutineHandle(std::weak_ptr<Scheduler*> scheduler, uint64_t id)
      : scheduler_(std::move(scheduler)), id_(id) {}
  std::weak_ptr<Scheduler*> scheduler_;
  uint64_t id_ = 0;
};

// Tagged timer scheduler. Routines run in a segment of the frame under a tag and optionally an
// owner (an object or component: its routines die with it). Rules:
//  - a routine started during a frame first runs in the next frame's tick of its segment;
//  - Kill/Pause/Resume by tag return how many routines changed state; an empty tag matches
//    nothing (untagged routines are reached through their handle or owner only);
//  - a killed routine is never resumed again and its frame is destroyed; a routine may kill
//    its own tag (it stops at its next suspension);
//  - a paused routine keeps its remaining wait; waits only count down while it runs;
//  - changes made during a tick are marked and applied after the tick.
class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle Start(Routine routine, std::string tag = {}, const Tracked* owner = nullptr,
                      Segment segment = Segment::Update);
  // Calls fn once after `seconds` of scaled time (unscaled when realtime is set).
  RoutineHandle Delay(double seconds, std::function<void()> fn, std::string tag = {},
                      const Tracked* owner = nullptr, Segment segment = Segment::Update,
                      bool realtime = false);

  int Kill(std::string_view tag);
  int Pause(std::string_view tag);
  int Resume(std::string_view tag);
  int KillOwner(const Tracked* owner);
  bool Kill(const RoutineHandle& handle);
  int KillAll();

  bool IsRunning(const RoutineHandle& handle) const;
  // Live routines under the tag (paused ones included).
  int Count(std::string_view tag) const;
  int Count() const;

  // Engine side: runs one tick of a segment with that segment's scaled and unscaled step.
  // `frame` is the engine's frame number; routines started in this frame wait for the next.
  void Tick(Segment segment, double delta, double unscaledDelta, uint64_t frame);
  // Unscaled seconds until the soonest live routine resumes: 0 for one starting or waiting
  // for the next frame, its remaining wait for a timed one (scaled waits at `timeScale`;
  // never while it is 0). Paused routines and those waiting on a condition do not count;
  // infinity when nothing is due.
  double SecondsUntilDue(double timeScale) const;
  // Drops routines whose owner has been destroyed.
  void DropOrphans();
  // The frame number new routines are stamped with (set by the engine each frame).
  void SetFrame(uint64_t frame) { frame_ = frame; }

 private:
  struct Entry;
  Entry* FindEntry(uint64_t id) const;
  // Marks every live entry that matches as killed and flushes; returns how many.
  template <typename Pred>
  int KillWhere(Pred&& matches);
  // Pauses or resumes the live entries of `tag` not already so; returns how many changed.
  int SetPaused(std::string_view tag, bool paused);
  template <typename Fn>
  void ForEachLive(Fn&& fn) const;
  void Flush();

  std::array<std::vector<std::unique_ptr<Entry>>, 4> running_;
  std::array<std::vector<std::unique_ptr<Entry>>, 4> incoming_;
  std::shared_ptr<Scheduler*> self_;
  uint64_t nextId_ = 1;
  uint64_t frame_ = 0;
  int ticking_ = 0;
  bool flushing_ = false;
  bool dirty_ = false;
};

}  // namespace engine
