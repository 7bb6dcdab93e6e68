#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

enum class LoadSceneMode { Single, Additive };
enum class StartHookStage { BeforeFirstLoad, AfterFirstLoad };

// Scenes are builders registered under their names. Loads are queued and carried out at the
// frame boundary: a single load tears down every non-persistent object, builds the new scene
// (Awake/OnEnable for all of it, first runs in the next frame) and makes it the active scene;
// an additive load only builds. Start hooks run around the first load of the process.
class SceneManager {
 public:
  using Builder = std::function<void(Engine&)>;
  using LoadedListener = std::function<void(const std::string& name, LoadSceneMode mode)>;

  explicit SceneManager(Engine& engine) : engine_(engine) {}

  void Register(std::string name, Builder builder);
  bool Has(std::string_view name) const;
  // Every registered scene name, in name order.
  std::vector<std::string> Names() const;
  // Queues the load; an unknown name writes an error line, loads nothing and returns false.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  const std::string& ActiveSceneName() const { return active_; }
  bool IsLoadPending() const { return !queue_.empty(); }
  // A queued load is being carried out now (its scene is being built).
  bool IsLoading() const { return processing_; }
  uint64_t loadCount() const { return loads_; }

  int AddLoadedListener(LoadedListener listener);
  void RemoveLoadedListener(int id);
  // Hooks run once, before the first scene is built or right after it has been built (its
  // Awake/OnEnable done, its first runs still to come). Hooks added after that load are
  // refused with a warning.
  void AddStartHook(StartHookStage stage, std::function<void(Engine&)> hook);

  // Engine side: carries out the queued loads (loads queued meanwhile follow). Returns how
  // many ran.
  int ProcessPending();

 private:
  struct Request {
    std::string name;
    LoadSceneMode mode;
  };
  void Load(const Request& request);

  Engine& engine_;
  std::map<std::string, Builder, std::less<>> builders_;
  std::vector<Request> queue_;
  std::string active_;
  std::vector<std::pair<int, LoadedListener>> listeners_;
  std::vector<std::function<void(Engine&)>> beforeHooks_;
  std::vector<std::function<void(Engine&)>> afterHooks_;
  int nextListenerId_ = 1;
  uint64_t loads_ = 0;
  bool processing_ = false;
};

}  // namespace engine
