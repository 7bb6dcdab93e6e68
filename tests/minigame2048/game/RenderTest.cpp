/*
 * Draws four 2048 screens without a window and saves each as a PNG in the screens folder under the
 * build's binary directory. Each test stores its state in PlayerData before the scene loads, lets
 * the engine run until the screen is at rest and then calls Render, which fails on a frame with
 * too few colours. Beyond that and one tile colour, the pictures are there to be looked at.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/render/Renderer.h"
#include "tests/minigame2048/game/Minigame2048Fixture.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace minigametest;

// Renders the 2048 screens as a player sees them and saves them beside the build.
class RenderTest : public Minigame2048Test {
 protected:
  // Four bytes per pixel, row after row: in an image 100 wide, x 3 and y 2 start at byte (2 * 100
  // + 3) * 4 = 812. The caller keeps x and y inside the image.
  static engine::Color Pixel(const engine::Image& image, int x, int y) {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
  }

  engine::Image Render(const std::string& file) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_TRUE(renderer);
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(renderer->Screenshot(dir / file));
    auto frame = renderer->ReadFrame();
    EXPECT_TRUE(frame);
    if (!frame) return {};
    // Takes every ninth pixel both ways and packs red, green and blue into one number, leaving
    // alpha out, so the set's size is the count of distinct colours seen.
    std::set<uint32_t> colours;
    for (int y = 0; y < frame->height; y += 9) {
      for (int x = 0; x < frame->width; x += 9) {
        const engine::Color c = Pixel(*frame, x, y);
        colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
      }
    }
    EXPECT_GT(colours.size(), 60u) << file << " looks blank";
    return *frame;
  }
};

TEST_F(RenderTest, BoardMidGame) {
  PlayerData::SaveDifficulty(1);
  PlayerData::SaveBestScore2048(5120);
  SaveBoard({{2, 4, 8, 16}, {32, 64, 128, 256}, {512, 1024, E, 2}, {E, 4, E, 2048}}, 3260);
  Open();
  Settle();
  const engine::Image frame = Render("2048-board.png");
  ASSERT_FALSE(frame.rgba.empty());
  // The 2 tile in the top-left cell is pale lavender.
  const engine::Color two = Pixel(frame, 80, 340);
  EXPECT_GT(two.r, 200);
  EXPECT_GT(two.b, 200);
}

TEST_F(RenderTest, WinPopup) {
  // Three rows make SaveBoard store difficulty 0. The Left key then joins the two 64 tiles of the
  // top row into 128.
  SaveBoard({{64, 64, E}, {E, 8, E}, {E, E, 2}});
  Open();
  Key("Left");
  Settle();
  Render("2048-win.png");
}

TEST_F(RenderTest, CarouselPreviewOfTheSavedBoard) {
  SaveBoard({{2, 4, 8, 16}, {E, 64, E, 256}, {E, E, E, 2}, {E, 4, E, 2048}}, 3000);
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Engine().Scenes().LoadScene(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTrainingSelect));
  Seconds(0.5);
  Key("Right");
  Key("Right");
  Seconds(1.5);
  Render("2048-carousel.png");
}

TEST_F(RenderTest, ResultWithANewBest) {
  // The values are set before the load because the result scene shows the score of the game just
  // ended, and no game is played here.
  PlayerData::_TempScore2048 = 3260;
  PlayerData::_TempIsBestScore2048 = true;
  Load(SceneEnums::SceneID::SceneGameOverMinigame2048);
  Seconds(0.5);
  Render("2048-result.png");
}

}  // namespace
