// The online result as each side sees it: who won in words, colours and mascots, both names,
// and the note of a win by the opponent's abandonment. Each result is also drawn and saved
// beside the build, to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/GameText.h"
#include "core/PlayerData.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "match_screens/OnlineGameOverDialog.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "tests/support/TestPaths.h"
#include "uikit/SkeletonGraphic.h"

using SceneEnums::SceneID;

namespace {

class OnlineResultScreenTest : public screentest::ScreenTest {
 protected:
  static engine::Color Pixel(const engine::Image& image, engine::PointF at) {
    const size_t i =
        (static_cast<size_t>(at.y) * static_cast<size_t>(image.width) + static_cast<size_t>(at.x)) *
        4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
  }
  // Whether some pixel of the widget's rectangle is close to the colour.
  static bool Shows(const engine::Image& image, const engine::Ref<engine::Graphic>& widget,
                    engine::Color colour) {
    const engine::RectF r =
        widget->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    for (float y = r.y; y < r.Bottom(); y += 1) {
      for (float x = r.x; x < r.x + r.w; x += 1) {
        const engine::Color c = Pixel(image, {x, y});
        if (std::abs(c.r - colour.r) + std::abs(c.g - colour.g) + std::abs(c.b - colour.b) < 30)
          return true;
      }
    }
    return false;
  }
  // The colour at the middle of a mascot's body.
  static engine::Color Body(const engine::Image& image,
                            const engine::Ref<SkeletonGraphic>& mascot) {
    const engine::RectF r =
        mascot->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    return Pixel(image, {r.x + r.w * 0.32f, r.y + r.h * 0.38f});
  }

  engine::Image Render(const std::string& file) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_TRUE(renderer);
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "match-screens-render";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(renderer->Screenshot(dir / file));
    auto frame = renderer->ReadFrame();
    EXPECT_TRUE(frame);
    return frame ? *frame : engine::Image{};
  }
};

// A win, a loss and a win by abandonment: the winner's title in the victory colour, the
// loser's in the defeat colour; the winner's mascot glad and the loser's sorry, each side in
// its own colour; the player's own name over its side and the opponent's over the other; the
// abandonment note only under a win by abandonment. In Arabic the same, right to left.
TEST_F(OnlineResultScreenTest, EachSideShowsWhoWonAndTheAbandonment) {
  struct Case {
    const char* file;
    const char* language;
    float local, rival;
    int abandoner;
    bool won;
    bool note;
  };
  PlayerData::SaveNickName("Dana");
  for (const Case& c : {Case{"online_result_win.png", "en", 6, 2, 0, true, false},
                        Case{"online_result_loss.png", "en", 3, 6, 0, false, false},
                        Case{"online_result_abandon.png", "en", 1, 4, 999, true, true},
                        Case{"online_result_win_ar.png", "ar", 6, 2, 0, true, false},
                        Case{"online_result_abandon_ar.png", "ar", 1, 4, 999, true, true}}) {
    SCOPED_TRACE(c.file);
    SetLanguage(c.language);
    PlayerData::_TempScoreLocalPlayer = c.local;
    PlayerData::_TempScorePlayer2 = c.rival;
    PlayerData::_TempAbandonActorNumber = c.abandoner;
    PlayerData::_TempOpponentName = "Bob";
    PlayerData::_TempPlayerDeltaElo = c.won ? 12 : -12;
    PlayerData::_TempOpponentDeltaElo = c.won ? -12 : 12;
    Load(SceneID::SceneGameOverOnline);
    Seconds(0.5);
    auto* dialog = Engine().FindObjectOfType<GameOverDialogOnline>();
    ASSERT_NE(dialog, nullptr);

    const engine::Color winnerColour = dialog->colorVictory;
    const engine::Color loserColour = dialog->colorDefeat;
    ASSERT_NE(winnerColour, loserColour);
    // The titles and the note in the language under test.
    const std::string victory = GameText::Translate("victory", true);
    const std::string defeat = GameText::Translate("defeat", true);
    ASSERT_NE(victory, defeat);
    EXPECT_EQ(Text(dialog->localGameOverTitle), c.won ? victory : defeat);
    EXPECT_EQ(Text(dialog->rivalGameOverTitle), c.won ? defeat : victory);
    EXPECT_EQ(dialog->localGameOverTitle->color(), c.won ? winnerColour : loserColour);
    EXPECT_EQ(dialog->rivalGameOverTitle->color(), c.won ? loserColour : winnerColour);
    EXPECT_EQ(Animation(dialog->localBrain), c.won ? "xanh_win" : "xanh_loser");
    EXPECT_EQ(Animation(dialog->rivalBrain), c.won ? "tim_loser" : "tim_win");
    EXPECT_EQ(Text(dialog->localPlayerName), "Dana");
    EXPECT_EQ(Text(dialog->opponentPlayerName), "Bob");
    EXPECT_EQ(dialog->opponentAbandonDesc->gameObject().activeInHierarchy(), c.note);
    if (c.note) {
      EXPECT_EQ(Text(dialog->opponentAbandonDesc),
                "(" + GameText::Translate("Text_title_popup_abandon", true) + ")");
    }

    const engine::Image frame = Render(c.file);
    ASSERT_FALSE(frame.rgba.empty());
    // Seen on the picture: each title in its colour, the two mascots in two colours (the
    // player's blue, the opponent's violet), the note when there is one.
    EXPECT_TRUE(Shows(frame, dialog->localGameOverTitle, c.won ? winnerColour : loserColour));
    EXPECT_TRUE(Shows(frame, dialog->rivalGameOverTitle, c.won ? loserColour : winnerColour));
    const engine::Color localBody = Body(frame, dialog->localBrain);
    const engine::Color rivalBody = Body(frame, dialog->rivalBrain);
    EXPECT_GT(localBody.b, localBody.r) << "the player's mascot is blue";
    EXPECT_GT(rivalBody.r, localBody.r) << "the opponent's mascot is violet";
    EXPECT_EQ(Shows(frame, dialog->opponentAbandonDesc, engine::Color{196, 192, 240, 255}), c.note);
  }
}

}  // namespace
