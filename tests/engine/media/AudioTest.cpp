/*
 * Checks mixer gains, clips, channels and one-shots against an AudioSystem built with headless or
 * silent options. Clips are fetched by name and handed to a channel or a one-shot; the silent test
 * then moves time itself through Update. Two tests depend on work done on another thread, so they
 * poll with a bounded wait, and one of them also drains the main thread queue to receive the
 * results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

using namespace engine;

namespace {

AudioOptions Headless() {
  AudioOptions options;
  options.headless = true;
  return options;
}

}  // namespace

TEST(AudioSystem, ExposedDecibelParametersDriveTheGroups) {
  AudioSystem audio(Headless());
  EXPECT_EQ(audio.GetFloat("MusicVolume"), 0.0f);
  EXPECT_FLOAT_EQ(audio.GroupGain("Music"), 1.0f);

  // Plain conversion would give 10^(-80/20) = 0.0001, so the exact 0 pins -80 dB as full silence,
  // while the parameter itself still reads back as -80.
  ASSERT_TRUE(audio.SetFloat("MusicVolume", -80));
  EXPECT_EQ(audio.GetFloat("MusicVolume"), -80.0f);
  EXPECT_EQ(audio.GroupGain("Music"), 0.0f);
  EXPECT_FLOAT_EQ(audio.GroupGain("SFX"), 1.0f);  // the groups are independent

  // Gain follows 10^(dB/20): -20 gives 10^-1 = 0.1 and -6.0206 gives about 0.5, with the tolerance
  // absorbing the rounding.
  const std::pair<float, float> gains[] = {{-6.0206f, 0.5f}, {-20, 0.1f}, {-100, 0}, {0, 1}};
  for (const auto& [db, gain] : gains) {
    audio.SetFloat("SFXVolume", db);
    EXPECT_NEAR(audio.GroupGain("SFX"), gain, 1e-4) << db;
  }
  // Clearing drops the value set above, so the parameter falls back to 0 dB and the group to full
  // gain.
  ASSERT_TRUE(audio.ClearFloat("MusicVolume"));
  EXPECT_EQ(audio.GetFloat("MusicVolume"), 0.0f);
  EXPECT_FLOAT_EQ(audio.GroupGain("Music"), 1.0f);

  LogCapture capture;
  // An unknown name is refused by the setters and read as an empty optional, which keeps it
  // distinct from a real 0 dB. NaN is refused even for a known parameter.
  EXPECT_FALSE(audio.SetFloat("Master", -10));
  EXPECT_FALSE(audio.ClearFloat("Master"));
  EXPECT_FALSE(audio.GetFloat("Master").has_value());
  EXPECT_FALSE(audio.SetFloat("SFXVolume", std::nanf("")));
  EXPECT_TRUE(capture.Contains("No mixer parameter"));
}

TEST(AudioSystem, GeneratedTonesStandInForMissingFiles) {
  AudioSystem audio(Headless());
  for (const auto& name : GeneratedToneNames()) {
    const auto clip = audio.Clip(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->Seconds(), 0.02) << name;
    EXPECT_LT(clip->Seconds(), name == "music" ? 10.0 : 1.0) << name;
  }
  EXPECT_FALSE(audio.Clip("no-such-clip"));
  LogCapture capture;
  // A failed load must not leave an entry under its name, so looking up "x" afterwards still finds
  // nothing.
  EXPECT_FALSE(audio.LoadClip("/nonexistent/sound.wav", "x"));
  EXPECT_FALSE(audio.Clip("x"));
}

TEST(AudioChannel, PlayStopLoopMuteAndOverlappingOneShots) {
  AudioSystem audio(Headless());
  auto music = audio.CreateChannel(AudioSystem::kMusicGroup);
  EXPECT_EQ(music->Group(), "Music");
  EXPECT_FALSE(music->IsPlaying());
  music->Play();  // no clip: nothing
  EXPECT_FALSE(music->IsPlaying());

  music->SetClip(audio.Clip("music"));
  music->SetLoop(true);
  // Volume is clamped to 1, so 2.0 reads back as 1.0.
  music->SetVolume(2.0f);
  EXPECT_EQ(music->Volume(), 1.0f);
  music->Play();
  EXPECT_TRUE(music->IsPlaying());
  music->SetMute(true);
  EXPECT_TRUE(music->IsPlaying());  // muted sources keep playing
  music->Stop();
  EXPECT_FALSE(music->IsPlaying());

  auto sfx = audio.CreateChannel();
  sfx->PlayOneShot(audio.Clip("click"));
  sfx->PlayOneShot(audio.Clip("click"));
  audio.PlayOneShot(audio.Clip("correct"), AudioSystem::kSfxGroup, 0.5f);
  // The same clip twice on one channel counts as two, plus one started on the system itself: 2 + 1
  // = 3.
  EXPECT_EQ(audio.PlayingOneShots(), 3);
  sfx->SetMute(true);
  // Unlike a playing source, which goes on while muted, a one-shot from a muted channel is not
  // started, so the count stays at 3.
  sfx->PlayOneShot(audio.Clip("click"));  // a muted source stays quiet
  EXPECT_EQ(audio.PlayingOneShots(), 3);
}

TEST(AudioChannel, SilentPlaybackEndsAfterTheClipAndChannelsMayOutliveTheSystem) {
  // Declared outside the block so that the channel is still alive after the system is destroyed.
  std::unique_ptr<AudioChannel> survivor;
  {
    AudioOptions options;
    options.silent = true;
    AudioSystem audio(options);
    EXPECT_FALSE(audio.HasDevice());
    auto once = audio.CreateChannel();
    auto looped = audio.CreateChannel(AudioSystem::kMusicGroup);
    const double length = audio.Clip("win")->Seconds();
    once->SetClip(audio.Clip("win"));
    looped->SetClip(audio.Clip("win"));
    looped->SetLoop(true);
    once->Play();
    looped->Play();
    audio.PlayOneShot(audio.Clip("win"));
    // Half a clip in, nothing has ended. The next Update brings the total to 1.5 lengths, which
    // ends the plain source and the one-shot but not the looped one.
    audio.Update(length / 2);
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_EQ(audio.PlayingOneShots(), 1);
    audio.Update(length);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(audio.PlayingOneShots(), 0);
    survivor = audio.CreateChannel();
  }
  // The system is gone by now: calls on the channel must still return, and its group reads as
  // empty.
  survivor->Play();
  survivor->SetVolume(0.5f);
  EXPECT_FALSE(survivor->IsPlaying());
  EXPECT_EQ(survivor->Group(), "");
}

namespace {

// Polls `done` (calling `tick` between looks) for up to five seconds of real time.
bool Eventually(const std::function<bool()>& done, const std::function<void()>& tick = {}) {
  // 500 looks with 10 ms between them make the five seconds; the sleeps set a lower bound, so a
  // slow tick stretches it.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    if (tick) tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look catches a condition that came true during the final tick or sleep.
  return done();
}

}  // namespace

TEST(AudioSystem, StartingWaitsNeitherForTheDeviceNorForAnyTone) {
  std::promise<void> release;
  // The callback is stored in a copyable function object, so it needs a shared_future; a plain
  // future cannot be copied.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> opening{false};
  AudioOptions options = Headless();
  // The callback holds a reference to opening, which is declared outside the block and therefore
  // outlives the audio system using it.
  options.openDevice = [released, &opening] {
    opening = true;
    released.wait();  // a device that takes its time
    return false;
  };
  {
    AudioSystem audio(options);  // returns while the device is still being opened
    EXPECT_TRUE(Eventually([&] { return opening.load(); }));
    EXPECT_FALSE(audio.HasDevice());
    EXPECT_EQ(audio.PreparedClips(), 0);
    for (const auto& name : GeneratedToneNames()) {
      const auto clip = audio.Clip(name);
      ASSERT_TRUE(clip) << name;
      // A clip is handed out before its samples exist: the chunk is null, yet the length is
      // already known.
      EXPECT_EQ(clip->Chunk(), nullptr) << name;
      EXPECT_DOUBLE_EQ(clip->Seconds(), GeneratedToneSeconds(name)) << name;
    }
    // Played meanwhile: kept as silent playback.
    audio.PlayOneShot(audio.Clip("click"));
    EXPECT_EQ(audio.PlayingOneShots(), 1);
    // The device callback must be released before the block ends, or it would still be waiting
    // while the system is destroyed.
    release.set_value();
  }
}

TEST(AudioSystem, EachToneIsMadeTheFirstTimeItIsPlayed) {
  auto queue = std::make_shared<MainThreadQueue>();
  AudioOptions options = Headless();
  options.mainThread = queue;
  AudioSystem audio(options);
  // The audio thread reports the opened device through the main thread's queue.
  ASSERT_TRUE(Eventually([&] { return queue->Pending() > 0; }));
  // HasDevice is looked at after the drain, because the report takes effect when the queue runs it
  // on this thread.
  queue->Drain();
  if (!audio.HasDevice()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  EXPECT_EQ(audio.PreparedClips(), 0);

  audio.PlayOneShot(audio.Clip("click"));
  // The queue is drained between looks so that the finished tone can be delivered; waiting alone
  // would not be enough.
  ASSERT_TRUE(Eventually([&] { return audio.PreparedClips() == 1; }, [&] { queue->Drain(); }));
  EXPECT_NE(audio.Clip("click")->Chunk(), nullptr);
  EXPECT_EQ(audio.Clip("music")->Chunk(), nullptr);
  audio.PlayOneShot(audio.Clip("click"));  // made once
  EXPECT_EQ(audio.PreparedClips(), 1);

  // A looping source started before its clip is ready starts sounding once it is.
  auto music = audio.CreateChannel(AudioSystem::kMusicGroup);
  music->SetClip(audio.Clip("music"));
  music->SetLoop(true);
  // The chunk is still null here, yet the channel must count as playing at once and stay so when
  // the tone arrives as the second prepared clip.
  music->Play();
  EXPECT_TRUE(music->IsPlaying());
  ASSERT_TRUE(Eventually([&] { return audio.PreparedClips() == 2; }, [&] { queue->Drain(); }));
  EXPECT_NE(audio.Clip("music")->Chunk(), nullptr);
  EXPECT_TRUE(music->IsPlaying());
}

TEST(GeneratedTones, TheirLengthsAreKnownWithoutMakingThem) {
  for (const auto& name : GeneratedToneNames()) {
    // The promised length is compared with the real one, sample count divided by sample rate, so
    // changing a tone without its stated length fails here.
    EXPECT_DOUBLE_EQ(GeneratedToneSeconds(name),
                     static_cast<double>(GenerateTone(name).size()) / AudioClip::kSampleRate)
        << name;
  }
  EXPECT_EQ(GeneratedToneSeconds("no-such-tone"), 0);
}
