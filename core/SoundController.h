#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/AudioEnums.h"
#include "core/ManagerAccess.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace engine {
class AudioChannel;
}

struct SoundProperties {
  AudioEnums::SoundId SoundId = AudioEnums::SoundId::None;
  engine::AudioClipPtr AudioClip;
};

struct MusicProperties {
  AudioEnums::MusicId MusicId = AudioEnums::MusicId::None;
  engine::AudioClipPtr AudioClip;
};

// Plays the clips registered per audio id on two sources of its own (music and effects), with
// fades. Its switches are Contains.IsMusicOn / IsSoundOn.
class SoundController : public engine::Component, public TemplateManager<SoundController> {
 public:
  static constexpr const char* kTemplateName = "SoundController";
  static constexpr float kSoundVolume = 0.7f;
  static constexpr float kMusicVolume = 1.0f;
  static constexpr float kFade = 0.5f;

  SoundController();
  ~SoundController() override;

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  void RegisterSound(const SoundProperties& properties);
  void RegisterMusic(const MusicProperties& properties);
  void RemoveSound(const SoundProperties& properties);
  void RemoveMusic(const MusicProperties& properties);

  void PlaySound(AudioEnums::SoundId soundId);
  void PlayMusic(AudioEnums::MusicId musicId, bool isLoop, bool isReset);
  void StopMusic();
  void EnableSound(bool fade);
  void DisableSound(bool fade);
  void EnableMusic(bool fade);
  void DisableMusic(bool fade);
  void SetStateSound(bool on);
  void SetStateMusic(bool on);
  void PauseStateSound(bool paused) { OnApplicationPause(paused); }
  void LoadBackgroundMusic(AudioEnums::MusicId musicId, bool isLoop, bool isReset);

  engine::AudioChannel* MusicSource() const { return musicSource_.get(); }
  engine::AudioChannel* SoundSource() const { return soundSource_.get(); }
  size_t SoundClipCount(AudioEnums::SoundId id) const;
  size_t MusicClipCount(AudioEnums::MusicId id) const;

 private:
  void Enable(engine::AudioChannel* source, float volume, bool fade);
  void Disable(engine::AudioChannel* source, bool fade);
  // A fade of a source's volume; completes `then` when it ends.
  void FadeTo(engine::AudioChannel* source, float to, bool unscaled, std::function<void()> then);
  void KillFades(engine::AudioChannel* source, bool complete);
  engine::AudioClipPtr Pick(const std::vector<engine::AudioClipPtr>& clips);

  std::unique_ptr<engine::AudioChannel> musicSource_;
  std::unique_ptr<engine::AudioChannel> soundSource_;
  std::map<int, std::vector<engine::AudioClipPtr>> sounds_;
  std::map<int, std::vector<engine::AudioClipPtr>> musics_;
  // Ends every fade when the controller goes (fades hold raw pointers to its sources).
  std::shared_ptr<const void> life_ = std::make_shared<char>(0);
};

// Registers its entries with the sound controller while enabled. With automatic clearing the
// entries are removed again on disable; without, they stay registered (and are not registered
// a second time on the next enable).
class SoundRegister : public engine::Component {
 public:
  std::vector<SoundProperties> soundItems;
  std::vector<MusicProperties> musicItems;
  bool IsAutomaticClear = false;

  void OnEnable() override;
  void OnDisable() override;
  void Clear();

 private:
  // What this register has added to the controller and not removed since.
  std::vector<SoundProperties> registeredSounds_;
  std::vector<MusicProperties> registeredMusics_;
};
