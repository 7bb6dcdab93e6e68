/*
 * Runs coroutines frame by frame, in separate lists for each segment. Start places an entry in
 * incoming_; Tick moves it to running_ in a later frame, counts down its wait and resumes its
 * innermost suspended frame when due. Killing an entry merely marks it, and Flush destroys marked
 * entries once no Tick is in progress, because a coroutine may kill itself while its frame is
 * executing. Lookups, counts and kills cover both sets of lists and skip marked entries.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Waits count down in floating point; a remainder this small counts as used up, so that
// sixty steps of 1/60 s make one second.
constexpr double kWaitEpsilon = 1e-9;

// The callable is a by-value parameter and so lives in the coroutine frame. Nothing is called
// until the first resume, as a Routine starts suspended.
Routine CallOnce(std::function<void()> fn) {
  if (fn) fn();
  co_return;
}
}  // namespace

// Owns the root frame and the wait state its promise points at, so an entry must keep its address:
// the lists hold it by unique_ptr and copying is disabled. Destroying the root also frees nested
// frames, through the awaiters that own them.
struct Scheduler::Entry {
  uint64_t id = 0;
  std::string tag;
  const Tracked* owner = nullptr;
  std::weak_ptr<const void> ownerLife;
  Routine::Handle root;
  detail::RoutineState state;
  uint64_t startFrame = 0;
  bool started = false;
  bool paused = false;
  bool killed = false;

  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    if (root) root.destroy();
  }
};

// Handles reach the scheduler through a weak pointer, so one that outlives it reports false.
bool RoutineHandle::Cancel() const {
  auto s = scheduler_.lock();
  return s && (*s)->Kill(*this);
}

bool RoutineHandle::IsRunning() const {
  auto s = scheduler_.lock();
  return s && (*s)->IsRunning(*this);
}

Scheduler::Scheduler() : self_(std::make_shared<Scheduler*>(this)) {}

Scheduler::~Scheduler() {
  // Dropped first, so that handles used by destructors during teardown no longer find the
  // scheduler.
  self_.reset();
  // Frames may run destructors that call back in; move everything out first.
  std::vector<std::unique_ptr<Entry>> all;
  for (auto* lists : {&running_, &incoming_}) {
    for (auto& list : *lists) {
      for (auto& e : list) all.push_back(std::move(e));
      list.clear();
    }
  }
  for (auto& e : all) e->killed = true;
  all.clear();
}

RoutineHandle Scheduler::Start(Routine routine, std::string tag, const Tracked* owner,
                               Segment segment) {
  if (!routine) {
    Log::Warning("[Scheduler] Start called with an empty routine");
    return {};
  }
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->tag = std::move(tag);
  if (owner) {
    entry->owner = owner;
    entry->ownerLife = owner->LifeToken();
  }
  entry->root = routine.Release();
  // Must be set before the first resume: awaiters write their wait through this pointer, and
  // nested routines inherit it from their parent.
  entry->root.promise().state = &entry->state;
  entry->state.current = entry->root;
  entry->startFrame = frame_;
  RoutineHandle handle(self_, entry->id);
  incoming_[static_cast<size_t>(segment)].push_back(std::move(entry));
  return handle;
}

RoutineHandle Scheduler::Delay(double seconds, std::function<void()> fn, std::string tag,
                               const Tracked* owner, Segment segment, bool realtime) {
  RoutineHandle handle = Start(CallOnce(std::move(fn)), std::move(tag), owner, segment);
  // The wait comes before the first step, so the call happens `seconds` after the frame in
  // which it was scheduled, not one frame later.
  Entry* e = FindEntry(handle.id());
  // Makes Tick count the wait down before the first resume. A delay of 0.05 with startFrame 10 and
  // steps of 0.02 leaves 0.03 after frame 11 and 0.01 after frame 12, then runs in frame 13.
  e->started = true;
  e->state.wait =
      realtime ? detail::RoutineState::Wait::Realtime : detail::RoutineState::Wait::Scaled;
  e->state.remaining = seconds;
  return handle;
}

// The callback may change entries but must not add or remove them, which would invalidate the
// iterators. Callers therefore mark during the walk and flush after it.
template <typename Fn>
void Scheduler::ForEachLive(Fn&& fn) const {
  for (const auto* lists : {&running_, &incoming_}) {
    for (const auto& list : *lists) {
      for (const auto& e : list) {
        if (!e->killed) fn(*e);
      }
    }
  }
}

Scheduler::Entry* Scheduler::FindEntry(uint64_t id) const {
  Entry* found = nullptr;
  ForEachLive([&](Entry& e) {
    if (e.id == id) found = &e;
  });
  return found;
}

template <typename Pred>
int Scheduler::KillWhere(Pred&& matches) {
  int count = 0;
  ForEachLive([&](Entry& e) {
    if (matches(e)) {
      e.killed = true;
      ++count;
    }
  });
  if (count) {
    dirty_ = true;
    Flush();
  }
  return count;
}

int Scheduler::SetPaused(std::string_view tag, bool paused) {
  // An empty tag matches nothing, so untagged routines cannot be paused or resumed as a group.
  if (tag.empty()) return 0;
  int count = 0;
  ForEachLive([&](Entry& e) {
    if (e.tag == tag && e.paused != paused) {
      e.paused = paused;
      ++count;
    }
  });
  return count;
}

int Scheduler::Kill(std::string_view tag) {
  if (tag.empty()) return 0;
  return KillWhere([tag](const Entry& e) { return e.tag == tag; });
}

int Scheduler::Pause(std::string_view tag) {
  return SetPaused(tag, true);
}

int Scheduler::Resume(std::string_view tag) {
  return SetPaused(tag, false);
}

int Scheduler::KillOwner(const Tracked* owner) {
  if (!owner) return 0;
  // Compares addresses without dereferencing the owner, so the owner's lifetime token need not
  // still be live.
  return KillWhere([owner](const Entry& e) { return e.owner == owner; });
}

bool Scheduler::Kill(const RoutineHandle& handle) {
  Entry* e = handle.id() ? FindEntry(handle.id()) : nullptr;
  if (!e) return false;
  e->killed = true;
  dirty_ = true;
  Flush();
  return true;
}

int Scheduler::KillAll() {
  int count = 0;
  ForEachLive([&](Entry& e) {
    e.killed = true;
    ++count;
  });
  if (count) {
    dirty_ = true;
    Flush();
  }
  return count;
}

bool Scheduler::IsRunning(const RoutineHandle& handle) const {
  return handle.id() && FindEntry(handle.id()) != nullptr;
}

int Scheduler::Count(std::string_view tag) const {
  int count = 0;
  ForEachLive([&](const Entry& e) {
    if (e.tag == tag) ++count;
  });
  return count;
}

int Scheduler::Count() const {
  int count = 0;
  ForEachLive([&](const Entry&) { ++count; });
  return count;
}

// Takes the earliest due time in real seconds, and infinity when nothing is timed. Paused routines
// and WaitUntil predicates do not contribute, so a caller that sleeps on this result has to poll
// for predicates itself.
double Scheduler::SecondsUntilDue(double timeScale) const {
  using Wait = detail::RoutineState::Wait;
  double due = std::numeric_limits<double>::infinity();
  ForEachLive([&](const Entry& e) {
    if (e.paused) return;
    if (!e.started) {
      due = 0;
      return;
    }
    switch (e.state.wait) {
      case Wait::None:
      case Wait::NextFrame:
        due = 0;
        break;
      case Wait::Scaled:
        // Converts scaled time to real time: 2 seconds left at a scale of 0.5 are due in 4. At
        // scale 0 the wait makes no progress and is left out.
        if (timeScale > 0) due = std::min(due, std::max(0.0, e.state.remaining) / timeScale);
        break;
      case Wait::Realtime:
        due = std::min(due, std::max(0.0, e.state.remaining));
        break;
      case Wait::Until:
        break;
    }
  });
  return due;
}

void Scheduler::DropOrphans() {
  ForEachLive([&](Entry& e) {
    if (e.owner && e.ownerLife.expired()) {
      e.killed = true;
      dirty_ = true;
    }
  });
  Flush();
}

void Scheduler::Tick(Segment segment, double delta, double unscaledDelta, uint64_t frame) {
  using Wait = detail::RoutineState::Wait;
  const auto s = static_cast<size_t>(segment);
  auto& list = running_[s];
  auto& in = incoming_[s];
  if (!in.empty()) {
    // Routines started before this frame join; the rest wait for the next one.
    auto split = std::stable_partition(in.begin(), in.end(),
                                       [frame](const auto& e) { return e->startFrame < frame; });
    for (auto it = in.begin(); it != split; ++it) list.push_back(std::move(*it));
    in.erase(in.begin(), split);
  }

  // While this is above zero, kills made by resumed code stay marks, so list positions and the
  // reference to the current entry remain valid across the resume.
  ++ticking_;
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *list[i];
    if (e.killed || e.paused) continue;
    if (e.owner && e.ownerLife.expired()) {
      e.killed = true;
      dirty_ = true;
      continue;
    }
    bool resume = false;
    if (!e.started) {
      e.started = true;
      resume = true;
    } else {
      switch (e.state.wait) {
        case Wait::None:
        case Wait::NextFrame:
          resume = true;
          break;
        case Wait::Scaled:
          e.state.remaining -= delta;
          resume = e.state.remaining <= kWaitEpsilon;
          break;
        case Wait::Realtime:
          e.state.remaining -= unscaledDelta;
          resume = e.state.remaining <= kWaitEpsilon;
          break;
        case Wait::Until:
          // A missing predicate counts as true; otherwise the routine would wait forever.
          resume = !e.state.until || e.state.until();
          break;
      }
    }
    // The predicate may have killed or paused this very routine.
    if (!resume || e.killed || e.paused) continue;
    // Cleared before resuming, because the coroutine stores its next wait in this same state and
    // clearing afterwards would erase it.
    e.state.wait = Wait::None;
    e.state.until = nullptr;
    e.state.current.resume();
    // A failure in a nested routine leaves the root suspended rather than done, so the flag is
    // needed to end the chain.
    if (e.root.done() || e.state.failed) {
      e.killed = true;
      dirty_ = true;
    }
  }
  --ticking_;
  Flush();
}

void Scheduler::Flush() {
  // Returning early loses nothing: dirty_ stays set, and the outermost Tick or the Flush already
  // running handles the marks.
  if (ticking_ > 0 || flushing_ || !dirty_) return;
  flushing_ = true;
  while (dirty_) {
    dirty_ = false;
    // Dead entries leave the lists before their frames are destroyed, so destructors that call
    // back in see consistent lists. Anything they kill sets dirty_ and gets another pass.
    std::vector<std::unique_ptr<Entry>> dead;
    for (auto* lists : {&running_, &incoming_}) {
      for (auto& list : *lists) {
        auto split = std::stable_partition(list.begin(), list.end(),
                                           [](const auto& e) { return !e->killed; });
        for (auto it = split; it != list.end(); ++it) dead.push_back(std::move(*it));
        list.erase(split, list.end());
      }
    }
    dead.clear();  // destroys the frames; their destructors may mark more
  }
  flushing_ = false;
}

}  // namespace engine
