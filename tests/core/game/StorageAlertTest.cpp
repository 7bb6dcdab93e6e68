#include <gtest/gtest.h>

#include <memory>

#include "boot/GameBoot.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/StorageAlert.h"
#include "engine/core/GameObject.h"
#include "engine/popup/AlertModal.h"
#include "engine/script/TestDriver.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Text.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/FullDiskVfs.h"

namespace {

// The message the alert shows now, or "" when none is open.
std::string AlertMessage(engine::Engine& engine) {
  engine::GameObject* message = engine.FindObject("Message");
  auto* text = message ? message->GetComponent<engine::Text>() : nullptr;
  return text && message->activeInHierarchy() ? text->text : std::string();
}

// The disk outlives every engine of these tests: a store opened through it keeps using it
// until the store is closed.
test_support::FullDiskVfs& Disk() {
  static test_support::FullDiskVfs disk;
  return disk;
}

class StorageAlertTest : public coretest::CoreTest {
 protected:
  StorageAlertTest() { Disk().SetFull(false); }
  ~StorageAlertTest() override { Disk().SetFull(false); }
  void BootGame() {
    GameBoot::RegisterGame(Engine());
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(3);
  }
};

// Started on a full disk, the game keeps the player's stored identity, leaves the file as it
// was and tells the player that nothing new is kept; the next start on a disk with room goes on
// with the same player.
TEST_F(StorageAlertTest, AFullDiskAtStartIsShownAndTheStoredPlayerStays) {
  std::int32_t id = 0;
  {
    engine::Storage storage(DataDir());
    ASSERT_TRUE(storage.Prefs().SetInt("UniqueID", 31337));
    ASSERT_TRUE(storage.Prefs().SetString("NickName_", "Ola"));
    id = storage.Prefs().GetInt("UniqueID", 0);
  }
  const auto file = DataDir() / engine::Storage::kDatabaseName;
  const auto before = engine::AtomicFile::Read(file);
  test_support::FullDiskVfs& disk = Disk();
  disk.SetFull(true);
  BootGame();
  EXPECT_EQ(PlayerData::UniqueId(), id) << "no new player id";
  EXPECT_EQ(PlayerData::LoadNickName(), "Ola");
  EXPECT_EQ(AlertMessage(Engine()), GameText::Translate("Text_desc_storage_readonly", false));
  EXPECT_NE(AlertMessage(Engine()).find("cannot be written"), std::string::npos)
      << "a term of the English table, not its key";
  disk.SetFull(false);
  EXPECT_EQ(engine::AtomicFile::Read(file), before);
}

// The disk fills up during play: the first failed save is told once, and only once.
TEST_F(StorageAlertTest, AFailedSaveDuringPlayIsToldOnce) {
  test_support::FullDiskVfs& disk = Disk();
  BootGame();
  EXPECT_EQ(AlertMessage(Engine()), "");
  disk.SetFull(true);
  PlayerData::SaveNickName("A much longer nickname than before");
  Frames(2);
  EXPECT_EQ(AlertMessage(Engine()), GameText::Translate("Text_desc_storage_writefailed", false));
  engine::TestDriver driver(Engine());
  ASSERT_TRUE(driver.Click("Button0"));  // the player dismisses it
  Frames(2);
  EXPECT_EQ(AlertMessage(Engine()), "");
  PlayerData::SaveNickName("Another one");
  Frames(2);
  EXPECT_EQ(AlertMessage(Engine()), "") << "told once";
  disk.SetFull(false);
}

}  // namespace
