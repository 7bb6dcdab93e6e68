#pragma once

#include <memory>
#include <string>

#include "core/AudioEnums.h"
#include "core/ManagerAccess.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace engine {
class AudioChannel;
}

// Plays named clips of the sound databases ("Sound" for effects, "Music" for music) and switches
// effects and music on and off by muting the mixer groups. Its switches live in the typed
// save-file store under "Music" and "SFX".
class SoundManager : public engine::Component, public NamedObjectManager<SoundManager> {
 public:
  static constexpr const char* kObjectName = "SoundManager";
  static constexpr float muteValue = -80.0f;

  ~SoundManager() override;
  void Awake() override;
  void Start() override;

  static bool MusicOn();
  static void SetMusicOn(bool on);
  static bool SFXOn();
  static void SetSFXOn(bool on);
  static bool ToggleMusic();
  static bool ToggleSFX();

  void PlayMusic(const std::string& name);
  void PlaySound(const std::string& name);
  void PlayTapSound();

  // The channel of the music started last (null before any).
  const engine::AudioChannel* CurrentMusic() const { return music_.get(); }

  // The clip of a sound database by name: a sound file of that name when there is one, else
  // the built-in tone that stands for it.
  static engine::AudioClipPtr FindClip(const std::string& database, const std::string& name);

 private:
  static void ApplyMusic(bool on);
  static void ApplySFX(bool on);
  std::unique_ptr<engine::AudioChannel> music_;
};

// One call per sound service for any component.
namespace SoundManagerExtension {
void PlayAudioSound(const engine::Component* caller, AudioEnums::SoundId soundId);
void PlayAudioMusic(const engine::Component* caller, AudioEnums::MusicId musicId, bool isLoop,
                    bool isReset);
void SetStateMusic(const engine::Component* caller, bool on);
void SetStateSound(const engine::Component* caller, bool on);
}  // namespace SoundManagerExtension

// A light vibration when the vibration switch is on.
namespace VibrationExtension {
void VibrateLightly(const engine::Component* caller);
}
