#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class MainThreadQueue;

struct AudioOptions {
  bool headless = false;            // SDL's dummy audio driver
  bool silent = false;              // open no device at all (as on a machine without one)
  std::filesystem::path soundsDir;  // *.wav / *.ogg here replace generated tones by name
  // Where the audio thread reports the device opened and clips made ready (as work posted to
  // the main thread); without one, reports are taken up by the next call into the system.
  std::weak_ptr<MainThreadQueue> mainThread;
  // Opens the device on the audio thread; true when it is open (tests put a slow or missing
  // device here). Null: SDL_mixer on SDL's audio driver.
  std::function<bool()> openDevice;
};

class AudioChannel;

// Sound output through SDL2_mixer: named clips, the mixer groups "Music" and "SFX" with
// their exposed decibel parameters "MusicVolume" and "SFXVolume" (-80 dB and below is
// silence), channels (audio sources) and one-shots. Without an audio device everything
// still works, silently: playback state is kept and advanced by Update().
//
// Nothing waits for audio: the device is opened on an audio thread of its own, and a clip is
// made (a tone synthesised, converted for the device) on that thread the first time it is
// played. Until then playback is kept silently; a source still playing when its clip becomes
// ready starts sounding, and a one-shot sounds if its clip was ready within a moment.
class AudioSystem {
 public:
  static constexpr const char* kMusicGroup = "Music";
  static constexpr const char* kSfxGroup = "SFX";
  static constexpr float kMuteDecibels = -80.0f;

  explicit AudioSystem(const AudioOptions& options = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Whether the device is open (false while it is still being opened).
  bool HasDevice() const;
  // Clips whose sound has been made so far (tones are made when first played).
  int PreparedClips() const;

  // Clips: the generated tones, then the files of the sounds folder.
  AudioClipPtr Clip(const std::string& name) const;
  std::vector<std::string> ClipNames() const;
  // Loads a sound file under `name`; null (and a log line) when it cannot be read.
  AudioClipPtr LoadClip(const std::filesystem::path& file, const std::string& name);
  // A clip from mono 16-bit samples at 44.1 kHz.
  AudioClipPtr AddClip(const std::string& name, const std::vector<int16_t>& samples);

  // Exposed mixer parameters ("MusicVolume", "SFXVolume"), in decibels. Set and Clear
  // return false for an unknown parameter; Clear returns the group to its own level (0 dB).
  bool SetFloat(const std::string& parameter, float decibels);
  bool ClearFloat(const std::string& parameter);
  std::optional<float> GetFloat(const std::string& parameter) const;
  // The linear gain of a group (0 when muted by its parameter).
  float GroupGain(const std::string& group) const;

  // A new audio source playing into `group`.
  std::unique_ptr<AudioChannel> CreateChannel(const std::string& group = kSfxGroup);
  // Plays `clip` once into `group` at `volume` (0..1), overlapping anything playing.
  void PlayOneShot(const AudioClipPtr& clip, const std::string& group = kSfxGroup,
                   float volume = 1.0f);
  // Advances silent playback and takes up what the audio thread has finished.
  void Update(double deltaSeconds);
  int PlayingOneShots() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// One audio source: a clip, loop flag, volume 0..1, mute, play and stop, and one-shots that
// overlap what it plays. Outliving its AudioSystem is safe (it then does nothing).
class AudioChannel {
 public:
  AudioChannel(std::weak_ptr<AudioSystem::State> state, int id);
  ~AudioChannel();
  AudioChannel(const AudioChannel&) = delete;
  AudioChannel& operator=(const AudioChannel&) = delete;

  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& Clip() const { return clip_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }
  void SetVolume(float volume);
  float Volume() const { return volume_; }
  void SetMute(bool mute);
  bool Mute() const { return mute_; }
  const std::string& Group() const;

  void Play();
  void Stop();
  bool IsPlaying() const;
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

 private:
  friend class AudioSystem;
  std::weak_ptr<AudioSystem::State> state_;
  int id_;
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool mute_ = false;
};

}  // namespace engine
