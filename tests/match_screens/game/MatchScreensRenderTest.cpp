/*
 * Plays real match screens up to a chosen moment, draws them offscreen and saves the pictures.
 * MidQuestion brings a match to an open question, the tests act from there with keys or taps, and
 * Render draws the current frame and returns it for pixel checks. The automatic checks are coarse:
 * the size, the variety of colours and a few sample points.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/render/Renderer.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "tests/support/TestPaths.h"

using SceneEnums::SceneID;

namespace {

// Renders the screens a player sees and saves them as PNGs beside the build, to be looked at.
class MatchScreensRenderTest : public screentest::ScreenTest {
 protected:
  // Reads four bytes from rows stored one after another; in a 720-wide image (360, 700) starts at
  // byte 2017440. The coordinates are not checked, so they must lie inside the image.
  static engine::Color Pixel(const engine::Image& image, int x, int y) {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
  }

  // Draws the frame, saves it and checks it is a full, varied picture.
  engine::Image Render(const std::string& file) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_TRUE(renderer);
    // ASSERT macros cannot be used in a function that returns a value, so a failure is recorded
    // and an empty image returned, which callers check before reading pixels.
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "match-screens-render";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(renderer->Screenshot(dir / file));
    auto frame = renderer->ReadFrame();
    EXPECT_TRUE(frame);
    if (!frame) return {};
    EXPECT_EQ(frame->width, 720);
    EXPECT_EQ(frame->height, 1280);
    std::set<uint32_t> colours;
    // Every ninth pixel both ways gives 80 by 143 samples, and more than 100 different colours
    // must be among them.
    for (int y = 0; y < frame->height; y += 9) {
      for (int x = 0; x < frame->width; x += 9) {
        const engine::Color c = Pixel(*frame, x, y);
        colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
      }
    }
    EXPECT_GT(colours.size(), 100u) << file << " looks blank";
    return *frame;
  }

  // Waits up to eight seconds until the first answer button can be pressed, then lets the question
  // run for 1.2 seconds.
  void MidQuestion(SceneID id) {
    Load(id);
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 8));
    Seconds(1.2);
  }
};

TEST_F(MatchScreensRenderTest, TrueFalseScreenMidQuestion) {
  MidQuestion(SceneID::SceneTrainingTrueFalse);
  const engine::Image frame = Render("training_truefalse.png");
  ASSERT_FALSE(frame.rgba.empty());
  // The white question card sits in the middle of the screen.
  const engine::Color card = Pixel(frame, 360, 700);
  EXPECT_GT(card.r, 200);
  EXPECT_GT(card.g, 200);
}

TEST_F(MatchScreensRenderTest, MultipleChoiceScreenMidQuestion) {
  MidQuestion(SceneID::SceneTrainingMultipleChoice);
  const engine::Image frame = Render("training_multiplechoice.png");
  ASSERT_FALSE(frame.rgba.empty());
  EXPECT_GT(Pixel(frame, 360, 700).r, 200);
}

TEST_F(MatchScreensRenderTest, PausePopup) {
  MidQuestion(SceneID::SceneTrainingTrueFalse);
  // The pause popup is opened through the key input, as a player would, and given half a second
  // before the picture.
  Key("Escape");
  Seconds(0.5);
  ASSERT_TRUE(PopupVisible("Pause"));
  Render("pause_popup.png");
}

TEST_F(MatchScreensRenderTest, ResultAfterTheMatch) {
  MidQuestion(SceneID::SceneTrainingTrueFalse);
  // The right answer has to lead to another open question; the wrong one given next ends the match
  // and brings up the training result.
  Tap(ButtonWith(true)->gameObject());
  ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 5));
  Tap(ButtonWith(false)->gameObject());
  ASSERT_TRUE(StepUntil(
      [&] { return ActiveScene() == SceneEnums::GetSceneString(SceneID::SceneGameOverTraining); },
      3));
  Seconds(1.5);
  Render("training_result.png");
}

}  // namespace
