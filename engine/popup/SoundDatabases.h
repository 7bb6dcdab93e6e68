#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioChannel;
class AudioSystem;
class Engine;
class GameObject;

// A named table of clips played into one mixer group ("Sound" -> "SFX", "Music" -> "Music").
struct SoundDatabase {
  std::string name;
  std::string outputGroup;
  std::map<std::string, AudioClipPtr, std::less<>> clips;
};

// The audio source behind a played clip; destroying its object stops the sound.
class SoundPlayer : public Component {
 public:
  AudioChannel* Channel() const { return channel_.get(); }
  void Update() override;
  void OnDestroy() override;

 private:
  friend class SoundDatabases;
  std::unique_ptr<AudioChannel> channel_;
  bool destroyWhenDone_ = false;
};

// The sound databases of the popup and view package. Playing needs the engine's AudioSystem
// service; without one (or for an unknown database or clip) nothing plays, with a log line.
class SoundDatabases {
 public:
  explicit SoundDatabases(Engine& engine) : engine_(engine) {}

  void Add(SoundDatabase database);
  const SoundDatabase* Get(std::string_view name) const;
  // The mixer the databases play into (the engine's audio system), or null.
  AudioSystem* Mixer() const;

  // Plays a clip on a player object of its own ("Sound <clip>", kept across screens); the
  // object removes itself when a clip that does not loop ends. Null when nothing plays.
  GameObject* Play(std::string_view database, std::string_view clip, bool loop = false);
  // Plays a clip once, overlapping anything playing, without a player object.
  bool PlayOneShot(std::string_view database, std::string_view clip);

 private:
  const SoundDatabase* Resolve(std::string_view database, std::string_view clip,
                               AudioClipPtr& out) const;

  Engine& engine_;
  std::map<std::string, SoundDatabase, std::less<>> databases_;
};

}  // namespace engine
