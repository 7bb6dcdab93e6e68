#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

// A sound held in memory, ready to play.
class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  AudioClip(std::string name, double seconds, Mix_Chunk* chunk);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }
  double Seconds() const { return seconds_; }
  // Null without an audio device, and until the clip is first played and made ready.
  Mix_Chunk* Chunk() const { return chunk_; }

 private:
  friend class AudioSystem;
  std::string name_;
  double seconds_;
  Mix_Chunk* chunk_;
  // How the audio thread makes the sound; whether it was asked to (main thread only).
  std::function<Mix_Chunk*()> make_;
  bool requested_ = false;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// The short tones the game plays when it has no sound files: "click", "correct", "wrong",
// "countdown", "win", "lose", and "music" (a soft loop). Mono 16-bit samples at 44.1 kHz.
std::vector<int16_t> GenerateTone(const std::string& name);
std::vector<std::string> GeneratedToneNames();
// The length of a generated tone, known without making it (0 for an unknown name).
double GeneratedToneSeconds(const std::string& name);

}  // namespace engine
