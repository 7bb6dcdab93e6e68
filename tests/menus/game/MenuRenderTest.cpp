#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "boot/GameBoot.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputRouter.h"
#include "engine/input/KeyboardNavigation.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "match/ModeAssets.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace {

// The booted game on its start menu, saved as pictures that the checks read back.
class MenuRenderTest : public coretest::CoreTest {
 protected:
  MenuRenderTest() : driver_(Engine()) { GameBoot::RegisterGame(Engine()); }
  ~MenuRenderTest() override { ModeAssets::ClearCache(); }

  void Boot() {
    GameServices::Prefs();
    PlayerData::SaveNickName("Avery");
    PlayerData::SaveDifficulty(0);
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(30);
    // The more-games wall opens over the menu on its first run.
    if (driver_.IsActive("BtnClose")) {
      ASSERT_TRUE(driver_.Click("BtnClose"));
    }
    Frames(30);
  }
  engine::Image Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_NE(renderer, nullptr);
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto path = testsupport::BinaryDir() / "screens" / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(renderer->Screenshot(path));
    return engine::SaveStore::LoadImage(path).value_or(engine::Image{});
  }
  // Pixels of `image` inside the rectangle close to `colour` (each channel within 24).
  static int Count(const engine::Image& image, engine::RectF r, engine::Color colour) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.Bottom()); ++y) {
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.Right()); ++x) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        const std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        if (std::abs(p[0] - colour.r) < 24 && std::abs(p[1] - colour.g) < 24 &&
            std::abs(p[2] - colour.b) < 24)
          ++n;
      }
    }
    return n;
  }
  engine::RectF RectOf(const std::string& path) {
    engine::UiSystem::Of(Engine()).UpdateLayout();
    return driver_.Find(path)->GetComponent<engine::RectTransform>()->ScreenRect();
  }

  engine::TestDriver driver_;
};

// The start menu with its top bar (the player's card) and its bottom bar, the home tab lit.
TEST_F(MenuRenderTest, TheStartMenuShowsItsTopAndBottomBars) {
  Boot();
  const engine::Image image = Save("start_menu_bars.png");
  ASSERT_EQ(image.width, 720);
  const engine::RectF bar = RectOf("StartMenu/FooterMenu");
  EXPECT_FLOAT_EQ(bar.Bottom(), 1280);
  // The bar's own colour fills most of it; the lit home tab's yellow mark sits on top.
  EXPECT_GT(Count(image, bar, {44, 36, 120, 255}), static_cast<int>(bar.w * bar.h / 2));
  const engine::RectF home = RectOf("StartMenu/FooterMenu/HomeBtn/Highlight");
  const engine::RectF stats = RectOf("StartMenu/FooterMenu/StatsBtn");
  EXPECT_GT(Count(image, home, {255, 214, 102, 255}), static_cast<int>(home.w * home.h / 2));
  EXPECT_EQ(Count(image, {stats.x, stats.y, stats.w, 8}, {255, 214, 102, 255}), 0);
  // The top bar: the white card holding the identity, with nothing of the menu under the bar.
  const engine::RectF card = RectOf("StartMenu/Header");
  EXPECT_GT(Count(image, {card.x + 130, card.y + 4, 280, 8}, {255, 255, 255, 255}), 1000);
  for (const char* control : {"SettingsButton", "ModeButtonOnline", "MoreGamesButton"})
    EXPECT_LE(RectOf(control).Bottom(), bar.y) << control;
}

// A control with the keyboard's focus, reached by keys: the ring is drawn around it, a little
// outside its edges, and nowhere else.
TEST_F(MenuRenderTest, TheFocusedControlIsRingedOnScreen) {
  Boot();
  engine::KeyboardNavigation& nav = engine::UiSystem::Of(Engine()).Input().Navigation();
  for (int i = 0;
       i < 20 && !(nav.Focused() && nav.Focused()->gameObject().name() == "ModeButtonOnline"); ++i)
    driver_.PressKey("Down");
  ASSERT_NE(nav.Focused(), nullptr);
  ASSERT_EQ(nav.Focused()->gameObject().name(), "ModeButtonOnline");
  Frames(2);
  const engine::Image image = Save("focus_ring_online.png");
  const engine::RectF button = RectOf("ModeButtonOnline");
  const engine::Color ring{255, 196, 36, 255};
  const float m = engine::KeyboardNavigation::kRingMargin;
  // A band just above the button's top edge, inside the ring's margin.
  EXPECT_GT(Count(image, {button.x + 40, button.y - m, button.w - 80, m}, ring),
            static_cast<int>(button.w - 80));
  EXPECT_EQ(Count(image, RectOf("ModeButtonTraining"), ring), 0);
  // A tap elsewhere takes the ring away.
  driver_.TapAt({360, 240});
  Frames(2);
  const engine::Image after = Save("focus_ring_gone.png");
  EXPECT_EQ(Count(after, {button.x + 40, button.y - m, button.w - 80, m}, ring), 0);
}

}  // namespace
