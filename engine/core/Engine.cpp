/*
 * Owns the object tree and drives it frame by frame. Objects live in their parent's child list or
 * in the roots, while flat registries of raw pointers let each phase run over components without
 * walking the tree. Destroying normally marks first and frees at the end of the frame; freed
 * entries leave null holes in the registries, which are closed between frames so that running
 * loops keep their indices. Callbacks can change nearly anything, so loops here go by index or
 * hold weak references, and state flags are set before the callback they belong to.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <random>

#include "engine/core/Log.h"

namespace engine {

namespace {
// One per thread, so engines on different threads do not see each other through Current.
thread_local Engine* gCurrent = nullptr;

EngineOptions Prepare(EngineOptions options) {
  if (!options.clock) options.clock = std::make_shared<ManualClock>();
  if (options.fixedDeltaTime <= 0) options.fixedDeltaTime = 1.0 / 50.0;
  if (options.slowUpdateInterval <= 0) options.slowUpdateInterval = 1.0 / 7.0;
  if (options.maxFixedStepsPerFrame < 1) options.maxFixedStepsPerFrame = 1;
  if (!options.seed) {
    std::random_device device;
    // Drawn just when the caller gave no seed; two draws fill the upper and lower 32 bits.
    options.seed = (static_cast<uint64_t>(device()) << 32) | device();
  }
  return options;
}
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(Prepare(std::move(options))),
      time_(options_.clock, options_.fixedDeltaTime),
      random_(*options_.seed),
      mainQueue_(std::make_shared<MainThreadQueue>()),
      scenes_(*this),
      templates_(*this) {
  // Engines nested on one thread form a chain; the destructor puts the outer one back, provided
  // this one is still current.
  previousCurrent_ = gCurrent;
  gCurrent = this;
}

Engine::~Engine() {
  tearingDown_ = true;
  // Objects go first, with their OnDisable/OnDestroy, while every service still exists.
  for (int pass = 0; pass < 4 && !roots_.empty(); ++pass) {
    // Tearing down one root may free others or create new ones, hence weak references and repeated
    // passes. The limit of four stops callbacks that keep creating objects from holding the
    // destructor forever.
    std::vector<Ref<GameObject>> victims;
    for (auto& r : roots_) victims.emplace_back(r.get());
    for (auto& v : victims) {
      if (GameObject* o = v.get()) TearDown(*o);
    }
  }
  roots_.clear();
  scheduler_.KillAll();
  tweens_.KillAll();
  services_.clear();
  if (gCurrent == this) gCurrent = previousCurrent_;
}

Engine* Engine::Current() {
  return gCurrent;
}

// --- objects ---------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  if (parent && &parent->engine() != this) {
    Log::Errorf("[Engine] {} not created: its parent belongs to another engine", name);
    return nullptr;
  }
  std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
  GameObject* object = owned.get();
  object->registryIndex_ = objects_.size();
  objects_.push_back(object);
  if (parent) {
    object->parent_ = parent;
    // A new child takes over its parent's state, so one created under a doomed parent is already
    // marked and goes with it.
    object->activeInHierarchy_ = parent->activeInHierarchy_;
    object->pendingDestroy_ = parent->pendingDestroy_;
    parent->children_.push_back(std::move(owned));
  } else {
    roots_.push_back(std::move(owned));
  }
  return object;
}

void Engine::AttachComponent(GameObject& object, std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = &object;
  c.engine_ = this;
  c.registryIndex_ = components_.size();
  components_.push_back(&c);
  ++componentsVersion_;
  object.components_.push_back(std::move(component));
  // Queued even when inactive; RunStarts keeps it waiting until it is enabled.
  pendingStart_.emplace_back(&c);
  startsDue_ = true;
  if (object.pendingDestroy_) {
    c.pendingDestroy_ = true;  // goes with its object; never wakes
    return;
  }
  if (buildDepth_ > 0) {
    // Inside a build Awake is put off, so that it finds the whole tree in place; EndBuild wakes
    // the batch.
    c.awaitingBuild_ = true;
    buildBatch_.emplace_back(&c);
    return;
  }
  WakeAndEnable(c);
}

void Engine::WakeAndEnable(Component& c) {
  if (c.pendingDestroy_ || c.awaitingBuild_ || !c.object_->activeInHierarchy_) return;
  if (!c.awoken_) {
    // Set before the call, so an activation change made inside Awake cannot run Awake a second
    // time.
    c.awoken_ = true;
    c.Awake();
  }
  // Awake may have destroyed, disabled or deactivated it.
  if (c.enabled_ && !c.enableState_ && !c.pendingDestroy_ && c.object_->activeInHierarchy_) {
    c.enableState_ = true;
    if (!c.started_) startsDue_ = true;
    c.OnEnable();
  }
}

void Engine::EndBuild() {
  // Builds nest; the outermost one wakes the batch.
  if (--buildDepth_ > 0) return;
  std::vector<Ref<Component>> batch;
  batch.swap(buildBatch_);
  for (auto& r : batch) {
    // Flags are cleared for the whole batch before anything wakes. Otherwise an Awake that
    // activates a later member would find it still waiting and skip it.
    if (Component* c = r.get()) c->awaitingBuild_ = false;
  }
  for (auto& r : batch) {
    if (Component* c = r.get()) WakeAndEnable(*c);
  }
}

void Engine::RefreshActive(GameObject& o) {
  // Active means active itself and under an active parent. A child switched off by itself
  // therefore stays inactive when its parent comes back, and the early return leaves its subtree
  // alone.
  const bool now = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    // EndBuild wakes these later, according to the state they have by then.
    if (c.awaitingBuild_) continue;
    if (now) {
      WakeAndEnable(c);
    } else if (c.enableState_) {
      c.enableState_ = false;
      c.OnDisable();
    }
    // A callback flipped the object again; that nested refresh has handled the rest.
    if (o.activeInHierarchy_ != now) return;
  }
  for (size_t i = 0; i < o.children_.size(); ++i) RefreshActive(*o.children_[i]);
}

void Engine::SetComponentEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  // Before Awake the flag alone is enough: WakeAndEnable reads it when the component wakes.
  if (c.awaitingBuild_ || !c.awoken_) return;
  if (enabled) {
    if (!c.enableState_ && !c.pendingDestroy_ && c.object_->activeInHierarchy_) {
      c.enableState_ = true;
      if (!c.started_) startsDue_ = true;
      c.OnEnable();
    }
  } else if (c.enableState_) {
    c.enableState_ = false;
    c.OnDisable();
  }
}

void Engine::MarkForDestroy(GameObject& o) {
  o.pendingDestroy_ = true;
  for (auto& c : o.components_) c->pendingDestroy_ = true;
  for (auto& ch : o.children_) MarkForDestroy(*ch);
}

void Engine::Destroy(GameObject* object) {
  // A repeated request, or one for a child of an object already marked, is dropped here, so the
  // queue holds the top of each doomed tree once.
  if (!object || object->pendingDestroy_ || object->tearing_) return;
  MarkForDestroy(*object);
  destroyQueue_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->pendingDestroy_) return;
  component->pendingDestroy_ = true;
  destroyComponentQueue_.emplace_back(component);
}

void Engine::DestroyImmediate(GameObject* object) {
  // An object already queued by Destroy is accepted too; its queue entry then reads as null when
  // the queue is flushed.
  if (!object || object->tearing_) return;
  MarkForDestroy(*object);
  TearDown(*object);
}

void Engine::DisableTree(GameObject& o) {
  // Marking the object before its callbacks run makes a Destroy or DestroyImmediate on it from
  // OnDisable do nothing.
  o.tearing_ = true;
  o.pendingDestroy_ = true;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    c.pendingDestroy_ = true;
    if (c.enableState_) {
      c.enableState_ = false;
      c.OnDisable();
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) DisableTree(*o.children_[i]);
}

void Engine::DestroyCallbacksTree(GameObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.awoken_) {
      c.awoken_ = false;  // OnDestroy runs once
      c.OnDestroy();
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) DestroyCallbacksTree(*o.children_[i]);
}

void Engine::UnregisterTree(GameObject& o) {
  ++componentsVersion_;
  for (auto& c : o.components_) {
    if (c->registryIndex_ < components_.size() && components_[c->registryIndex_] == c.get()) {
      // The slot is emptied, not erased, because RunPhase may be going through this list by index
      // right now; Compact closes the hole later.
      components_[c->registryIndex_] = nullptr;
      ++componentHoles_;
    }
  }
  if (o.registryIndex_ < objects_.size() && objects_[o.registryIndex_] == &o) {
    objects_[o.registryIndex_] = nullptr;
    ++objectHoles_;
  }
  for (auto& ch : o.children_) UnregisterTree(*ch);
}

void Engine::TearDown(GameObject& object) {
  if (object.tearing_) return;
  Ref<GameObject> guard(&object);
  // The whole tree gets OnDisable before any part of it gets OnDestroy, so OnDisable can still
  // reach siblings and children. Memory is released last.
  DisableTree(object);
  DestroyCallbacksTree(object);
  if (!guard) return;
  UnregisterTree(object);
  std::unique_ptr<GameObject> owned;
  auto& list = object.parent_ ? object.parent_->children_ : roots_;
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
  if (it != list.end()) {
    // Ownership leaves the list before the object is freed, so the list has no dying entry while
    // destructors run.
    owned = std::move(*it);
    list.erase(it);
  }
  owned.reset();
}

void Engine::TearDownComponent(Component& c) {
  if (c.enableState_) {
    c.enableState_ = false;
    c.OnDisable();
  }
  if (c.awoken_) {
    c.awoken_ = false;
    c.OnDestroy();
  }
  if (c.registryIndex_ < components_.size() && components_[c.registryIndex_] == &c) {
    components_[c.registryIndex_] = nullptr;
    ++componentHoles_;
  }
  ++componentsVersion_;
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
  }
}

void Engine::FlushDestroyed() {
  bool any = false;
  // OnDisable and OnDestroy may queue more work, so this repeats until both queues are empty.
  // Objects go before components: a component freed along with its object reads as null in the
  // second loop.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    any = true;
    std::vector<Ref<GameObject>> objects;
    objects.swap(destroyQueue_);
    for (auto& r : objects) {
      if (GameObject* o = r.get()) TearDown(*o);
    }
    std::vector<Ref<Component>> components;
    components.swap(destroyComponentQueue_);
    for (auto& r : components) {
      if (Component* c = r.get()) TearDownComponent(*c);
    }
  }
  if (any) scheduler_.DropOrphans();
}

void Engine::Compact() {
  if (componentHoles_) {
    std::erase(components_, nullptr);
    // Indices must be renewed after the shift, or UnregisterTree would miss the slot and leave a
    // dangling pointer behind. Must not run while a phase is looping over the list.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = i;
    componentHoles_ = 0;
  }
  if (objectHoles_) {
    std::erase(objects_, nullptr);
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->registryIndex_ = i;
    objectHoles_ = 0;
  }
}

void Engine::UnloadNonPersistent() {
  std::vector<Ref<GameObject>> victims;
  for (auto& r : roots_) {
    if (!r->persistent_) victims.emplace_back(r.get());
  }
  for (auto& v : victims) {
    if (GameObject* o = v.get()) TearDown(*o);
  }
  scheduler_.DropOrphans();
}

GameObject* Engine::FindObject(std::string_view name, bool includeInactive) const {
  // The registry stays in creation order, even after compaction, so the oldest of several objects
  // with one name is found.
  for (GameObject* o : objects_) {
    if (!o || o->pendingDestroy_) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (o->name_ == name) return o;
  }
  return nullptr;
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

// --- frames ----------------------------------------------------------------------------

void Engine::RunStarts() {
  // Components waiting to start wait for their enabling: nothing to do until one is enabled.
  if (!startsDue_) return;
  // Cleared before the loop, so a Start that enables or adds a component raises it again for the
  // next frame. Components added meanwhile land in the emptied pendingStart_, not in this batch.
  startsDue_ = false;
  std::vector<Ref<Component>> batch;
  batch.swap(pendingStart_);
  for (auto& r : batch) {
    Component* c = r.get();
    if (!c || c->started_ || c->pendingDestroy_) continue;
    if (!c->enableState_) {
      pendingStart_.push_back(r);  // starts once it is active and enabled
      continue;
    }
    c->started_ = true;
    c->Start();
  }
}

void Engine::RunPhase(void (Component::*step)()) {
  // Components added meanwhile have not started, so the count taken here covers every
  // component that can run in this pass.
  const size_t count = components_.size();
  // Holes appear as null when a step destroys something at once; the list can grow but does not
  // shrink during the pass.
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->enableState_ && !c->pendingDestroy_) (c->*step)();
  }
}

void Engine::Step(double dt) {
  if (inFrame_) {
    Log::Error("[Engine] Step called from inside a frame; ignored");
    return;
  }
  // Scene changes asked for between frames happen before the frame begins, and the registries are
  // compacted while no loop is using them.
  if (scenes_.ProcessPending() > 0) FlushDestroyed();
  Compact();

  inFrame_ = true;
  time_.BeginFrame(dt);
  // A wake-up asked for by now is this frame; requests made during it are for later frames.
  if (wakeAt_ >= 0 && wakeAt_ <= time_.Monotonic() + 1e-9) wakeAt_ = -1;
  const uint64_t frame = time_.frameCount();
  scheduler_.SetFrame(frame);
  const double delta = time_.deltaTime();
  const double unscaled = time_.unscaledDeltaTime();

  mainQueue_->Drain();
  RunStarts();
  if (!preUpdateSteps_.empty()) {
    const auto steps = preUpdateSteps_;  // a step may add or remove steps
    for (const auto& [id, step] : steps) {
      // Checked against the live list: a step removed by an earlier one is skipped, and one added
      // now first runs in the next frame.
      const bool live = std::any_of(preUpdateSteps_.begin(), preUpdateSteps_.end(),
                                    [id = id](const auto& s) { return s.first == id; });
      if (live) step();
    }
  }
  RunPhase(&Component::Update);
  scheduler_.Tick(Segment::Update, delta, unscaled, frame);
  RunPhase(&Component::LateUpdate);
  scheduler_.Tick(Segment::LateUpdate, delta, unscaled, frame);
  tweens_.Tick(delta, unscaled);

  const double fixed = options_.fixedDeltaTime;
  fixedAccumulator_ += delta;
  int steps = 0;
  // Fixed steps use up scaled time and carry the rest over: with a step of 0.02, a frame of 0.05
  // runs two and keeps 0.01. The small slack counts a sum that rounding left just short of a full
  // step.
  while (fixedAccumulator_ + 1e-9 >= fixed) {
    if (steps == options_.maxFixedStepsPerFrame) {
      fixedAccumulator_ = 0;  // too far behind: drop the rest rather than spiral
      break;
    }
    fixedAccumulator_ -= fixed;
    ++steps;
    time_.inFixed_ = true;
    RunPhase(&Component::FixedUpdate);
    scheduler_.Tick(Segment::FixedUpdate, fixed, fixed, frame);
    time_.inFixed_ = false;
  }

  // Slow ticks keep their own phase, so they average the interval whatever the frame rate;
  // each tick is given the time since the previous one.
  slowPhase_ += unscaled;
  slowUnscaledSince_ += unscaled;
  slowScaledSince_ += delta;
  // With an interval of 1/7 s and frames of 0.1 s, the second frame ticks with 0.2 s and keeps a
  // phase of about 0.057, so the third ticks again with 0.1 s.
  if (slowPhase_ + 1e-9 >= options_.slowUpdateInterval) {
    scheduler_.Tick(Segment::SlowUpdate, slowScaledSince_, slowUnscaledSince_, frame);
    slowUnscaledSince_ = 0;
    slowScaledSince_ = 0;
    slowPhase_ -= options_.slowUpdateInterval;
    // After a long frame the missed ticks are dropped instead of following one another in the next
    // frames.
    if (slowPhase_ >= options_.slowUpdateInterval) slowPhase_ = 0;
  }

  // Flushed while inFrame_ is still set, so a Step called from OnDestroy is refused.
  FlushDestroyed();
  inFrame_ = false;
  if (scenes_.ProcessPending() > 0) FlushDestroyed();
  Compact();
}

double Engine::IdleSeconds() const {
  // Work that the next frame would handle, or a running tween, means no idling at all.
  if (scenes_.IsLoadPending() || mainQueue_->Pending() > 0 || !destroyQueue_.empty() ||
      !destroyComponentQueue_.empty() || tweens_.Count() > 0) {
    return 0;
  }
  if (startsDue_) {
    // The flag alone is not proof: attaching an inactive component raises it too, and that must
    // not keep the loop awake.
    for (const auto& r : pendingStart_) {
      const Component* c = r.get();
      if (c && !c->started_ && !c->pendingDestroy_ && c->enableState_) return 0;
    }
  }
  double due = scheduler_.SecondsUntilDue(time_.timeScale());
  if (wakeAt_ >= 0) due = std::min(due, std::max(0.0, wakeAt_ - time_.Monotonic()));
  return due;
}

void Engine::WakeIn(double seconds) {
  // Written as a negation so that NaN also becomes 0.
  if (!(seconds >= 0)) seconds = 0;
  const double at = time_.Monotonic() + seconds;
  // The earliest request wins; a negative wakeAt_ means none is pending. Step clears it once its
  // time has come.
  if (wakeAt_ < 0 || at < wakeAt_) wakeAt_ = at;
}

int Engine::AddPreUpdateStep(std::function<void()> step) {
  const int id = nextPreUpdateStepId_++;
  preUpdateSteps_.emplace_back(id, std::move(step));
  return id;
}

void Engine::RemovePreUpdateStep(int id) {
  std::erase_if(preUpdateSteps_, [id](const auto& s) { return s.first == id; });
}

int Engine::AddThreadWork(std::function<void()> waitIdle) {
  const int id = nextThreadWorkId_++;
  threadWork_.emplace_back(id, std::move(waitIdle));
  return id;
}

void Engine::RemoveThreadWork(int id) {
  std::erase_if(threadWork_, [id](const auto& w) { return w.first == id; });
}

void Engine::WaitForThreadWork() const {
  for (const auto& [id, waitIdle] : threadWork_) waitIdle();
}

bool Engine::Boot(std::string_view sceneName) {
  if (inFrame_) {
    Log::Error("[Engine] Boot called from inside a frame; ignored");
    return false;
  }
  if (!scenes_.LoadScene(sceneName, LoadSceneMode::Single)) return false;
  // Loading just queues the scene, so it is processed here and its objects exist when Boot
  // returns, before the first frame.
  scenes_.ProcessPending();
  FlushDestroyed();
  Compact();
  return true;
}

// --- application callbacks -------------------------------------------------------------

template <typename Fn>
void Engine::ForEachAwakeActive(Fn&& fn) {
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    // Asks for awoken, not enabled or started, so disabled components on active objects hear
    // application events too. Those created by a callback are beyond the count and miss this one.
    if (c && c->awoken_ && !c->pendingDestroy_ && c->object_->activeInHierarchy_) fn(*c);
  }
}

void Engine::SetApplicationPaused(bool paused) {
  applicationPaused_ = paused;
  ForEachAwakeActive([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::SetApplicationFocused(bool focused) {
  ForEachAwakeActive([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Engine::Quit() {
  // Set before the callbacks, so a Quit from inside OnApplicationQuit does not start another
  // round.
  if (quitRequested_) return;
  quitRequested_ = true;
  ForEachAwakeActive([](Component& c) { c.OnApplicationQuit(); });
}

}  // namespace engine
