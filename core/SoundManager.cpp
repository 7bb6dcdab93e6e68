/*
 * Stores the music and effects switches in the save store, applies them as mixer parameters, and
 * plays clips by name. A setter saves first and then applies, and Start applies the saved values
 * once at the beginning. The extension functions at the end route calls from other components:
 * effects go by name to SoundManager, while music and the two state calls go to SoundController.
 * That controller fades its own channels and does not touch the switches saved here.
 */
#include "core/SoundManager.h"

#include <map>

#include "core/AudioEnums.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SoundController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/SaveStore.h"

namespace {

// These are the keys of saved data. Renaming one makes the stored choice unreachable, and the
// switch then reads as on.
constexpr const char* kMusicKey = "Music";
constexpr const char* kSfxKey = "SFX";

// The built-in tone standing for each clip of the game's sound databases.
const std::map<std::string, std::string, std::less<>>& ToneOf() {
  // Built on the first call and shared afterwards. The values are themselves clip names, which
  // FindClip passes back to the audio system, and several keys may share one tone: the three
  // sx_game_countdown entries all give "countdown".
  static const std::map<std::string, std::string, std::less<>> tones = {
      {"TapOnButton", "click"},
      {"TapOnUnavailableButton", "wrong"},
      {"TapOnStartMenu", "click"},
      {"GoodAnswer", "correct"},
      {"BadAnswer", "wrong"},
      {"NewRecord", "win"},
      {"Win", "win"},
      {"Lose", "lose"},
      {"Coundown", "countdown"},
      {"sx_button_tap", "click"},
      {"sx_popup_open", "click"},
      {"sx_popup_close", "click"},
      {"sx_game_countdown_1s", "countdown"},
      {"sx_game_countdown_2s", "countdown"},
      {"sx_game_countdown_3s", "countdown"},
      {"Menu", "music"},
      {"Game", "music"},
      {"Results", "music"},
  };
  return tones;
}

// Text for the log lines; "none" means the mixer parameter has no value set.
std::string MusicLevelText() {
  const std::optional<float> level = GameServices::Audio().GetFloat(SoundParameter::Music);
  return level ? std::to_string(*level) : std::string("none");
}

}  // namespace

SoundManager::~SoundManager() = default;

void SoundManager::Awake() {
  WakeNamedManager();
}

void SoundManager::Start() {
  engine::Log::Debug("Init Sound Manager..");
  // The setters reach the mixer only when called, so the saved switches have to be applied here
  // for a choice from an earlier run to take effect.
  ApplyMusic(MusicOn());
  ApplySFX(SFXOn());
  engine::Log::Debug("Get Music On Start " + MusicLevelText());
}

bool SoundManager::MusicOn() {
  // A missing key counts as on, so a new player hears music. SFXOn does the same for effects.
  return GameServices::Saves().Load<bool>(kMusicKey, true);
}
bool SoundManager::SFXOn() {
  return GameServices::Saves().Load<bool>(kSfxKey, true);
}

void SoundManager::SetMusicOn(bool on) {
  GameServices::Saves().Save(kMusicKey, on);
  ApplyMusic(on);
}

void SoundManager::SetSFXOn(bool on) {
  GameServices::Saves().Save(kSfxKey, on);
  ApplySFX(on);
}

// Flips the saved value, not the mixer's state, and returns the new one: with nothing saved yet,
// the first call stores and returns false.
bool SoundManager::ToggleMusic() {
  const bool on = !MusicOn();
  SetMusicOn(on);
  return on;
}

bool SoundManager::ToggleSFX() {
  const bool on = !SFXOn();
  SetSFXOn(on);
  return on;
}

void SoundManager::ApplyMusic(bool on) {
  engine::AudioSystem& audio = GameServices::Audio();
  // On removes the parameter instead of writing a level, so this class needs no number for normal
  // loudness. Off writes muteValue. ApplySFX works the same way on its own parameter.
  if (on) {
    audio.ClearFloat(SoundParameter::Music);
  } else {
    audio.SetFloat(SoundParameter::Music, muteValue);
  }
  engine::Log::Debug("Get Music " + MusicLevelText());
}

void SoundManager::ApplySFX(bool on) {
  engine::AudioSystem& audio = GameServices::Audio();
  if (on) {
    audio.ClearFloat(SoundParameter::SFX);
  } else {
    audio.SetFloat(SoundParameter::SFX, muteValue);
  }
}

// The database name is not used, so effect and music names share one set. For example,
// "sx_popup_open" without a clip of its own falls back to "click", and a name found in neither
// place gives null, which both play methods check.
engine::AudioClipPtr SoundManager::FindClip(const std::string& /*database*/,
                                            const std::string& name) {
  engine::AudioSystem& audio = GameServices::Audio();
  if (engine::AudioClipPtr clip = audio.Clip(name)) return clip;
  const auto& tones = ToneOf();
  auto it = tones.find(name);
  return it == tones.end() ? nullptr : audio.Clip(it->second);
}

void SoundManager::PlayMusic(const std::string& name) {
  // The old channel is released before the lookup, so an unknown name leaves no music channel and
  // CurrentMusic() returns null.
  music_.reset();
  engine::AudioClipPtr clip = FindClip(SoundDatabaseName::Music, name);
  if (!clip) {
    engine::Log::Warning("[SoundManager] No music named " + name);
    return;
  }
  music_ = GameServices::Audio().CreateChannel(engine::AudioSystem::kMusicGroup);
  music_->SetClip(clip);
  music_->SetLoop(true);
  music_->Play();
}

void SoundManager::PlaySound(const std::string& name) {
  engine::AudioClipPtr clip = FindClip(SoundDatabaseName::Sound, name);
  if (!clip) {
    engine::Log::Warning("[SoundManager] No sound named " + name);
    return;
  }
  engine::Log::Debug("[SoundManager] Play sound " + name);
  // Effects are handed to the audio system as one-shots, with no channel kept here, so a new
  // effect does not replace music_ or an earlier effect's channel.
  GameServices::Audio().PlayOneShot(clip, engine::AudioSystem::kSfxGroup);
}

void SoundManager::PlayTapSound() {
  PlaySound(SoundName::sx_button_tap);
}

namespace SoundManagerExtension {

// Goes through the name table of SoundManager, not through the clips registered with
// SoundController; those are played by SoundController::PlaySound.
void PlayAudioSound(const engine::Component* /*caller*/, AudioEnums::SoundId soundId) {
  SoundManager::Instance().PlaySound(AudioEnums::GetSoundName(soundId));
}

void PlayAudioMusic(const engine::Component* /*caller*/, AudioEnums::MusicId musicId, bool isLoop,
                    bool isReset) {
  if (SoundController* controller = SoundController::Instance()) {
    controller->PlayMusic(musicId, isLoop, isReset);
    // Logged whenever a controller exists, even if PlayMusic returned early, for example because
    // the id has no clips.
    engine::Log::Debug("[Sound Manager] Play The Music of Game ... ");
  } else {
    engine::Log::Debug("[Sound Manager] Sound Manager is null ... ");
  }
}

// Fades and mutes the controller's channel without saving anything. SoundManager::SetMusicOn is
// the call that stores a choice.
void SetStateMusic(const engine::Component* /*caller*/, bool on) {
  if (SoundController* controller = SoundController::Instance()) {
    controller->SetStateMusic(on);
  } else {
    engine::Log::Debug("[Sound Manager] Sound Manager is null ... ");
  }
}

void SetStateSound(const engine::Component* /*caller*/, bool on) {
  if (SoundController* controller = SoundController::Instance()) {
    controller->SetStateSound(on);
  } else {
    engine::Log::Debug("[Sound Manager] Sound Manager is null ... ");
  }
}

}  // namespace SoundManagerExtension

namespace VibrationExtension {

void VibrateLightly(const engine::Component* /*caller*/) {
  if (!Contains::IsVibrationOn()) return;
  // A device without a vibration service is passed over silently.
  if (const auto& vibration = GameServices::Device().vibration) vibration->Vibrate();
}

}  // namespace VibrationExtension
