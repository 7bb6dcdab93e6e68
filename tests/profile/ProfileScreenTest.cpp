#include <gtest/gtest.h>

#include "core/PlayerData.h"
#include "engine/popup/Popups.h"
#include "profile/ProfileEditing.h"
#include "tests/profile/ProfileFixture.h"

namespace {

class ProfileScreenTest : public profiletest::ProfileTest {
 protected:
  void OpenProfile() {
    Boot();
    Click("StartMenu/SettingsButton");
    Frames(20);
    ASSERT_TRUE(engine::Popups::Of(Engine()).IsVisible("Settings"));
  }
};

TEST_F(ProfileScreenTest, ScreensRender) {
  GameServices::Prefs();
  PlayerData::SaveNickName("Evelyn");
  Boot();
  Save("start_menu.png");
  Click("StartMenu/SettingsButton");
  Frames(20);
  Save("profile.png");
}

}  // namespace
