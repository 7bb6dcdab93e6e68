/*
 * Plays looping or single sounds on owned channels and fire-and-forget one-shots through
 * SDL_mixer, and keeps the same timing when there is no device. A thread of its own opens the
 * device and then makes clips ready one by one, so the main thread waits for neither. Requests go
 * to it through a locked queue; results come back through a second list, which Sync takes up on
 * the main thread. Most calls on the playback path run Sync first, so they act on the latest
 * device and clip state. Playback asked for before its clip is ready is recorded, and starts late
 * if it is not too late.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {
namespace {

// Of the 64 mixer channels, 32 are left for one-shots, so a burst of them cannot take a channel
// from a source.
constexpr int kMixerChannels = 64;
constexpr int kSourceChannels = 32;  // channels 0..31 belong to sources, the rest to one-shots

const std::map<std::string, std::string>& ParameterGroups() {
  static const std::map<std::string, std::string> groups = {
      {"MusicVolume", AudioSystem::kMusicGroup}, {"SFXVolume", AudioSystem::kSfxGroup}};
  return groups;
}

float DecibelsToGain(float db) {
  // NaN and infinities count as silence, as does anything at or below the mute level.
  if (!std::isfinite(db) || db <= AudioSystem::kMuteDecibels) return 0.0f;
  // 0 dB gives 1.0 and -20 dB gives 0.1; the cap of 20 dB limits the gain to 10.
  return std::pow(10.0f, std::min(db, 20.0f) / 20.0f);
}

// A mono 16-bit WAV file in memory, for SDL_mixer to convert to the device's format.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples) {
  // Two bytes for each mono sample: 1764 samples make 3528 bytes of data.
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36 plus
  // the data.
  u32(36 + dataSize);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  // Format 1 is plain PCM, and the next 1 is the channel count.
  u16(1);
  u16(1);
  u32(AudioClip::kSampleRate);
  // Bytes per second: 44100 samples of 2 bytes each.
  u32(AudioClip::kSampleRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataSize);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return out;
}

}  // namespace

// What the main thread and the audio thread share: the device's state, the clips to make
// and the clips made.
struct AudioWorker {
  struct Job {
    // Held weakly, so a queued job does not keep a clip alive that the game has let go.
    std::weak_ptr<AudioClip> clip;
    std::function<Mix_Chunk*()> make;
  };
  struct Done {
    std::weak_ptr<AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };

  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  int device = 0;  // 0 opening, 1 open, -1 none
  std::deque<Job> jobs;
  std::vector<Done> done;
  // Lets Sync return without taking the mutex when nothing has changed. It is raised after the
  // results are stored under the mutex.
  std::atomic<bool> news{false};
  std::function<void()> report;  // tells the main thread there is news (set before the thread)
  std::thread thread;

  void Tell() {
    // The flag goes up before the report, so the Sync that the report leads to finds it set.
    news = true;
    if (report) report();
  }
};

namespace {

bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warningf("[Audio] No audio ({}); playing silently", SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warningf("[Audio] Cannot open an audio device ({}); playing silently", Mix_GetError());
    // Undoes the SDL start made above, because the destructor of AudioSystem only quits SDL audio
    // when a device was opened.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kMixerChannels);
  // Reserved channels are passed over when the mixer picks a free one itself, as it does for
  // one-shots.
  Mix_ReserveChannels(kSourceChannels);
  Log::Debugf("[Audio] Audio on {}", SDL_GetCurrentAudioDriver());
  return true;
}

void RunAudioThread(AudioWorker& w, const std::function<bool()>& open) {
  // `open` stands in for OpenMixer when the options supply one.
  const bool ok = open ? open() : OpenMixer();
  {
    std::lock_guard lock(w.mutex);
    // Stored before any clip is made, so a Sync that sees a finished clip also sees the state of
    // the device.
    w.device = ok ? 1 : -1;
  }
  w.Tell();
  for (;;) {
    AudioWorker::Job job;
    {
      std::unique_lock lock(w.mutex);
      w.wake.wait(lock, [&] { return w.stop || !w.jobs.empty(); });
      // Stopping wins over queued jobs: those not yet begun are dropped.
      if (w.stop) break;
      job = std::move(w.jobs.front());
      w.jobs.pop_front();
    }
    // Made outside the lock, so the main thread can post and collect while a long clip is being
    // decoded. Without a device the job is still answered, with a null chunk.
    Mix_Chunk* chunk = ok && job.make ? job.make() : nullptr;
    {
      std::lock_guard lock(w.mutex);
      w.done.push_back({std::move(job.clip), chunk});
    }
    w.Tell();
  }
  // Frees SDL's data for this thread, such as its error text; SDL does not do so by itself for a
  // thread it did not create.
  SDL_TLSCleanup();
}

Mix_Chunk* ChunkFromSamples(const std::vector<int16_t>& samples) {
  if (samples.empty()) return nullptr;
  const auto wav = WavBytes(samples);
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!chunk) Log::Warningf("[Audio] Cannot prepare a clip: {}", Mix_GetError());
  return chunk;
}

// A one-shot asked for before its clip was ready still sounds if the clip comes this soon.
constexpr uint64_t kLateShotMs = 250;
// A source started before its clip was ready starts sounding if it is this far in at most.
constexpr double kLateSourceSeconds = 0.25;

}  // namespace

// All playback state, used on the main thread. The AudioSystem owns it, while channels and posted
// reports hold it weakly, so either may outlive the system and then do nothing.
struct AudioSystem::State {
  bool device = false;
  int deviceState = -1;  // as the main thread last saw it: 0 opening, 1 open, -1 none
  int prepared = 0;
  std::shared_ptr<AudioWorker> worker;
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
  std::map<std::string, std::optional<float>> parameters;  // set values; nullopt = cleared

  struct Source {
    // Not owning; the channel removes its entry in its destructor, so the pointer does not dangle.
    AudioChannel* owner = nullptr;
    std::string group;
    int mixerChannel = -1;
    bool playing = false;   // playback as the game sees it (silent or sounding)
    bool sounding = false;  // started on the mixer
    // Seconds since Play, advanced by Update whether or not the source sounds.
    double position = 0;
  };
  std::map<int, Source> sources;
  int nextSource = 1;
  // Indexed by mixer channel, for the part reserved for sources.
  std::vector<bool> channelTaken = std::vector<bool>(kSourceChannels, false);

  struct Shot {
    int mixerChannel = -1;
    std::string group;
    float volume = 1;
    double remaining = 0;     // silent playback
    AudioClipPtr waitingFor;  // not ready when played
    uint64_t playedAt = 0;
  };
  std::vector<Shot> shots;

  float GroupGain(const std::string& group) const {
    for (const auto& [parameter, g] : ParameterGroups()) {
      // The table runs from parameter to group, so the group is looked for by value. A group
      // without a parameter, or whose parameter is unset or cleared, plays at full gain.
      if (g != group) continue;
      const auto it = parameters.find(parameter);
      return it != parameters.end() && it->second ? DecibelsToGain(*it->second) : 1.0f;
    }
    return 1.0f;
  }
  void ApplySource(const Source& s) const {
    if (!device || s.mixerChannel < 0 || !s.owner) return;
    // Muting only lowers the volume to zero; playback runs on, so unmuting picks the sound up
    // where it has got to.
    const float v = s.owner->Mute() ? 0.0f : s.owner->Volume() * GroupGain(s.group);
    // The mixer's scale runs from 0 to 128: volume 0.5 at a gain of 0.1 gives 6.4, set as 6. The
    // clamp keeps a group gain above 1 from passing full volume.
    Mix_Volume(s.mixerChannel, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 128)));
  }
  void ApplyShot(const Shot& shot) const {
    if (!device || shot.mixerChannel < 0) return;
    const float v = shot.volume * GroupGain(shot.group);
    Mix_Volume(shot.mixerChannel, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 128)));
  }
  void ApplyAll() const {
    for (const auto& [id, s] : sources) ApplySource(s);
    for (const auto& shot : shots) ApplyShot(shot);
  }

  // Asks the audio thread to make the clip's sound (once).
  void Request(const AudioClipPtr& clip) {
    // `requested_` stays set, so a clip whose making failed is not tried again at each play. While
    // the device is still opening the job is accepted and waits in the queue.
    if (!worker || deviceState < 0 || !clip || clip->Chunk() || clip->requested_) return;
    // Clips are handed out as const but are created non-const, so the flag may be changed through
    // this cast.
    auto& owned = const_cast<AudioClip&>(*clip);
    owned.requested_ = true;
    {
      std::lock_guard lock(worker->mutex);
      worker->jobs.push_back({std::const_pointer_cast<AudioClip>(clip), owned.make_});
    }
    worker->wake.notify_one();
  }
  void StartSource(Source& s) {
    const AudioClipPtr& clip = s.owner->Clip();
    // A source without a mixer channel, or whose clip is not ready, stays silent but keeps its
    // `playing` state.
    if (!device || !clip || !clip->Chunk() || s.mixerChannel < 0) return;
    // The volume is set first, so the sound does not begin at a level left on the channel.
    ApplySource(s);
    // A loop count of -1 repeats without end; 0 plays once.
    if (Mix_PlayChannel(s.mixerChannel, clip->Chunk(), s.owner->Loop() ? -1 : 0) < 0) {
      Log::Warningf("[Audio] Cannot play \"{}\": {}", clip->Name(), Mix_GetError());
      return;
    }
    s.sounding = true;
  }
  bool StartShot(Shot& shot, const AudioClip& clip) {
    // Channel -1 asks the mixer for any free unreserved channel. Its number is known only after
    // the start, so the volume is set next.
    shot.mixerChannel = Mix_PlayChannel(-1, clip.Chunk(), 0);
    if (shot.mixerChannel < 0) return false;  // every one-shot channel busy: dropped
    ApplyShot(shot);
    return true;
  }
  // A mixer channel plays one shot: earlier shots on a channel used again have ended.
  void DropReusedChannels() {
    std::vector<bool> seen(kMixerChannels, false);
    // Going from newest to oldest lets the newest shot keep the channel: with shots on 40, 41 and
    // 40, the first is dropped. Otherwise the old shot would count as playing, and a volume change
    // would apply both volumes to one channel.
    for (auto it = shots.rbegin(); it != shots.rend(); ++it) {
      if (it->mixerChannel < 0 || it->mixerChannel >= kMixerChannels) continue;
      if (seen[static_cast<size_t>(it->mixerChannel)]) {
        it->mixerChannel = -2;  // marked for removal below
      } else {
        seen[static_cast<size_t>(it->mixerChannel)] = true;
      }
    }
    // Shots at -1 are waiting or silent and must stay, which is why the mark is a different
    // number.
    std::erase_if(shots, [](const Shot& s) { return s.mixerChannel == -2; });
  }

  // Takes up what the audio thread has done: the device's opening, clips made ready.
  void Sync() {
    // The flag is cleared before the results are read, so anything stored later raises it again
    // and is not lost.
    if (!worker || !worker->news.exchange(false)) return;
    int opened = 0;
    std::vector<AudioWorker::Done> done;
    {
      std::lock_guard lock(worker->mutex);
      opened = worker->device;
      // Swapping empties the shared list at once and keeps the lock short; the clips are dealt
      // with after it is released.
      done.swap(worker->done);
    }
    // The device's state is taken up before the finished clips, because the loop below needs
    // `device` to accept them.
    if (opened != deviceState) {
      deviceState = opened;
      device = opened == 1;
      if (device) {
        // Volumes set while the device was opening have not reached the mixer yet.
        ApplyAll();
        for (auto& [id, s] : sources) {
          if (s.playing && s.owner) Request(s.owner->Clip());
        }
      } else if (opened < 0) {
        for (auto& [id, s] : sources) s.sounding = false;
      }
    }
    const uint64_t now = SDL_GetTicks64();
    for (auto& d : done) {
      const std::shared_ptr<AudioClip> clip = d.clip.lock();
      // A chunk is freed when its clip is gone or already has one, since nothing else would own
      // it.
      if (!clip || clip->chunk_ || !device) {
        if (d.chunk && device) Mix_FreeChunk(d.chunk);
        continue;
      }
      clip->chunk_ = d.chunk;
      ++prepared;
      if (!d.chunk) continue;
      for (auto& [id, s] : sources) {
        // A loop joins in however late it is, but a single sound only within 0.25 s of Play; one
        // that is 0.3 s in stays silent and just runs out its time.
        if (s.playing && !s.sounding && s.owner && s.owner->Clip() == clip &&
            (s.owner->Loop() || s.position < kLateSourceSeconds)) {
          StartSource(s);
        }
      }
      for (Shot& shot : shots) {
        // Also passes over shots that wait for nothing, as `clip` is not null here.
        if (shot.waitingFor != clip) continue;
        shot.waitingFor.reset();
        // A shot that comes too late stays in the list without a channel, and Update counts it
        // down.
        if (now - shot.playedAt <= kLateShotMs) StartShot(shot, *clip);
      }
      DropReusedChannels();
    }
  }
};

// Registers the generated tones with their lengths but without samples, so starting up does not
// wait for synthesis.
AudioSystem::AudioSystem(const AudioOptions& options) : state_(std::make_shared<State>()) {
  for (const auto& name : GeneratedToneNames()) {
    auto clip = std::make_shared<AudioClip>(name, GeneratedToneSeconds(name), nullptr);
    clip->make_ = [name] { return ChunkFromSamples(GenerateTone(name)); };
    state_->clips[name] = std::move(clip);
  }
  // Silent mode makes no worker and leaves the state at -1, so requests are ignored and playback
  // is only timed.
  if (options.silent) {
    Log::Debug("[Audio] Playing silently");
  } else {
    if (options.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // Set before any play can happen, so that plays during the opening are queued instead of being
    // treated as silent.
    state_->deviceState = 0;
    auto worker = std::make_shared<AudioWorker>();
    // Runs on the audio thread, so it only posts the Sync to the main thread. Both pointers are
    // weak: a report may run after the system is gone, and a strong one to the state would form a
    // cycle through the worker.
    worker->report = [queue = options.mainThread, weak = std::weak_ptr<State>(state_)] {
      if (auto q = queue.lock()) {
        q->Post([weak] {
          if (auto state = weak.lock()) state->Sync();
        });
      }
    };
    // Started after `report` is set, since the thread calls it without a lock. The thread holds a
    // plain reference to the worker, which stays valid because the destructor joins before letting
    // go.
    worker->thread = std::thread(RunAudioThread, std::ref(*worker), options.openDevice);
    state_->worker = std::move(worker);
  }
  std::error_code ec;
  if (!options.soundsDir.empty() && std::filesystem::is_directory(options.soundsDir, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(options.soundsDir, ec)) {
      const auto ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".wav" || ext == ".ogg")) {
        // The clip is named after the file without its extension, so "click.wav" replaces the
        // generated "click". Extensions are matched by exact case.
        LoadClip(entry.path(), entry.path().stem().string());
      }
    }
  }
}

// The steps must keep their order: end the thread, take its last results, silence the mixer, free
// the chunks, then close the device.
AudioSystem::~AudioSystem() {
  if (const auto& worker = state_->worker) {
    {
      std::lock_guard lock(worker->mutex);
      worker->stop = true;
    }
    worker->wake.notify_all();
    // Waits for the clip being made, if any; after this no other thread touches the worker.
    if (worker->thread.joinable()) worker->thread.join();
    // Makes sure the Sync below does not return early.
    worker->news = true;
    state_->Sync();  // chunks made meanwhile go to their clips, or are freed
  }
  const bool device = state_->device;
  if (device) Mix_HaltChannel(-1);
  for (auto& [id, source] : state_->sources) {
    // Channels may outlive the system; with their state cleared, their calls do nothing.
    if (source.owner) source.owner->state_.reset();
  }
  state_->clips.clear();
  state_->shots.clear();
  state_.reset();  // frees the chunks while the device is still open
  // Uses the local copy, as the state is gone by now.
  if (device) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// False while the device is still opening. Taking up news first means the answer does not depend
// on the queue having run.
bool AudioSystem::HasDevice() const {
  state_->Sync();
  return state_->device;
}

int AudioSystem::PreparedClips() const {
  state_->Sync();
  return state_->prepared;
}

AudioClipPtr AudioSystem::Clip(const std::string& name) const {
  const auto it = state_->clips.find(name);
  return it == state_->clips.end() ? nullptr : it->second;
}

std::vector<std::string> AudioSystem::ClipNames() const {
  std::vector<std::string> names;
  for (const auto& [name, clip] : state_->clips) names.push_back(name);
  return names;
}

// Registers the samples under the name, replacing an earlier clip; those who hold the old one keep
// it. 22050 samples count as 0.5 s.
AudioClipPtr AudioSystem::AddClip(const std::string& name, const std::vector<int16_t>& samples) {
  if (samples.empty()) {
    Log::Warningf("[Audio] Clip \"{}\" has no samples", name);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(
      name, static_cast<double>(samples.size()) / AudioClip::kSampleRate, nullptr);
  // The samples are copied into the function, as the audio thread may run it long after the
  // caller's vector is gone.
  clip->make_ = [samples] { return ChunkFromSamples(samples); };
  state_->clips[name] = clip;
  return clip;
}

// With an open device the file is decoded here and now, and a failure gives null. Otherwise only
// its length is worked out, and the decoding is left to the first play.
AudioClipPtr AudioSystem::LoadClip(const std::filesystem::path& file, const std::string& name) {
  state_->Sync();
  double seconds = 0;
  Mix_Chunk* chunk = nullptr;
  if (state_->device) {
    chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
      Log::Warningf("[Audio] Cannot load {}: {}", file.string(), Mix_GetError());
      return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // The loaded chunk is already in the device's format, so its bytes are divided by that frame
    // size: in 16-bit stereo at 44100 Hz, 352800 bytes are 88200 frames, or 2 s.
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    if (frequency > 0 && frameBytes > 0) {
      seconds = static_cast<double>(chunk->alen) / frameBytes / frequency;
    }
  } else {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // Reads WAV files only, and just for the length; the decoded buffer is freed at once.
    if (SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length)) {
      const int frameBytes = spec.channels * static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8);
      if (spec.freq > 0 && frameBytes > 0)
        seconds = static_cast<double>(length) / frameBytes / spec.freq;
      SDL_FreeWAV(buffer);
    } else {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(file, ec)) {
        Log::Warningf("[Audio] Cannot load {}", file.string());
        return nullptr;
      }
      seconds = 1.0;  // cannot be decoded without a device; its length is a guess
    }
  }
  auto clip = std::make_shared<AudioClip>(name, seconds, chunk);
  // Loaded before the device was open: made ready on the audio thread when first played.
  clip->make_ = [path = file.string()] {
    Mix_Chunk* loaded = Mix_LoadWAV(path.c_str());
    if (!loaded) Log::Warningf("[Audio] Cannot load {}: {}", path, Mix_GetError());
    return loaded;
  };
  state_->clips[name] = clip;
  return clip;
}

bool AudioSystem::SetFloat(const std::string& parameter, float decibels) {
  if (!ParameterGroups().count(parameter) || !std::isfinite(decibels)) {
    Log::Warningf("[Audio] No mixer parameter \"{}\"", parameter);
    return false;
  }
  state_->parameters[parameter] = decibels;
  // Reapplies each volume so that sounds already playing follow the change.
  state_->ApplyAll();
  return true;
}

bool AudioSystem::ClearFloat(const std::string& parameter) {
  if (!ParameterGroups().count(parameter)) {
    Log::Warningf("[Audio] No mixer parameter \"{}\"", parameter);
    return false;
  }
  // Cleared is kept apart from set: the group returns to full gain, and GetFloat reports 0 dB.
  state_->parameters[parameter].reset();
  state_->ApplyAll();
  return true;
}

std::optional<float> AudioSystem::GetFloat(const std::string& parameter) const {
  // None means the parameter does not exist; a known one that is unset reads as 0 dB.
  if (!ParameterGroups().count(parameter)) return std::nullopt;
  const auto it = state_->parameters.find(parameter);
  return it != state_->parameters.end() && it->second ? *it->second : 0.0f;
}

float AudioSystem::GroupGain(const std::string& group) const {
  return state_->GroupGain(group);
}

std::unique_ptr<AudioChannel> AudioSystem::CreateChannel(const std::string& group) {
  // Ids are not reused, unlike mixer channels, which go back to the pool when their AudioChannel
  // is destroyed.
  const int id = state_->nextSource++;
  auto channel = std::make_unique<AudioChannel>(state_, id);
  State::Source source;
  source.owner = channel.get();
  source.group = group;
  for (int i = 0; i < kSourceChannels; ++i) {
    // Takes the lowest free mixer channel. With all 32 in use the source keeps -1: it can be
    // played and timed but makes no sound.
    if (!state_->channelTaken[static_cast<size_t>(i)]) {
      state_->channelTaken[static_cast<size_t>(i)] = true;
      source.mixerChannel = i;
      break;
    }
  }
  if (source.mixerChannel < 0) Log::Warning("[Audio] Out of source channels; this one is silent");
  state_->sources[id] = source;
  return channel;
}

void AudioSystem::PlayOneShot(const AudioClipPtr& clip, const std::string& group, float volume) {
  if (!clip) return;
  state_->Sync();
  State::Shot shot;
  shot.group = group;
  shot.volume = std::clamp(volume, 0.0f, 1.0f);
  shot.remaining = clip->Seconds();
  if (state_->device && clip->Chunk()) {
    // With no free channel the shot is dropped altogether and is not counted as playing.
    if (!state_->StartShot(shot, *clip)) return;
  } else if (state_->deviceState >= 0) {
    shot.waitingFor = clip;
    shot.playedAt = SDL_GetTicks64();
    state_->Request(clip);
  }
  state_->shots.push_back(std::move(shot));
  state_->DropReusedChannels();
}

void AudioSystem::Update(double deltaSeconds) {
  state_->Sync();
  auto& shots = state_->shots;
  // A negative step counts as zero, so time does not run backwards.
  const double dt = std::max(0.0, deltaSeconds);
  shots.erase(std::remove_if(shots.begin(), shots.end(),
                             [&](State::Shot& s) {
                               // A shot on the mixer ends when the mixer says so; the others end
                               // when their clip's length has passed.
                               if (state_->device && s.mixerChannel >= 0) {
                                 return Mix_Playing(s.mixerChannel) == 0;
                               }
                               s.remaining -= dt;
                               return s.remaining <= 0;
                             }),
              shots.end());
  for (auto& [id, source] : state_->sources) {
    if (!source.playing || !source.owner) continue;
    const auto& clip = source.owner->Clip();
    source.position += dt;
    // Ends a single sound by the clock, heard or not: a 0.04 s clip at steps of 0.016 s ends on
    // the third Update. A loop runs until stopped.
    if (clip && !source.owner->Loop() && source.position >= clip->Seconds()) {
      source.playing = false;
    }
  }
}

int AudioSystem::PlayingOneShots() const {
  return static_cast<int>(state_->shots.size());
}

AudioChannel::AudioChannel(std::weak_ptr<AudioSystem::State> state, int id)
    : state_(std::move(state)), id_(id) {}

AudioChannel::~AudioChannel() {
  auto state = state_.lock();
  if (!state) return;
  const auto it = state->sources.find(id_);
  if (it == state->sources.end()) return;
  // The mixer channel is halted before it is given back, so the next owner does not inherit a
  // running sound.
  if (it->second.mixerChannel >= 0) {
    if (state->device) Mix_HaltChannel(it->second.mixerChannel);
    state->channelTaken[static_cast<size_t>(it->second.mixerChannel)] = false;
  }
  state->sources.erase(it);
}

const std::string& AudioChannel::Group() const {
  static const std::string none;
  auto state = state_.lock();
  if (!state) return none;
  // The entry exists for as long as both this channel and the system do, so `at` finds it. The
  // reference points into that entry.
  return state->sources.at(id_).group;
}

void AudioChannel::SetClip(AudioClipPtr clip) {
  // Stops before letting go of the old clip, whose chunk may be freed with it. Setting the same
  // clip again leaves it playing.
  if (clip_ != clip) Stop();
  clip_ = std::move(clip);
}

void AudioChannel::SetLoop(bool loop) {
  loop_ = loop;
}

void AudioChannel::SetVolume(float volume) {
  // NaN and infinities become silence instead of reaching the mixer.
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (auto state = state_.lock()) state->ApplySource(state->sources.at(id_));
}

void AudioChannel::SetMute(bool mute) {
  mute_ = mute;
  if (auto state = state_.lock()) state->ApplySource(state->sources.at(id_));
}

// Starts from the beginning, even when already playing.
void AudioChannel::Play() {
  auto state = state_.lock();
  if (!state || !clip_) return;
  state->Sync();
  auto& source = state->sources.at(id_);
  if (state->device && source.sounding && source.mixerChannel >= 0) {
    Mix_HaltChannel(source.mixerChannel);
  }
  // Set before the clip is requested, because Sync starts only sources marked as playing; the
  // position reset gives a late clip its full 0.25 s.
  source.playing = true;
  source.sounding = false;
  source.position = 0;
  if (state->device && clip_->Chunk()) {
    state->StartSource(source);
  } else {
    state->Request(clip_);  // sounds once the clip is made
  }
}

void AudioChannel::Stop() {
  auto state = state_.lock();
  if (!state) return;
  // This Sync may itself start the waiting source, so it has to come before the flags are cleared
  // and the channel halted.
  state->Sync();
  auto& source = state->sources.at(id_);
  source.playing = false;
  source.sounding = false;
  if (state->device && source.mixerChannel >= 0) Mix_HaltChannel(source.mixerChannel);
}

bool AudioChannel::IsPlaying() const {
  auto state = state_.lock();
  if (!state) return false;
  state->Sync();
  const auto& source = state->sources.at(id_);
  // Cleared by Stop, or by Update once a single sound's time is up.
  if (!source.playing) return false;
  // While it sounds the mixer knows best; a silent or waiting source counts as playing until its
  // time runs out.
  if (state->device && source.sounding && source.mixerChannel >= 0) {
    return Mix_Playing(source.mixerChannel) != 0;
  }
  return true;
}

// Plays over the channel's own sound on a one-shot mixer channel, so Stop does not end it.
void AudioChannel::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  auto state = state_.lock();
  if (!state || !clip) return;
  state->Sync();
  const auto& source = state->sources.at(id_);
  // Unlike a muted source, which runs on unheard, a one-shot asked for while muted is not started
  // at all.
  if (mute_) return;
  // The channel's volume is taken as it is now: 0.5 with a scale of 0.5 gives 0.25. Later changes
  // to it do not reach the shot, though changes to the group do.
  const float volume = volume_ * std::clamp(volumeScale, 0.0f, 1.0f);
  AudioSystem::State::Shot shot;
  shot.group = source.group;
  shot.volume = volume;
  shot.remaining = clip->Seconds();
  if (state->device && clip->Chunk()) {
    if (!state->StartShot(shot, *clip)) return;
  } else if (state->deviceState >= 0) {
    shot.waitingFor = clip;
    shot.playedAt = SDL_GetTicks64();
    state->Request(clip);
  }
  state->shots.push_back(std::move(shot));
  state->DropReusedChannels();
}

}  // namespace engine
