/*
 * Finds clips by database and clip name and plays them through the engine's audio system. Play
 * gives the clip a persistent object whose SoundPlayer owns the channel, so the sound can be
 * stopped by destroying that object; PlayOneShot hands the clip straight to the mixer. Both go
 * through Resolve, which logs names it cannot find.
 */
#include "engine/popup/SoundDatabases.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void SoundPlayer::Update() {
  // Without the flag a looping player, or one whose channel was stopped by its holder, stays until
  // someone destroys it.
  if (destroyWhenDone_ && channel_ && !channel_->IsPlaying()) Destroy(&gameObject());
}

void SoundPlayer::OnDestroy() {
  if (channel_) channel_->Stop();
}

void SoundDatabases::Add(SoundDatabase database) {
  std::string name = database.name;
  // A database with the same name is overwritten in place, so pointers from Get stay valid but
  // show the new contents.
  databases_[name] = std::move(database);
}

const SoundDatabase* SoundDatabases::Get(std::string_view name) const {
  auto it = databases_.find(name);
  return it == databases_.end() ? nullptr : &it->second;
}

AudioSystem* SoundDatabases::Mixer() const {
  return engine_.Service<AudioSystem>();
}

const SoundDatabase* SoundDatabases::Resolve(std::string_view database, std::string_view clip,
                                             AudioClipPtr& out) const {
  const SoundDatabase* db = Get(database);
  if (!db) {
    Log::Warningf("[Sound] No sound database \"{}\"", database);
    return nullptr;
  }
  auto it = db->clips.find(clip);
  // A clip entry holding a null pointer is treated like a missing one.
  if (it == db->clips.end() || !it->second) {
    Log::Warningf("[Sound] No clip \"{}\" in the sound database \"{}\"", clip, database);
    return nullptr;
  }
  out = it->second;
  return db;
}

GameObject* SoundDatabases::Play(std::string_view database, std::string_view clip, bool loop) {
  AudioSystem* audio = Mixer();
  AudioClipPtr c;
  const SoundDatabase* db = Resolve(database, clip, c);
  // The names are resolved before this test, so a wrong name is logged even when there is no audio
  // system.
  if (!db || !audio) return nullptr;
  GameObject* o = engine_.CreateObject("Sound " + std::string(clip));
  o->SetPersistent(true);
  auto* player = o->AddComponent<SoundPlayer>();
  player->channel_ = audio->CreateChannel(db->outputGroup);
  player->channel_->SetClip(c);
  player->channel_->SetLoop(loop);
  player->channel_->Play();
  // A loop does not end by itself; the caller has to destroy the returned object to stop it.
  player->destroyWhenDone_ = !loop;
  return o;
}

bool SoundDatabases::PlayOneShot(std::string_view database, std::string_view clip) {
  AudioSystem* audio = Mixer();
  AudioClipPtr c;
  const SoundDatabase* db = Resolve(database, clip, c);
  if (!db || !audio) return false;
  audio->PlayOneShot(c, db->outputGroup);
  return true;
}

}  // namespace engine
