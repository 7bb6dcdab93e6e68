#include "core/GameServices.h"

#include <cstdlib>

#include "core/PlayerData.h"
#include "core/RemoteConfigDefaults.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/locale/Localization.h"
#include "engine/popup/AlertModal.h"
#include "engine/storage/Storage.h"
#include "hosted/realtime/RealtimeClient.h"

namespace GameServices {
namespace {

// The remote-configuration reader lives on the engine like every other service; this box lets
// it be replaced (and cleared) as a whole.
struct RemoteValuesBox {
  std::shared_ptr<IRemoteConfigValues> values;
};

template <typename T, typename Make>
T& Ensure(Make make) {
  engine::Engine& e = Engine();
  if (T* existing = e.Service<T>()) return *existing;
  e.SetService<T>(make(e));
  return *e.Service<T>();
}

}  // namespace

engine::Engine& Engine() {
  engine::Engine* current = engine::Engine::Current();
  if (!current) {
    engine::Log::Error("[GameServices] No engine is running");
    std::abort();
  }
  return *current;
}

engine::Storage& Storage() {
  return Ensure<engine::Storage>(
      [](engine::Engine& e) { return std::make_shared<engine::Storage>(e.Options().dataDir); });
}

engine::Preferences& Prefs() {
  return Storage().Prefs();
}
engine::SaveStore& Saves() {
  return Storage().Saves();
}

engine::DeviceServices& Device() {
  engine::Engine& e = Engine();
  if (engine::DeviceServices* existing = e.Service<engine::DeviceServices>()) return *existing;
  engine::DeviceOptions options;
  options.dataDir = e.Options().dataDir;
  options.headless = e.Options().headless;
  e.SetService<engine::DeviceServices>(
      std::make_shared<engine::DeviceServices>(engine::DeviceServices::CreateDesktop(options)));
  // The desktop has no system alert: the game's alerts are the engine's in-game modal, which
  // attaches itself to the device services registered just above.
  engine::AlertModal::Install(e);
  return *e.Service<engine::DeviceServices>();
}

engine::AudioSystem& Audio() {
  return Ensure<engine::AudioSystem>([](engine::Engine& e) {
    engine::AudioOptions options;
    options.headless = e.Options().headless;
    options.soundsDir = GameDataPath() / "sounds";
    options.mainThread = e.MainThread();
    return std::make_shared<engine::AudioSystem>(options);
  });
}

engine::Localization& Localization() {
  engine::Engine& e = Engine();
  if (engine::Localization* existing = e.Service<engine::Localization>()) return *existing;
  auto localization = std::make_shared<engine::Localization>();
  localization->LoadFolder(GameDataPath() / "locale");
  e.SetService<engine::Localization>(localization);
  // The language chosen by the player (the device's language before any choice).
  localization->SetCurrentLanguage(PlayerData::LoadDefaultLanguage());
  return *localization;
}

hosted::realtime::RealtimeClient& Realtime() {
  return Ensure<hosted::realtime::RealtimeClient>([](engine::Engine& e) {
    // No transport until the network controller connects one: the client runs offline.
    auto client = std::make_shared<hosted::realtime::RealtimeClient>(
        nullptr, [&e]() { return static_cast<std::int64_t>(e.Time().Monotonic() * 1000.0); });
    client->SetOfflineMode(true);
    client->Settings().gameVersion = kRealtimeGameVersion;
    // A room-synchronised load is a plain single load of the named screen. The screen is ready
    // once that load has been carried out and the next frame's first runs have passed: the
    // client's dispatch (the network controller's per-frame step) runs after them, so the
    // events it held back reach the new screen's listeners.
    auto loadsAtRequest = std::make_shared<std::uint64_t>(0);
    hosted::realtime::SceneLoader loader;
    loader.loadScene = [&e, loadsAtRequest](const std::string& sceneName) {
      *loadsAtRequest = e.Scenes().loadCount();
      e.Scenes().LoadScene(sceneName, engine::LoadSceneMode::Single);
    };
    loader.isSceneReady = [&e, loadsAtRequest]() {
      return !e.Scenes().IsLoadPending() && e.Scenes().loadCount() > *loadsAtRequest;
    };
    client->SetSceneLoader(std::move(loader));
    return client;
  });
}

const IRemoteConfigValues* RemoteValues() {
  const RemoteValuesBox* box = Engine().Service<RemoteValuesBox>();
  return box ? box->values.get() : nullptr;
}

void SetRemoteValues(std::shared_ptr<IRemoteConfigValues> values) {
  Engine().SetService<RemoteValuesBox>(std::make_shared<RemoteValuesBox>(RemoteValuesBox{values}));
}

std::filesystem::path PersistentDataPath() {
  return Storage().Directory().Root();
}

std::filesystem::path TemporaryCachePath() {
  std::error_code error;
  std::filesystem::path cache = PersistentDataPath() / "cache";
  std::filesystem::create_directories(cache, error);
  if (error)
    engine::Log::Warning("[GameServices] Cannot create the cache folder: " + error.message());
  return cache;
}

std::filesystem::path GameDataPath() {
  return std::filesystem::path(ARENA_SOURCE_DATA_DIR);
}

}  // namespace GameServices
