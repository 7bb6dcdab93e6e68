/*
 * Maps names to builder functions and separates asking for a scene from building it. LoadScene
 * only checks the name and queues a request; ProcessPending later takes requests in order and
 * hands them to Load, which tears down, builds and then notifies listeners. The load counter marks
 * the first load, around which the start hooks run.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Scene builders that keep asking for further loads would otherwise never let a frame end.
constexpr int kMaxChainedLoads = 16;
}  // namespace

void SceneManager::Register(std::string name, Builder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::Has(std::string_view name) const {
  return builders_.contains(name);
}

std::vector<std::string> SceneManager::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : builders_) names.push_back(name);
  return names;
}

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!Has(name)) {
    Log::Errorf("[SceneManager] Scene \"{}\" is not registered; nothing loaded", name);
    return false;
  }
  queue_.push_back({std::string(name), mode});
  return true;
}

int SceneManager::AddLoadedListener(LoadedListener listener) {
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::RemoveLoadedListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void SceneManager::AddStartHook(StartHookStage stage, std::function<void(Engine&)> hook) {
  // The counter rises after the build, so the first builder can still add an AfterFirstLoad hook,
  // while a loaded listener is already too late.
  if (loads_ > 0) {
    Log::Warning("[SceneManager] start hook added after the first scene load; it will not run");
    return;
  }
  (stage == StartHookStage::BeforeFirstLoad ? beforeHooks_ : afterHooks_)
      .push_back(std::move(hook));
}

int SceneManager::ProcessPending() {
  // A nested call from a builder, hook or listener does nothing; the outer loop picks up whatever
  // was queued.
  if (processing_) return 0;
  processing_ = true;
  int done = 0;
  while (!queue_.empty()) {
    // Sixteen loads may run in one call; the limit bites only if a seventeenth is waiting.
    if (done == kMaxChainedLoads) {
      Log::Errorf("[SceneManager] more than {} chained loads in one frame; the rest dropped",
                  kMaxChainedLoads);
      queue_.clear();
      break;
    }
    // Copied out because the builder may queue more loads and so move the vector's elements.
    const Request request = queue_.front();
    queue_.erase(queue_.begin());
    Load(request);
    ++done;
  }
  processing_ = false;
  return done;
}

void SceneManager::Load(const Request& request) {
  auto it = builders_.find(request.name);
  if (it == builders_.end()) {
    Log::Errorf("[SceneManager] Scene \"{}\" is not registered; nothing loaded", request.name);
    return;
  }
  // Read before the counter goes up, since the after hooks below still need the answer.
  const bool first = loads_ == 0;
  if (first) {
    auto hooks = std::move(beforeHooks_);
    beforeHooks_.clear();
    for (auto& hook : hooks) hook(engine_);
  }
  if (request.mode == LoadSceneMode::Single) engine_.UnloadNonPersistent();
  {
    Engine::BuildScope scope(engine_);
    Builder builder = it->second;  // the builder may register scenes
    builder(engine_);
  }
  // Set after the build, so a builder asking for the active scene still sees the previous one.
  if (request.mode == LoadSceneMode::Single) active_ = request.name;
  ++loads_;
  Log::Debugf("[SceneManager] Loaded scene \"{}\"", request.name);
  // Iterates over a copy so listeners can add or remove entries; one removed during this round is
  // still called.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener(request.name, request.mode);
  if (first) {
    auto hooks = std::move(afterHooks_);
    afterHooks_.clear();
    for (auto& hook : hooks) hook(engine_);
  }
}

}  // namespace engine
