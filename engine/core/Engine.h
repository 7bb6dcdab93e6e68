#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/AppSettings.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/EngineOptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TemplateRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Tweens.h"

namespace engine {

// One engine per game process (one per test in tests). Owns the objects, scenes, templates,
// time, scheduler, tweens, random source, main-thread queue and the services other layers
// attach. Step(dt) runs one frame:
//   scene loads queued between frames, main-thread queue, first runs (Start), Update,
//   scheduler Update segment, LateUpdate, scheduler LateUpdate segment, tweens, fixed steps
//   (FixedUpdate then the FixedUpdate segment), slow update segment, deferred destroys,
//   scene loads queued during the frame.
class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine constructed last on this thread and still alive (null when none).
  static Engine* Current();

  const EngineOptions& Options() const { return options_; }
  // Run-time settings (multi-touch, running in the background, target frame rate).
  AppSettings& Settings() { return settings_; }
  const AppSettings& Settings() const { return settings_; }

  // --- objects -----------------------------------------------------------------------
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(GameObject* object);

  // First live component of type T in creation order (persistent objects included);
  // components of inactive objects only when asked. Objects marked for destruction are
  // not found.
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_) {
      if (!Findable(c, includeInactive)) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_) {
      if (!Findable(c, includeInactive)) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }
  // First live object with that name in creation order.
  GameObject* FindObject(std::string_view name, bool includeInactive = false) const;
  std::vector<GameObject*> RootObjects() const;
  size_t ObjectCount() const { return objects_.size() - objectHoles_; }
  // Changes whenever a component is added to or removed from any object (caches of who has
  // which component check it).
  uint64_t ComponentsVersion() const { return componentsVersion_; }

  // --- subsystems ------------------------------------------------------------------------
  SceneManager& Scenes() { return scenes_; }
  TemplateRegistry& Templates() { return templates_; }
  engine::Time& Time() { return time_; }
  const engine::Time& Time() const { return time_; }
  engine::Scheduler& Scheduler() { return scheduler_; }
  engine::Tweens& Tweens() { return tweens_; }
  engine::Random& Random() { return random_; }

  // Thread-safe: runs fn on the main thread at the start of the next frame.
  void PostToMainThread(std::function<void()> fn) { mainQueue_->Post(std::move(fn)); }
  // For threads that may outlive the engine: posting through an expired queue is a no-op.
  std::weak_ptr<MainThreadQueue> MainThread() const { return mainQueue_; }

  // --- services of other layers (storage, renderer, input, audio, ...) ------------------
  template <typename T>
  void SetService(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
  }
  template <typename T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // The service of type T, made (value-initialised) on first use.
  template <typename T>
  T& EnsureService() {
    if (T* existing = Service<T>()) return *existing;
    auto made = std::make_shared<T>();
    T& service = *made;
    SetService<T>(std::move(made));
    return service;
  }
  template <typename T>
  std::shared_ptr<T> ServicePtr() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // --- frames ----------------------------------------------------------------------------
  void Step(double dt);
  // Steps other layers run in every frame after the first runs (Start) and before Update:
  // the input layer dispatches queued pointer and key events there. Returns an id for
  // RemovePreUpdateStep. A step added during a frame first runs in the next one.
  int AddPreUpdateStep(std::function<void()> step);
  void RemovePreUpdateStep(int id);
  bool IsInFrame() const { return inFrame_; }
  // How long the engine can go without a frame (unscaled seconds): 0 while something needs
  // every frame (tweens, routines waiting for the next frame, queued work, components to
  // start, scene loads), else the time until the soonest timed routine or requested wake-up
  // (infinity when none). Routines waiting on a condition and Update methods are not counted:
  // the windowed loop looks at them every idle poll.
  double IdleSeconds() const;
  // Asks for a frame within `seconds` (unscaled) although nothing else may be due: for a
  // component that shows something at set times from its Update (a strip of animation frames,
  // a blinking caret). The soonest request stands until a frame runs at or after it.
  void WakeIn(double seconds);
  // Work other layers hand to threads of their own, whose results come back through the
  // main-thread queue. Scripted runs and test drivers, which step a manual clock as fast as
  // the machine allows, wait for it before each frame so that a run repeats whatever the
  // machine's speed; the windowed loop never waits. `waitIdle` blocks until that work has
  // nothing queued or under way. Returns an id for RemoveThreadWork.
  int AddThreadWork(std::function<void()> waitIdle);
  void RemoveThreadWork(int id);
  void WaitForThreadWork() const;
  // Loads a scene now, outside a frame (start-up): start hooks, build, Awake/OnEnable.
  bool Boot(std::string_view sceneName);

  // --- application callbacks (every awake component of an active object) ----------------
  void SetApplicationPaused(bool paused);
  // Between a pause(true) and the pause(false) that follows it (window hidden or minimised).
  bool IsApplicationPaused() const { return applicationPaused_; }
  void SetApplicationFocused(bool focused);
  // Sends OnApplicationQuit and asks the main loop to stop.
  void Quit();
  bool IsQuitRequested() const { return quitRequested_; }

  // Build batches: components added inside one get Awake/OnEnable when the outermost batch
  // closes, after the whole tree exists (used by scene loads and template instantiation).
  class BuildScope {
   public:
    explicit BuildScope(Engine& engine) : engine_(engine) { ++engine_.buildDepth_; }
    ~BuildScope() { engine_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Engine& engine_;
  };

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;

  static bool Findable(const Component* c, bool includeInactive) {
    return c && !c->pendingDestroy_ && (includeInactive || c->object_->activeInHierarchy_);
  }

  void AttachComponent(GameObject& object, std::unique_ptr<Component> component);
  void WakeAndEnable(Component& c);
  void RefreshActive(GameObject& object);
  void SetComponentEnabled(Component& c, bool enabled);
  void MarkForDestroy(GameObject& object);
  void TearDown(GameObject& object);
  void TearDownComponent(Component& c);
  void DisableTree(GameObject& object);
  void DestroyCallbacksTree(GameObject& object);
  void UnregisterTree(GameObject& object);
  void FlushDestroyed();
  void Compact();
  void EndBuild();
  void RunStarts();
  void RunPhase(void (Component::*step)());
  void UnloadNonPersistent();
  template <typename Fn>
  void ForEachAwakeActive(Fn&& fn);

  EngineOptions options_;
  AppSettings settings_;
  Engine* previousCurrent_ = nullptr;

  // Roots in creation order; every object and component in creation order (null holes are
  // compacted at the end of each frame).
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<GameObject*> objects_;
  std::vector<Component*> components_;
  size_t objectHoles_ = 0;
  uint64_t componentsVersion_ = 0;
  size_t componentHoles_ = 0;

  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> buildBatch_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  int buildDepth_ = 0;
  bool startsDue_ = false;  // a component may be ready to start

  engine::Time time_;
  engine::Scheduler scheduler_;
  engine::Tweens tweens_;
  engine::Random random_;
  std::shared_ptr<MainThreadQueue> mainQueue_;
  SceneManager scenes_;
  TemplateRegistry templates_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;

  std::vector<std::pair<int, std::function<void()>>> preUpdateSteps_;
  int nextPreUpdateStepId_ = 1;
  std::vector<std::pair<int, std::function<void()>>> threadWork_;
  int nextThreadWorkId_ = 1;

  double wakeAt_ = -1;  // monotonic time of the soonest requested wake-up; < 0: none
  double fixedAccumulator_ = 0;
  double slowPhase_ = 0;
  double slowUnscaledSince_ = 0;
  double slowScaledSince_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool applicationPaused_ = false;
  bool tearingDown_ = false;
};

}  // namespace engine
