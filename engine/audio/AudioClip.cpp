/*
 * Synthesizes the game's built-in tones as 16-bit samples and frees a clip's mixer chunk when the
 * clip goes. A tone is either a recipe of notes, looked up by name, or the music loop, which is
 * computed apart. Both are built as a wave of doubles and then scaled to samples. The length of a
 * tone can be computed without building the wave, and the two calculations must count samples the
 * same way.
 */
#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

AudioClip::AudioClip(std::string name, double seconds, Mix_Chunk* chunk)
    : name_(std::move(name)), seconds_(seconds), chunk_(chunk) {}

AudioClip::~AudioClip() {
  // The clip owns its chunk, so the mixer must still be open when the last holder of a clip that
  // has one lets go.
  if (chunk_) Mix_FreeChunk(chunk_);
}

namespace {

constexpr double kPi = 3.14159265358979;

struct Note {
  double frequency;
  double seconds;
};

// Sine notes with a soft attack and an exponential decay, one after another.
void AppendNotes(std::vector<double>& out, const std::vector<Note>& notes, double decay,
                 double harmonics = 0.0) {
  for (const auto& note : notes) {
    // The fraction of a sample is cut off: 0.04 s gives 1764 samples.
    const int count = static_cast<int>(note.seconds * AudioClip::kSampleRate);
    for (int i = 0; i < count; ++i) {
      // Time restarts at zero for each note, so each one begins with its own attack and at zero
      // amplitude, which avoids a click between notes.
      const double t = static_cast<double>(i) / AudioClip::kSampleRate;
      // The attack rises in a straight line over the first 5 ms, about 220 samples.
      const double attack = std::min(1.0, t / 0.005);
      const double envelope = attack * std::exp(-t * decay);
      double v = std::sin(2 * kPi * note.frequency * t);
      // `harmonics` is the strength of the octave above, relative to the note itself.
      if (harmonics > 0) v += harmonics * std::sin(2 * kPi * note.frequency * 2 * t);
      out.push_back(v * envelope);
    }
  }
}

std::vector<int16_t> ToSamples(const std::vector<double>& wave, double gain) {
  std::vector<int16_t> samples(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) {
    // Clamping comes before the conversion because a sum of sines can pass 1.0, and a value
    // outside the int16_t range would not convert properly.
    samples[i] = static_cast<int16_t>(std::clamp(wave[i] * gain, -1.0, 1.0) * 32767);
  }
  return samples;
}

}  // namespace

namespace {

struct Recipe {
  std::vector<Note> notes;
  double decay = 0;
  double harmonics = 0;
};

// The note tones; "music" is made apart.
const Recipe* RecipeOf(const std::string& name) {
  // The map is built once and not changed afterwards, so the returned pointers stay valid.
  static const std::map<std::string, Recipe> recipes = {
      {"click", {{{1200, 0.04}}, 90, 0}},
      {"correct", {{{1046.5, 0.08}, {1318.5, 0.16}}, 18, 0.2}},
      {"wrong", {{{196, 0.12}, {165, 0.2}}, 9, 0.5}},
      {"countdown", {{{880, 0.15}}, 20, 0}},
      {"win", {{{523.3, 0.1}, {659.3, 0.1}, {784, 0.1}, {1046.5, 0.35}}, 6, 0.2}},
      {"lose", {{{392, 0.15}, {329.6, 0.15}, {261.6, 0.4}}, 5, 0.2}},
  };
  const auto it = recipes.find(name);
  return it == recipes.end() ? nullptr : &it->second;
}

constexpr int kMusicBars = 4;
constexpr int kMusicBarSamples = 2 * AudioClip::kSampleRate;

}  // namespace

std::vector<std::string> GeneratedToneNames() {
  return {"click", "correct", "wrong", "countdown", "win", "lose", "music"};
}

double GeneratedToneSeconds(const std::string& name) {
  size_t samples = 0;
  if (name == "music") {
    samples = static_cast<size_t>(kMusicBars) * kMusicBarSamples;
  } else if (const Recipe* recipe = RecipeOf(name)) {
    for (const auto& note : recipe->notes) {
      // Rounded down per note exactly as in AppendNotes: "correct" is 3528 + 7056 = 10584 samples,
      // or 0.24 s.
      samples += static_cast<size_t>(note.seconds * AudioClip::kSampleRate);
    }
  }
  return static_cast<double>(samples) / AudioClip::kSampleRate;
}

std::vector<int16_t> GenerateTone(const std::string& name) {
  std::vector<double> wave;
  if (name == "music") {
    // Four soft chords of two seconds; each bar fades in and out, so the loop is seamless.
    const double chords[kMusicBars][3] = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    for (const auto& chord : chords) {
      for (int i = 0; i < kMusicBarSamples; ++i) {
        const double t = static_cast<double>(i) / AudioClip::kSampleRate;
        // Half a sine over the bar: 0 at its start, 1 at sample 44100, and close to 0 again at its
        // end. It is applied squared, which makes the fades gentler.
        const double envelope = std::sin(kPi * static_cast<double>(i) / kMusicBarSamples);
        double v = 0;
        // Dividing by the three notes keeps the chord within -1 to 1, so the gain of 0.25 below
        // leaves the music at a quarter of full scale at most.
        for (double f : chord) v += std::sin(2 * kPi * f * t) / 3;
        wave.push_back(v * envelope * envelope);
      }
    }
    return ToSamples(wave, 0.25);
  }
  const Recipe* recipe = RecipeOf(name);
  // An unknown name gives no samples, in line with the length of 0 from GeneratedToneSeconds.
  if (!recipe) return {};
  AppendNotes(wave, recipe->notes, recipe->decay, recipe->harmonics);
  return ToSamples(wave, 0.5);
}

}  // namespace engine
