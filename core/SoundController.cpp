/*
 * Plays sounds and music from clip lists kept per id, on one channel for effects and one for music
 * that Awake creates. Registers add and remove clips, and a play call picks one of the clips
 * stored under the id at random. Volume changes with a fade go through FadeTo, which keys the
 * tween by channel, so a later call can find and end it with KillFades before starting its own.
 * Until Awake has made the channels, the play, stop, enable and disable calls return without
 * effect.
 */
#include "core/SoundController.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SoundManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

SoundController::SoundController() = default;

SoundController::~SoundController() {
  // PlayMusic's fade callback captures this as well as the channel. Dropping the token here keeps
  // the fades from outliving either, whatever order the members are declared in.
  life_.reset();
}

void SoundController::Awake() {
  // When this returns false the object makes no channels, and the null checks further down turn
  // its play and fade calls into no-ops.
  if (!WakeTemplateManager()) return;
  engine::AudioSystem& audio = GameServices::Audio();
  if (!musicSource_) musicSource_ = audio.CreateChannel(engine::AudioSystem::kMusicGroup);
  if (!soundSource_) soundSource_ = audio.CreateChannel(engine::AudioSystem::kSfxGroup);
  // The switches are applied after the channels exist, because Enable and Disable ignore a null
  // source.
  SetStateSound(Contains::IsSoundOn());
  SetStateMusic(Contains::IsMusicOn());
}

// Pausing fades and mutes both channels without stopping playback. Resuming reads the switches
// again instead of simply enabling, so a channel the player turned off stays off.
void SoundController::OnApplicationPause(bool paused) {
  if (paused) {
    DisableMusic(true);
    DisableSound(true);
  } else {
    SetStateMusic(Contains::IsMusicOn());
    SetStateSound(Contains::IsSoundOn());
  }
}

void SoundController::RegisterSound(const SoundProperties& properties) {
  // Duplicates are kept. With clips A, A and B under one id, A holds two of the three indexes Pick
  // can draw.
  sounds_[static_cast<int>(properties.SoundId)].push_back(properties.AudioClip);
}

void SoundController::RegisterMusic(const MusicProperties& properties) {
  musics_[static_cast<int>(properties.MusicId)].push_back(properties.AudioClip);
}

namespace {
// Takes out one occurrence, not all, so two registers that added the same clip each remove their
// own copy. An id whose list becomes empty is erased; the reference to the list is invalid from
// then on, so that has to stay the last step.
void RemoveFirst(std::map<int, std::vector<engine::AudioClipPtr>>& map, int id,
                 const engine::AudioClipPtr& clip) {
  auto it = map.find(id);
  if (it == map.end()) return;
  auto& clips = it->second;
  auto at = std::find(clips.begin(), clips.end(), clip);
  if (at != clips.end()) clips.erase(at);
  if (clips.empty()) map.erase(it);
}
}  // namespace

void SoundController::RemoveSound(const SoundProperties& properties) {
  RemoveFirst(sounds_, static_cast<int>(properties.SoundId), properties.AudioClip);
}

void SoundController::RemoveMusic(const MusicProperties& properties) {
  RemoveFirst(musics_, static_cast<int>(properties.MusicId), properties.AudioClip);
}

size_t SoundController::SoundClipCount(AudioEnums::SoundId id) const {
  auto it = sounds_.find(static_cast<int>(id));
  return it == sounds_.end() ? 0 : it->second.size();
}

size_t SoundController::MusicClipCount(AudioEnums::MusicId id) const {
  auto it = musics_.find(static_cast<int>(id));
  return it == musics_.end() ? 0 : it->second.size();
}

engine::AudioClipPtr SoundController::Pick(const std::vector<engine::AudioClipPtr>& clips) {
  // Range includes both ends, hence the minus one: three clips give 0 to 2. The list must not be
  // empty, which both callers check first.
  const int index = engine().Random().Range(0, static_cast<int>(clips.size()) - 1);
  return clips[static_cast<size_t>(index)];
}

void SoundController::PlaySound(AudioEnums::SoundId soundId) {
  auto it = sounds_.find(static_cast<int>(soundId));
  if (it == sounds_.end() || it->second.empty() || !soundSource_) return;
  soundSource_->PlayOneShot(Pick(it->second));
}

void SoundController::PlayMusic(AudioEnums::MusicId musicId, bool isLoop, bool isReset) {
  if (!musicSource_) return;
  // Ends a fade still running on the channel before a new one starts, so two tweens never write
  // the same volume. This happens even if the id turns out to have no clips.
  KillFades(musicSource_.get(), true);
  auto it = musics_.find(static_cast<int>(musicId));
  if (it == musics_.end() || it->second.empty()) return;
  engine::AudioClipPtr clip = Pick(it->second);
  const engine::AudioClipPtr& current = musicSource_->Clip();
  // Clips are compared by name, so asking for the track already set does not restart it unless
  // isReset is true. With several clips under the id, Pick may draw a different one, and then the
  // change goes ahead.
  if (current && !isReset && clip && current->Name() == clip->Name()) return;
  engine::AudioChannel* source = musicSource_.get();
  // The swap waits until the old track has faded to 0, so the cut is not heard, and the new one
  // then fades up to kMusicVolume. The lambda holds its own clip pointer, so removing the clip
  // from the register during the fade does no harm.
  FadeTo(source, 0.0f, false, [this, source, clip, isLoop] {
    source->SetClip(clip);
    source->SetLoop(isLoop);
    source->Play();
    FadeTo(source, kMusicVolume, false, nullptr);
  });
}

void SoundController::StopMusic() {
  if (!musicSource_) return;
  KillFades(musicSource_.get(), true);
  engine::AudioChannel* source = musicSource_.get();
  // Stop runs when the fade ends, not at once, so the music dies away first.
  FadeTo(source, 0.0f, false, [source] { source->Stop(); });
}

void SoundController::EnableSound(bool fade) {
  Enable(soundSource_.get(), kSoundVolume, fade);
}
void SoundController::DisableSound(bool fade) {
  Disable(soundSource_.get(), fade);
}
void SoundController::EnableMusic(bool fade) {
  Enable(musicSource_.get(), kMusicVolume, fade);
}
void SoundController::DisableMusic(bool fade) {
  Disable(musicSource_.get(), fade);
}

// Changes the channel and not the saved switch. The next resume goes back to what Contains
// reports.
void SoundController::SetStateSound(bool on) {
  on ? EnableSound(true) : DisableSound(true);
}
void SoundController::SetStateMusic(bool on) {
  on ? EnableMusic(true) : DisableMusic(true);
}

void SoundController::LoadBackgroundMusic(AudioEnums::MusicId musicId, bool isLoop, bool isReset) {
  // The helper ignores the caller argument and looks up SoundController::Instance(), so the
  // request ends in PlayMusic of that instance.
  SoundManagerExtension::PlayAudioMusic(this, musicId, isLoop, isReset);
}

void SoundController::Enable(engine::AudioChannel* source, float volume, bool fade) {
  if (!source) return;
  source->SetMute(false);
  // Drops a fade-out left by Disable without completing it; otherwise its callback would mute the
  // source again after it was unmuted here. The new fade carries on from the current volume, for
  // example from 0.3 up to 0.7 for effects.
  KillFades(source, false);
  if (fade) {
    FadeTo(source, volume, true, nullptr);
  } else {
    source->SetVolume(volume);
  }
}

void SoundController::Disable(engine::AudioChannel* source, bool fade) {
  if (!source) return;
  KillFades(source, false);
  if (fade) {
    // Muting waits for the end of the fade, since muting first would make the fade inaudible. The
    // volume also ends at 0 in both branches, so a later Enable with a fade starts from silence.
    FadeTo(source, 0.0f, true, [source] { source->SetMute(true); });
  } else {
    source->SetMute(true);
    source->SetVolume(0.0f);
  }
}

void SoundController::FadeTo(engine::AudioChannel* source, float to, bool unscaled,
                             std::function<void()> then) {
  // The channel pointer is the tween's key, the one KillFades looks for, and life_ ties the tween
  // to this controller.
  engine::TweenHandle handle = engine().Tweens().Float(
      life_, source, [source] { return source->Volume(); },
      [source](float v) { source->SetVolume(v); }, to, kFade);
  handle.SetUnscaled(unscaled);
  if (then) handle.OnComplete(std::move(then));
}

void SoundController::KillFades(engine::AudioChannel* source, bool complete) {
  engine().Tweens().KillKey(source, complete);
}

namespace {
// Registers the entries not registered yet by this register (an entry already there from an
// earlier enable is matched once and left alone).
bool SameId(const SoundProperties& a, const SoundProperties& b) {
  return a.SoundId == b.SoundId;
}
bool SameId(const MusicProperties& a, const MusicProperties& b) {
  return a.MusicId == b.MusicId;
}

template <typename Item, typename Add>
void RegisterMissing(const std::vector<Item>& items, std::vector<Item>& registered, Add add) {
  // Matching uses up entries of a copy, so duplicates are counted. With items A, A and one A
  // registered, the first A matches and is erased from the copy, and the second finds nothing and
  // is added.
  std::vector<Item> unmatched = registered;
  for (const Item& item : items) {
    auto same = [&item](const Item& other) {
      return other.AudioClip == item.AudioClip && SameId(other, item);
    };
    auto it = std::find_if(unmatched.begin(), unmatched.end(), same);
    if (it != unmatched.end()) {
      unmatched.erase(it);
      continue;
    }
    add(item);
    registered.push_back(item);
  }
}
}  // namespace

void SoundRegister::OnEnable() {
  SoundController* controller = SoundController::Instance();
  // Nothing is recorded without a controller, so the next enable tries all the items again.
  if (!controller) return;
  RegisterMissing(soundItems, registeredSounds_,
                  [controller](const SoundProperties& item) { controller->RegisterSound(item); });
  RegisterMissing(musicItems, registeredMusics_,
                  [controller](const MusicProperties& item) { controller->RegisterMusic(item); });
}

void SoundRegister::OnDisable() {
  if (IsAutomaticClear) Clear();
}

void SoundRegister::Clear() {
  if (SoundController* controller = SoundController::Held()) {
    for (const SoundProperties& item : registeredSounds_) controller->RemoveSound(item);
    for (const MusicProperties& item : registeredMusics_) controller->RemoveMusic(item);
  }
  // The records are dropped even when no controller is held, so a later OnEnable registers all the
  // items afresh.
  registeredSounds_.clear();
  registeredMusics_.clear();
}
