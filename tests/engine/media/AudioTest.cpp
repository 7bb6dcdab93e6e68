#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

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

  ASSERT_TRUE(audio.SetFloat("MusicVolume", -80));
  EXPECT_EQ(audio.GetFloat("MusicVolume"), -80.0f);
  EXPECT_EQ(audio.GroupGain("Music"), 0.0f);
  EXPECT_FLOAT_EQ(audio.GroupGain("SFX"), 1.0f);  // the groups are independent

  const std::pair<float, float> gains[] = {{-6.0206f, 0.5f}, {-20, 0.1f}, {-100, 0}, {0, 1}};
  for (const auto& [db, gain] : gains) {
    audio.SetFloat("SFXVolume", db);
    EXPECT_NEAR(audio.GroupGain("SFX"), gain, 1e-4) << db;
  }
  ASSERT_TRUE(audio.ClearFloat("MusicVolume"));
  EXPECT_EQ(audio.GetFloat("MusicVolume"), 0.0f);
  EXPECT_FLOAT_EQ(audio.GroupGain("Music"), 1.0f);

  LogCapture capture;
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
  EXPECT_EQ(audio.PlayingOneShots(), 3);
  sfx->SetMute(true);
  sfx->PlayOneShot(audio.Clip("click"));  // a muted source stays quiet
  EXPECT_EQ(audio.PlayingOneShots(), 3);
}

TEST(AudioChannel, SilentPlaybackEndsAfterTheClipAndChannelsMayOutliveTheSystem) {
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
    audio.Update(length / 2);
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_EQ(audio.PlayingOneShots(), 1);
    audio.Update(length);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(audio.PlayingOneShots(), 0);
    survivor = audio.CreateChannel();
  }
  survivor->Play();
  survivor->SetVolume(0.5f);
  EXPECT_FALSE(survivor->IsPlaying());
  EXPECT_EQ(survivor->Group(), "");
}
