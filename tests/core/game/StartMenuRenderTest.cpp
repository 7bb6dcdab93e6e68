#include <gtest/gtest.h>

#include "boot/GameBoot.h"
#include "core/StartMenuPlaceholder.h"
#include "engine/render/Renderer.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/UiSystem.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace {

class StartMenuRenderTest : public coretest::CoreTest {};

// Renders the placeholder start menu and saves it as a picture
// (start_menu.png in the build folder): the identity string is drawn in the card.
TEST_F(StartMenuRenderTest, StartMenuShowsTheIdentityString) {
  GameServices::Prefs();  // the stores first, so the nickname below is the stored one
  PlayerData::SaveNickName("Avery");
  GameBoot::RegisterGame(Engine());
  // The menus replace the placeholder on the start menu; it still draws the identity string.
  Engine().Scenes().Register("StartMenuPlaceholder", StartMenuPlaceholder::Build);
  ASSERT_TRUE(Engine().Boot("StartMenuPlaceholder"));
  Frame();
  ASSERT_EQ(Engine().Scenes().ActiveSceneName(), "StartMenuPlaceholder");
  auto* menu = Engine().FindObjectOfType<StartMenuPlaceholder>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Identity(), "Avery#" + std::to_string(PlayerData::UniqueId()));

  auto renderer = engine::Renderer::CreateOffscreen();
  ASSERT_NE(renderer, nullptr);
  engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
  const std::filesystem::path picture = testsupport::BinaryDir() / "start_menu.png";
  ASSERT_TRUE(renderer->Screenshot(picture));
  std::optional<engine::Image> image = engine::SaveStore::LoadImage(picture);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 720);
  ASSERT_EQ(image->height, 1280);

  // Dark text pixels inside the identity line of the white card (y 600..740), none in the
  // card's empty margin below it.
  auto darkPixels = [&](int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = 100; x < 620; ++x) {
        const uint8_t* p = &image->rgba[(static_cast<size_t>(y) * 720 + x) * 4];
        if (p[0] < 100 && p[1] < 100 && p[2] < 140) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(darkPixels(600, 740), 500);
  EXPECT_EQ(darkPixels(760, 810), 0);
}

}  // namespace
