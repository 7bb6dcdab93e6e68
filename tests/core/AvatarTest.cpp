/*
 * Checks how the player's avatar is chosen, stored and read back through PlayerData. An index of
 * -1 stands for the picture held in the avatar file, while an index from 0 up picks a built-in
 * drawing; whatever cannot be resolved ends at the default drawing. Saved pictures reach their
 * files through a delayed writer, so the tests that read a file directly first call
 * FinishPictureWrites or let the engine end. The index, the name and the files persist in the data
 * folder's stores, and each test sets up the state it needs before reading it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CoreFixture.h"
#include "core/AvatarDrawings.h"
#include "core/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"

namespace {

class AvatarTest : public coretest::CoreTest {};

// Fills all four channels, alpha included, with one value, so two pictures differ as soon as their
// size or value does.
engine::Image Solid(int w, int h, uint8_t value) {
  engine::Image image;
  image.width = w;
  image.height = h;
  image.rgba.assign(static_cast<size_t>(w * h * 4), value);
  return image;
}

TEST_F(AvatarTest, FirstStartWritesTheDefaultDrawingAndName) {
  PlayerData::InitializeAvatar();
  EXPECT_TRUE(PlayerData::CheckAvatarIfExists());
  // The default drawing goes into the avatar file alone; the second file appears once SaveAvatar
  // has run, which is how a player's own picture is told apart.
  EXPECT_FALSE(PlayerData::CheckNewAvatarIfExists());
  EXPECT_EQ(PlayerData::LoadAvatarName(), "adolescent_female");
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
  EXPECT_EQ(PlayerData::CurrentAvatar(), PlayerData::DefaultAvatar());
  PlayerData::FinishPictureWrites();
  auto stored = engine::SaveStore::LoadImage(PlayerData::AvatarPath());
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, PlayerData::DefaultAvatar());
}

TEST_F(AvatarTest, AnEmptyStoredNameReturnsToTheDefault) {
  PlayerData::SaveAvatarName("");
  engine::LogCapture log;
  PlayerData::InitializeAvatar();
  EXPECT_TRUE(log.Contains("[PlayerData] Avatar Name Return To Default"));
  EXPECT_TRUE(log.Contains("[PlayerData] Avatar Name: adolescent_female"));
  EXPECT_EQ(PlayerData::LoadAvatarName(), "adolescent_female");
}

TEST_F(AvatarTest, SavedPhotoBecomesTheCurrentAvatar) {
  const engine::Image photo = Solid(171, 171, 200);
  PlayerData::SaveAvatar(photo);
  EXPECT_TRUE(PlayerData::CheckNewAvatarIfExists());
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
  EXPECT_EQ(PlayerData::CurrentAvatar(), photo);
  // Index 3 takes precedence over the saved photo, although the photo was stored just before.
  PlayerData::ChangeAvatar(3);
  EXPECT_EQ(PlayerData::CurrentAvatar(), *PlayerData::GetAvatar(3));
}

TEST_F(AvatarTest, UnreadableOrMissingPicturesAndBadIndexesFallBackToTheDefaultDrawing) {
  // A file that is not a PNG.
  {
    // The inner block closes the stream, so the bytes are in the file before anything tries to
    // decode them.
    std::ofstream out(PlayerData::AvatarPath(), std::ios::binary);
    out << "not a picture";
  }
  PlayerData::ChangeAvatar(-1);
  EXPECT_EQ(PlayerData::LoadAvatar(), PlayerData::DefaultAvatar());
  EXPECT_EQ(PlayerData::CurrentAvatar(), PlayerData::DefaultAvatar());
  EXPECT_EQ(PlayerData::LoadAvatar(DataDir() / "missing.png"), PlayerData::DefaultAvatar());

  // A stored index outside the drawing list (an older or tampered store).
  for (int32_t index : {99, -5}) {
    // Written straight to the preferences, so the bad index is met on reading and does not pass
    // through ChangeAvatar.
    GameServices::Prefs().SetInt("AvatarIndex", index);
    // A new capture for each index keeps the message logged for 99 from satisfying the check for
    // -5.
    engine::LogCapture log;
    EXPECT_EQ(PlayerData::CurrentAvatar(), PlayerData::DefaultAvatar()) << index;
    EXPECT_TRUE(log.Contains("Avatar not exist"));
  }
  // The list's size is the first index past its end: with 9 drawings, 8 is the last that resolves.
  EXPECT_FALSE(
      PlayerData::GetAvatar(static_cast<int32_t>(PlayerData::LoadAllDefaultAvatars().size())));
}

TEST_F(AvatarTest, ChangeAvatarNotifiesEvenWhenTheIndexStays) {
  int calls = 0;
  const int handle = PlayerData::OnChangedAvatarSubscribe([&calls] { ++calls; });
  PlayerData::ChangeAvatar(2);
  PlayerData::ChangeAvatar(2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(PlayerData::AvatarIndex(), 2);
  // After this the third change must leave the count at 2.
  PlayerData::OnChangedAvatarUnsubscribe(handle);
  EXPECT_FALSE(PlayerData::OnChangedAvatarHasSubscribers());
  PlayerData::ChangeAvatar(1);
  EXPECT_EQ(calls, 2);
}

TEST_F(AvatarTest, DrawingsAreDistinctAndNamedByTheirList) {
  const auto& names = AvatarDrawings::Names();
  ASSERT_GE(names.size(), 9u);
  EXPECT_EQ(names.front(), "adolescent_female");
  const auto& avatars = PlayerData::LoadAllDefaultAvatars();
  // Must stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(avatars.size(), names.size());
  for (size_t i = 0; i < avatars.size(); ++i) {
    EXPECT_TRUE(avatars[i].Valid());
    EXPECT_EQ(*PlayerData::LoadDefaultAvatar(names[i]), avatars[i]);
    // Comparing only with earlier drawings covers each pair once: 9 drawings give 36 comparisons.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(avatars[i], avatars[j]) << names[i];
  }
  EXPECT_FALSE(PlayerData::LoadDefaultAvatar("no_such_drawing"));
  const engine::Image random = PlayerData::LoadRandomDefaultAvatar();
  EXPECT_NE(std::find(avatars.begin(), avatars.end(), random), avatars.end());
}

// The pictures are written behind the game's back: whatever the writer has yet to do, the store
// answers with the last picture saved, and the file ends up holding it.
TEST_F(AvatarTest, ReadsSeeTheLastSaveWhileTheWritesCatchUp) {
  engine::Image last;
  for (uint8_t shade = 1; shade <= 12; ++shade) {
    // Sizes run from 65 to 76 and values from 20 to 240, which fits a byte without wrapping, so a
    // stale picture from an earlier round can't compare equal.
    last = Solid(64 + shade, 64 + shade, static_cast<uint8_t>(shade * 20));
    PlayerData::SaveAvatar(last);
    ASSERT_TRUE(PlayerData::CheckAvatarIfExists());
    ASSERT_TRUE(PlayerData::CheckNewAvatarIfExists());
    ASSERT_EQ(PlayerData::CurrentAvatar(), last) << int(shade);
    ASSERT_EQ(PlayerData::LoadAvatar(PlayerData::NewAvatarPath()), last) << int(shade);
  }
  PlayerData::FinishPictureWrites();
  for (const auto& path : {PlayerData::AvatarPath(), PlayerData::NewAvatarPath()}) {
    auto stored = engine::SaveStore::LoadImage(path);
    ASSERT_TRUE(stored) << path;
    EXPECT_EQ(*stored, last) << path;
  }
  EXPECT_EQ(PlayerData::CurrentAvatar(), last);
}

// A game closing right after a save still leaves the whole picture in its file.
TEST_F(AvatarTest, APictureSavedJustBeforeTheEngineEndsIsWritten) {
  const auto other = DataDir() / "other";
  std::filesystem::create_directories(other);
  const engine::Image photo = Solid(90, 90, 77);
  {
    engine::EngineOptions options;
    options.dataDir = other;
    options.headless = true;
    // Destroyed at the end of the block with no FinishPictureWrites call, so its shutdown has to
    // complete the pending write before the file is read below.
    engine::Engine closing(std::move(options));
    PlayerData::SaveAvatar(photo);
  }
  auto stored = engine::SaveStore::LoadImage(other / "avatar.png");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, photo);
  EXPECT_TRUE(std::filesystem::exists(other / "avatar_new.png"));
}

TEST_F(AvatarTest, FilesLiveInTheDataFolder) {
  EXPECT_EQ(PlayerData::AvatarPath(), DataDir() / "avatar.png");
  EXPECT_EQ(PlayerData::NewAvatarPath(), DataDir() / "avatar_new.png");
  EXPECT_EQ(PlayerData::AvatarOpponentPath(), DataDir() / "opponent.png");
  // Only the file name and the existence of its folder are checked here, not that the folder is
  // the data folder.
  EXPECT_EQ(PlayerData::SHARE_PATH().filename(), "shareImage.png");
  EXPECT_TRUE(std::filesystem::is_directory(PlayerData::SHARE_PATH().parent_path()));
}

}  // namespace
