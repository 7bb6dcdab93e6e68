/*
 * Follows an answer from the tap to the bus: the HUD makes the buttons when a question is posted,
 * a tapped button posts OnDecideResult with an AnswerMessage, and its side is locked with new
 * backgrounds and glyphs. The tests compare both ends, the look of the buttons and the message
 * sent. Which side gets locked depends on the HUD's SideButtons, so a HUD with a second list is
 * used for the second player.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiImage.h"
#include "tests/match_screens/HudFixture.h"

using EventEnums::EventID;
using hudtest::BusRecorder;
using ModeEnums::Type;
using Q = QuestionEnums::Type;

namespace {

// A HUD with a second player's side, as the two-player screens have.
class TwoSidedHud : public BaseUI {
 public:
  ButtonList player2;
  // Gives a second player's button its own list, so its answer locks that list and leaves the
  // first player's buttons open.
  ButtonList* SideButtons(bool isPlayer2) override {
    return isPlayer2 ? &player2 : &ListResultView;
  }
};

class ResultButtonTest : public hudtest::HudTest {
 protected:
  // Rebuilds a ButtonSprite from what the image shows now, to compare it with the button's
  // configured ones. An image without a gradient counts as one that ends in its own colour.
  static ButtonSprite Face(const engine::Ref<ResultButton>& b) {
    const engine::UiImage& image = *b->background;
    return ButtonSprite{image.color(), image.gradientTo.value_or(image.color()), image.outlineColor,
                        image.outlineWidth};
  }
};

// The true button answers 16 and the false button 15 in all four rows, and only isCorrect changes
// with the statement. When 15 is shown the statement is wrong, so tapping false is right. The grey
// glyph follows the role: tf_xam2 for an untapped true button, tf_xam1 for an untapped false one.
TEST_F(ResultButtonTest, TrueFalseButtonsShowTheirRoleAndAnswerByTheStatement) {
  // Each row: the result the statement shows, the button tapped (0 true, 1 false), the glyphs
  // afterwards (tapped, untapped) and what the answer says.
  struct Case {
    float shown;
    int tapped;
    std::string tappedGlyph;
    std::string otherGlyph;
    float answerNumber;
    bool isCorrect;
  };
  const std::vector<Case> cases = {
      {16, 0, R"(<sprite="tf_xanh" index="0">)", R"(<sprite="tf_xam1" index="0" >)", 16, true},
      {16, 1, R"(<sprite="tf_do2" index="0" >)", R"(<sprite="tf_xam2" index="0">)", 15, false},
      {15, 0, R"(<sprite="tf_do" index="0">)", R"(<sprite="tf_xam1" index="0" >)", 16, false},
      {15, 1, R"(<sprite="tf_xanh2" index="0" >)", R"(<sprite="tf_xam2" index="0">)", 15, true},
  };
  SetMode(Type::Training, Q::Boolean);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shown) + " tap " + std::to_string(c.tapped));
    BaseUI* hud = MakeHud(ResultButtonTemplates::kTrueFalse);
    Frame();
    Post(EventID::OnCreateQuestion, std::any(Question(c.shown)));
    Frame();
    ASSERT_EQ(hud->ListResultView.size(), 2u);
    const auto trueButton = hud->ListResultView[0];
    const auto falseButton = hud->ListResultView[1];
    // Before an answer the glyphs show only the role and are the same for right and wrong
    // statements, so they do not give the answer away.
    EXPECT_EQ(Glyph(trueButton), R"(<sprite="tf_xanh4" index="0">)");
    EXPECT_EQ(Glyph(falseButton), R"(<sprite="tf_xanh3" index="0" >)");
    EXPECT_TRUE(trueButton->isV);
    EXPECT_FALSE(falseButton->isV);

    BusRecorder bus({EventID::OnDecideResult});
    const auto tapped = hud->ListResultView[static_cast<size_t>(c.tapped)];
    // With two buttons, 1 - tapped is the index of the other: 0 gives 1 and 1 gives 0.
    const auto other = hud->ListResultView[static_cast<size_t>(1 - c.tapped)];
    Tap(tapped->gameObject());
    EXPECT_EQ(Glyph(tapped), c.tappedGlyph);
    EXPECT_EQ(Glyph(other), c.otherGlyph);
    EXPECT_EQ(Face(tapped), c.isCorrect ? tapped->correctSprite : tapped->wrongSprite);
    EXPECT_EQ(Face(other), other->disabledSprite);
    const auto answers = bus.Payloads<AnswerMessage>(EventID::OnDecideResult);
    // Stops the test here if the count is wrong, because answers[0] is read next.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].answerNumber, c.answerNumber);
    EXPECT_EQ(answers[0].isCorrect, c.isCorrect);
    EXPECT_EQ(answers[0].actorNumber, GameServices::Realtime().LocalPlayer().actorNumber);
    EXPECT_FALSE(tapped->IsInteractable());
    EXPECT_FALSE(other->IsInteractable());

    Tap(other->gameObject());
    EXPECT_EQ(bus.Count(EventID::OnDecideResult), 1u) << "a locked side answers once";
    // Removes the whole canvas before the next row. Otherwise the old HUD would also receive the
    // next question, and its buttons would lie in the same place as the new ones.
    Engine().Destroy(&hud->gameObject().root());
    Frame();
  }
}

// Tapping 18 marks only that button as wrong. The other three get the disabled background,
// including 16, so the right answer is not revealed by the tap itself.
TEST_F(ResultButtonTest, MultipleChoiceButtonsAnswerWithTheirNumber) {
  SetMode(Type::Training, Q::Chronometer);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  Frame();
  Post(EventID::OnCreateQuestion, std::any(Question()));
  Frame();
  BusRecorder bus({EventID::OnDecideResult});
  const auto wrong = hud->ListResultView[2];  // 18
  Tap(wrong->gameObject());
  EXPECT_EQ(Face(wrong), wrong->wrongSprite);
  EXPECT_EQ(wrong->valueText->color(), engine::colors::kWhite);
  for (const auto& b : hud->ListResultView) {
    EXPECT_FALSE(b->IsInteractable());
    if (b != wrong) {
      EXPECT_EQ(Face(b), b->disabledSprite);
    }
  }
  const auto answers = bus.Payloads<AnswerMessage>(EventID::OnDecideResult);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].answerNumber, 18);
  EXPECT_FALSE(answers[0].isCorrect);
}

// The second player's answer carries the fixed actor number 222 instead of the local player's,
// which lets listeners tell the two sides apart on one device.
TEST_F(ResultButtonTest, ASecondPlayersButtonAnswersAsActor222OnItsOwnSide) {
  SetMode(Type::TwoPlayer, Q::Chronometer);
  auto* hud = MakeHud<TwoSidedHud>(ResultButtonTemplates::kMultipleChoice);
  Frame();
  Post(EventID::OnCreateQuestion, std::any(Question()));
  engine::GameObject* side = Engine().CreateObject("Player2", &hud->resultParent->root());
  // Placed from y = 100 to 400, clear of the first player's answers that start at 700, so a tap
  // reaches only one side. It hangs under the same root canvas as the HUD.
  side->AddComponent<engine::RectTransform>()->SetTopLeft(60, 100, 600, 300);
  hud->player2 = hud->CreateResultList({16, 15, 18, 19}, 16, side, hud->resultPrefab, true, true);
  side->AddComponent<AnswerGrid>()->rows = 2;
  Frame();
  BusRecorder bus({EventID::OnDecideResult});
  Tap(hud->player2[0]->gameObject());
  const auto answers = bus.Payloads<AnswerMessage>(EventID::OnDecideResult);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].actorNumber, 222);
  EXPECT_TRUE(answers[0].isCorrect);
  for (const auto& b : hud->player2) EXPECT_FALSE(b->IsInteractable());
  for (const auto& b : hud->ListResultView) EXPECT_TRUE(b->IsInteractable()) << "not player 1's";
}

// The plain BaseUI has no list for a second player. A button marked as one then posts nothing and
// leaves its neighbours unlocked, instead of falling back to the first player's side.
TEST_F(ResultButtonTest, ASecondPlayersButtonWithoutASecondSideDoesNothing) {
  SetMode(Type::Training, Q::Chronometer);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  Frame();
  Post(EventID::OnCreateQuestion, std::any(Question()));
  hud->ListResultView[0]->IsPlayer2 = true;
  Frame();
  BusRecorder bus({EventID::OnDecideResult});
  // Calls the button directly, so the result does not depend on layout or input routing.
  hud->ListResultView[0]->Interact();
  EXPECT_EQ(bus.Count(EventID::OnDecideResult), 0u);
  EXPECT_TRUE(hud->ListResultView[1]->IsInteractable());
}

// In bonus mode idle, right, wrong and disabled each have their own background. ShowCorrectAnswer
// is the exception: it paints the right button with the plain correctSprite and leaves the wrong
// one as it was.
TEST_F(ResultButtonTest, BonusButtonsUseTheBonusBackgroundsExceptToShowTheRightAnswer) {
  SetMode(Type::Training, Q::Chronometer);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  Frame();
  Post(EventID::OnCreateQuestion, std::any(Question()));
  for (const auto& b : hud->ListResultView) b->SetBonusUI(true);
  const auto right = hud->ListResultView[0];
  const auto wrong = hud->ListResultView[1];
  const auto idle = hud->ListResultView[2];
  EXPECT_EQ(Face(idle), idle->idleBonusSprite);
  EXPECT_EQ(idle->GetSprite(ResultButton::SpriteStatus::Idle), idle->idleBonusSprite);
  // A status outside the enum yields no sprite instead of some default one.
  EXPECT_EQ(idle->GetSprite(static_cast<ResultButton::SpriteStatus>(7)), std::nullopt);
  // ChangeColor takes no argument: the button picks the right or wrong background from its own
  // IsCorrect.
  right->ChangeColor();
  wrong->ChangeColor();
  idle->Disable();
  EXPECT_EQ(Face(right), right->correctBonusSprite);
  EXPECT_EQ(Face(wrong), wrong->wrongBonusSprite);
  EXPECT_EQ(Face(idle), idle->disableBonusSprite);
  hud->ShowCorrectAnswer();
  EXPECT_EQ(Face(right), right->correctSprite) << "the plain right background";
  EXPECT_EQ(Face(wrong), wrong->wrongBonusSprite);
}

// Covers the order of drawing and locking. The glyph set by the lock has to survive the button's
// first run, which comes only with the next frame.
TEST_F(ResultButtonTest, AButtonLockedInItsFirstFrameStaysLockedWithItsGlyph) {
  SetMode(Type::Training, Q::Boolean);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kTrueFalse);
  Frame();
  // A statement showing a wrong result: the true button becomes the wrong choice after the
  // glyphs were drawn; both are locked before they first run (a mirrored opponent's pair).
  Post(EventID::OnCreateQuestion, std::any(Question(15)));
  // Must come before any frame, or the buttons would already have had their first run.
  BaseUI::DisableAll(hud->ListResultView);
  Frame();
  // A second frame, to catch a late redraw that would replace the locked glyphs.
  Frame();
  EXPECT_EQ(Glyph(hud->ListResultView[0]), R"(<sprite="tf_xam2" index="0">)");
  EXPECT_EQ(Glyph(hud->ListResultView[1]), R"(<sprite="tf_xam1" index="0" >)");
  for (const auto& b : hud->ListResultView) EXPECT_FALSE(b->IsInteractable());

  // Unlocked ones keep the role glyph they were drawn with after their first run.
  Post(EventID::OnCompleteQuestion, std::any(AnswerMessage{16, true, 1}));
  // Accepted only because the previous question was completed on the line before. While one is
  // open, a new question is ignored.
  Post(EventID::OnCreateQuestion, std::any(Question(15)));
  Frame();
  EXPECT_EQ(Glyph(hud->ListResultView[0]), R"(<sprite="tf_xanh4" index="0">)");
  // Role and correctness are separate: with 15 shown, the true button keeps isV and its role glyph
  // although it is now the wrong choice.
  EXPECT_FALSE(hud->ListResultView[0]->IsCorrect);
  EXPECT_TRUE(hud->ListResultView[0]->isV);
}

}  // namespace
