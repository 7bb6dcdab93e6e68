#include <gtest/gtest.h>

#include <filesystem>

#include "core/EmotionType.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "match/EmotionController.h"
#include "match/ModeController.h"
#include "match_screens/EmotionEffect.h"
#include "match_screens/OnlineUI.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "tests/support/TestPaths.h"
#include "uikit/GamePalette.h"
#include "uikit/HudText.h"

using SceneEnums::SceneID;

namespace {

// The online true/false screen in a match against the bot, played with taps.
class OnlineScreenTest : public screentest::ScreenTest {
 protected:
  void StartBotMatch() {
    GameServices::Prefs();
    PlayerData::SaveDifficulty(0);  // a band is chosen: no first-start panel
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Seconds(0.2);
    ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
    ModeController::Instance().IsBot = true;
    ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Boolean);
    Load(SceneID::SceneOnlineTrueFalse);
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 10));
    hud_ = Engine().FindObjectOfType<OnlineUI>();
    ASSERT_NE(hud_, nullptr);
  }
  static size_t Bubbles(const engine::Ref<engine::GameObject>& place) {
    return place ? place->children().size() : 0;
  }
  static engine::RectF ScreenRectOf(const engine::GameObject& object) {
    return object.GetComponent<engine::RectTransform>()->ScreenRect();
  }
  static engine::Color Pixel(const engine::Image& image, int x, int y) {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
  }
  // How many pixels of `rect` are close to `colour`.
  static int CountNear(const engine::Image& image, const engine::RectF& rect,
                       engine::Color colour) {
    int n = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.Bottom()); ++y) {
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.Right()); ++x) {
        const engine::Color c = Pixel(image, x, y);
        if (std::abs(c.r - colour.r) + std::abs(c.g - colour.g) + std::abs(c.b - colour.b) < 24)
          ++n;
      }
    }
    return n;
  }
  engine::Image Render(const std::string& file) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_TRUE(renderer);
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "match-screens-render";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(renderer->Screenshot(dir / file));
    return renderer->ReadFrame().value_or(engine::Image{});
  }
  OnlineUI* hud_ = nullptr;
};

// An emotion that is no feeling (the bot often draws one) shows no empty bubble; a feeling
// shows its bubble with its caption.
TEST_F(OnlineScreenTest, TheOpponentsBubbleShowsOnlyAFeeling) {
  StartBotMatch();
  const size_t before = Bubbles(hud_->SpawnOpponentEmotionPlace);
  EmotionController::RaiseOnEmotionCame(EmotionType::None);
  Step();
  EXPECT_EQ(Bubbles(hud_->SpawnOpponentEmotionPlace), before);
  EmotionController::RaiseOnEmotionCame(EmotionType::Sadness2);
  Step();
  ASSERT_EQ(Bubbles(hud_->SpawnOpponentEmotionPlace), before + 1);
  Seconds(0.5);
  auto* bubble = hud_->SpawnOpponentEmotionPlace->children().back()->GetComponent<EmotionEffect>();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(HudText::Get(bubble->content), "Sadness");
  EXPECT_TRUE(bubble->emotionRenderer->HasPicture());
}

// The player's own bubble, tapped from the emotion bar, pops up clear of the question card and
// its numbers, and so does the opponent's.
TEST_F(OnlineScreenTest, TheBubblesStayClearOfTheQuestion) {
  StartBotMatch();
  Seconds(6);
  Tap("Emotion4");  // Happiness
  EmotionController::RaiseOnEmotionCame(EmotionType::Proud);
  Seconds(0.9);  // grown to full size
  ASSERT_EQ(Bubbles(hud_->SpawnMyEmotionPlace), 1u);
  ASSERT_GE(Bubbles(hud_->SpawnOpponentEmotionPlace), 1u);
  const engine::Image frame = Render("online_emotions.png");
  ASSERT_FALSE(frame.rgba.empty());
  const engine::RectF card = ScreenRectOf(*hud_->questionTitle);
  const engine::RectF number1 = ScreenRectOf(hud_->number1->gameObject());
  for (const auto* place : {&hud_->SpawnMyEmotionPlace, &hud_->SpawnOpponentEmotionPlace}) {
    const engine::GameObject& bubble = *(*place)->children().back();
    EXPECT_EQ(bubble.transform().localScale.x, 1);
    // At rest above the card; swinging (the bounds of the turned bubble) clear of the number.
    EXPECT_TRUE(ScreenRectOf(**place).Intersect(card).Empty());
    const engine::RectF r = ScreenRectOf(bubble);
    EXPECT_TRUE(r.Intersect(number1).Empty()) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    // The bubble is on the picture: its blue outline shows around its face.
    EXPECT_GT(CountNear(frame, r, GamePalette::kIdle), 200);
  }
  EXPECT_FALSE(HudText::Get(hud_->number1).empty());
  EXPECT_EQ(CountNear(frame, number1, GamePalette::kIdle), 0) << "no bubble over the number";
}

// In a right-to-left language the question still reads left to right: the spaced symbol of a
// true/false question keeps its spaces before it instead of sliding over the first number.
TEST_F(OnlineScreenTest, TheQuestionReadsLeftToRightInArabic) {
  SetLanguage("ar");
  StartBotMatch();
  const std::string online = VisualText(hud_->symbol);
  ASSERT_FALSE(online.empty());
  EXPECT_EQ(online.front(), ' ') << online;
  Load(SceneID::SceneTrainingTrueFalse);
  ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 10));
  const std::string training = VisualText(Hud()->symbol);
  ASSERT_FALSE(training.empty());
  EXPECT_EQ(training.front(), ' ') << training;
}

}  // namespace
