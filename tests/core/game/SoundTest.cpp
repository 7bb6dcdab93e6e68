/*
 * Checks the game's two sound paths: SoundManager, which finds clips by name and mutes mixer
 * groups, and SoundController, which plays clips registered under an id and fades its own
 * channels. Each has its own stored on/off switches. Fades advance with engine frames, so the
 * tests step time with Seconds() before reading volume or mute. Clips reach the controller
 * directly or through SoundRegister components, whose enabling and disabling adds and removes
 * them.
 */
#include <gtest/gtest.h>

#include "boot/GameBoot.h"
#include "core/PlayerData.h"
#include "core/SoundController.h"
#include "core/SoundManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/SaveStore.h"
#include "tests/core/CoreFixture.h"

namespace {

using AudioEnums::MusicId;
using AudioEnums::SoundId;

class SoundTest : public coretest::CoreTest {
 protected:
  SoundTest() { GameBoot::RegisterGame(Engine()); }
  engine::AudioSystem& Audio() { return GameServices::Audio(); }
  // Repeated calls with one name must give equal pointers, as the test of switched-off music
  // compares the channel's clip with a second lookup.
  engine::AudioClipPtr Tone(const char* name) { return Audio().Clip(name); }
  // Converts to frames at 60 per second and adds two so that a fade has surely ended: 0.25 s gives
  // 15 + 2 = 17 frames.
  void Seconds(double s) { Frames(static_cast<int>(s * 60) + 2); }
};

TEST_F(SoundTest, SoundManagerSwitchesMuteTheMixerGroups) {
  SoundManager& manager = SoundManager::Instance();
  (void)manager;
  EXPECT_TRUE(SoundManager::MusicOn());
  EXPECT_FALSE(SoundManager::ToggleMusic());
  EXPECT_FLOAT_EQ(*Audio().GetFloat("MusicVolume"), -80.0f);
  // Taken as decibels, -80 would still be a gain of 0.0001, which this comparison would reject;
  // the group has to be fully silent.
  EXPECT_FLOAT_EQ(Audio().GroupGain("Music"), 0.0f);
  // The fallback is true, so reading false proves that the toggle stored its value.
  EXPECT_FALSE(GameServices::Saves().Load<bool>("Music", true));
  EXPECT_TRUE(SoundManager::ToggleMusic());
  EXPECT_FLOAT_EQ(*Audio().GetFloat("MusicVolume"), 0.0f);
  SoundManager::SetSFXOn(false);
  EXPECT_FLOAT_EQ(*Audio().GetFloat("SFXVolume"), -80.0f);
  // The two pairs of switches are independent.
  EXPECT_TRUE(Contains::IsSoundOn());
}

TEST_F(SoundTest, NamedClipsPlayFromTheirDatabases) {
  SoundManager& manager = SoundManager::Instance();
  EXPECT_NE(SoundManager::FindClip("Sound", "TapOnButton"), nullptr);
  EXPECT_EQ(SoundManager::FindClip("Sound", "NoSuchClip"), nullptr);
  manager.PlayTapSound();
  EXPECT_EQ(Audio().PlayingOneShots(), 1);
  manager.PlayMusic("Menu");
  ASSERT_NE(manager.CurrentMusic(), nullptr);
  EXPECT_TRUE(manager.CurrentMusic()->IsPlaying());
  EXPECT_EQ(manager.CurrentMusic()->Group(), "Music");
}

TEST_F(SoundTest, PlayMusicKeepsTheSameClipUnlessReset) {
  SoundController* controller = SoundController::Instance();
  ASSERT_NE(controller, nullptr);
  // PlayMusic looks the clip up by id, so it has to be registered first.
  controller->RegisterMusic({MusicId::Menu, Tone("music")});
  controller->PlayMusic(MusicId::Menu, true, false);
  Seconds(1.2);
  engine::AudioChannel* source = controller->MusicSource();
  ASSERT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Volume(), 1.0f, 1e-4);
  EXPECT_TRUE(source->Loop());

  controller->PlayMusic(MusicId::Menu, true, false);  // same clip: nothing changes
  // One frame is enough here: a restarted fade would already have moved the volume away from 1.
  Frame();
  EXPECT_NEAR(source->Volume(), 1.0f, 1e-4);

  controller->PlayMusic(MusicId::Menu, true, true);  // reset: fades out and starts again
  // After 17 frames the volume must be visibly below full; the 62 frames that follow bring it back
  // to 1.
  Seconds(0.25);
  EXPECT_LT(source->Volume(), 0.9f);
  Seconds(1.0);
  EXPECT_NEAR(source->Volume(), 1.0f, 1e-4);

  controller->StopMusic();
  Seconds(0.6);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SoundTest, MusicSwitchedOffStillChangesTheClipButStaysMuted) {
  // Switched off before the controller is fetched, so the mute must come from the stored switch
  // and must outlast the clip change below.
  Contains::SetIsMusicOn(false);
  SoundController* controller = SoundController::Instance();
  Seconds(0.6);
  EXPECT_TRUE(controller->MusicSource()->Mute());
  controller->RegisterMusic({MusicId::Game, Tone("music")});
  controller->PlayMusic(MusicId::Game, true, false);
  Seconds(1.2);
  EXPECT_EQ(controller->MusicSource()->Clip(), Tone("music"));
  EXPECT_TRUE(controller->MusicSource()->Mute());
}

TEST_F(SoundTest, PauseFadesAndMutesBothAndResumeRestoresTheStoredSwitches) {
  Contains::SetIsSoundOn(false);
  SoundController* controller = SoundController::Instance();
  Seconds(0.6);
  Engine().SetApplicationPaused(true);
  // Frames still run while the application is paused, which lets the fade finish and the mute take
  // effect.
  Seconds(0.6);
  EXPECT_TRUE(controller->MusicSource()->Mute());
  EXPECT_TRUE(controller->SoundSource()->Mute());
  Engine().SetApplicationPaused(false);
  Seconds(0.6);
  EXPECT_FALSE(controller->MusicSource()->Mute());
  EXPECT_NEAR(controller->MusicSource()->Volume(), 1.0f, 1e-4);
  EXPECT_TRUE(controller->SoundSource()->Mute());  // sound stays off as stored
}

TEST_F(SoundTest, RegistersWithoutClearingStayAndAreNotAddedTwice) {
  SoundController* controller = SoundController::Instance();
  auto* keep = Engine().CreateObject("Keep")->AddComponent<SoundRegister>();
  // AddComponent leaves the component enabled, and enabling is what registers its items. It is
  // switched off while the fields are filled, then on again to register them.
  keep->SetEnabled(false);
  keep->soundItems = {{SoundId::GoodAnswer, Tone("correct")}};
  keep->IsAutomaticClear = false;
  keep->SetEnabled(true);
  // Without automatic clearing the clip survives this disable, so the next enable meets it already
  // registered and the count must stay 1 rather than reach 2.
  keep->SetEnabled(false);
  keep->SetEnabled(true);
  EXPECT_EQ(controller->SoundClipCount(SoundId::GoodAnswer), 1u);

  auto* clear = Engine().CreateObject("Clear")->AddComponent<SoundRegister>();
  clear->SetEnabled(false);
  clear->soundItems = {{SoundId::BadAnswer, Tone("wrong")}};
  clear->IsAutomaticClear = true;
  clear->SetEnabled(true);
  EXPECT_EQ(controller->SoundClipCount(SoundId::BadAnswer), 1u);
  // With automatic clearing the count follows the component's state: 1 when enabled, 0 when
  // disabled, 1 again after enabling.
  clear->SetEnabled(false);
  EXPECT_EQ(controller->SoundClipCount(SoundId::BadAnswer), 0u);
  clear->SetEnabled(true);
  EXPECT_EQ(controller->SoundClipCount(SoundId::BadAnswer), 1u);

  // Destruction needs the following frame to complete. The controller must still hold the clip
  // afterwards and be able to play it.
  Engine().Destroy(&keep->gameObject());
  Frame();
  EXPECT_EQ(controller->SoundClipCount(SoundId::GoodAnswer), 1u);  // the screen is gone
  controller->PlaySound(SoundId::GoodAnswer);
  controller->PlaySound(SoundId::Win);  // no clips: nothing
}

TEST_F(SoundTest, ExtensionsAndVibration) {
  engine::LogCapture log;
  SoundManagerExtension::PlayAudioMusic(nullptr, MusicId::Menu, true, false);
  EXPECT_TRUE(log.Contains("[Sound Manager] Play The Music of Game ... "));
  auto* vibration =
      dynamic_cast<engine::RecordingVibration*>(GameServices::Device().vibration.get());
  ASSERT_NE(vibration, nullptr);
  VibrationExtension::VibrateLightly(nullptr);
  // The first vibration ran with the switch on and is counted; the one after this line is dropped,
  // leaving a count of 1.
  Contains::SetIsVibrationOn(false);
  VibrationExtension::VibrateLightly(nullptr);
  EXPECT_EQ(vibration->Count(), 1);
}

TEST(SoundControllerMissingTest, ExtensionsLogWhenTheTemplateIsMissing) {
  // A bare engine without RegisterGame has no sound controller to offer, so the extension must log
  // the problem and return.
  engine::Engine e;
  engine::LogCapture log;
  SoundManagerExtension::SetStateMusic(nullptr, true);
  EXPECT_TRUE(log.Contains("[Sound Manager] Sound Manager is null ... "));
}

}  // namespace
