#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "services/CloudInitOutcome.h"

namespace engine {
class Engine;
}

// The service layer's reader of the cloud platform's remote configuration (the default
// instance, shared with the game's own keys). After the cloud check it fetches once per run,
// accepting values cached up to an hour, makes them active and then reports the fetch; the
// typed getters answer the caller's default until then, for keys the configuration does not
// know, and for values that do not parse. A second instance destroys its own object.
class TavlinRemoteConfig : public engine::Component {
 public:
  static constexpr long kCacheAgeSeconds = 3600;

  // The held instance, else one found among the live objects; never creates one.
  static TavlinRemoteConfig* GetInstance(engine::Engine& engine);
  static TavlinRemoteConfig* GetInstance();

  static bool IsFetched(engine::Engine& engine);
  static void SetIsFetched(engine::Engine& engine, bool value);

  // Subscriptions to the fetch's outcome; raised on the main thread.
  engine::Connection OnFetchSuccessful(std::function<void()> callback);
  engine::Connection OnFetchFailed(std::function<void()> callback);

  void FetchData();

  std::string GetStringConfig(std::string_view key, std::string_view defaultValue) const;
  bool GetBoolConfig(std::string_view key, bool defaultValue) const;
  float GetFloatConfig(std::string_view key, float defaultValue) const;
  int GetIntConfig(std::string_view key, int defaultValue) const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Initialize();
  void FetchComplete(int taskStatus);
  // The key's text when fetched and known; nothing otherwise.
  std::optional<std::string> Known(std::string_view key) const;

  bool duplicate_ = false;
  std::shared_ptr<engine::ScopedConnection> subscription_ =
      std::make_shared<engine::ScopedConnection>();
};
