#pragma once

#include <filesystem>
#include <memory>

namespace engine {
class Engine;
class Localization;
class Preferences;
class SaveStore;
class Storage;
struct DeviceServices;
class AudioSystem;
}  // namespace engine

namespace hosted::realtime {
class RealtimeClient;
}

class IRemoteConfigValues;

// The services of the running game, all held by the current engine (one engine per process in
// the game, one per test), so nothing the game keeps outlives the engine that made it.
namespace GameServices {

engine::Engine& Engine();
engine::Localization& Localization();
engine::DeviceServices& Device();
engine::AudioSystem& Audio();
engine::Storage& Storage();
engine::Preferences& Prefs();
engine::SaveStore& Saves();
// The real-time client (offline until the network controller connects it).
hosted::realtime::RealtimeClient& Realtime();
// The game version the real-time client names when it connects: only clients of one version
// meet in a room. It changes whenever the layout of a match message on the wire changes.
inline constexpr const char* kRealtimeGameVersion = "2";
// The reader of the default remote-configuration instance; null until the cloud set-up
// installs one (the getters then answer their defaults).
const IRemoteConfigValues* RemoteValues();
void SetRemoteValues(std::shared_ptr<IRemoteConfigValues> values);

// The game's data assets (terms, drawings data, ...).
std::filesystem::path GameDataPath();
// The persistent data folder (the player's files live here).
std::filesystem::path PersistentDataPath();
// The temporary cache folder (the shared picture).
std::filesystem::path TemporaryCachePath();

}  // namespace GameServices
