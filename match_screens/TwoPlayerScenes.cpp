/*
 * Builds both two-player match screens from one routine, with a flag that picks true/false or
 * multiple choice. Build creates the rule objects, then the background, two halves made by
 * BuildHalf, the pause button, the mascot and the HUD object. BuildHalf hands back a Half of raw
 * pointers, which Build uses to wire player 1's parts to the HUD's plain fields and player 2's to
 * the clone fields. The countdown badge comes last. Register ties the two builders to their scene
 * names, so a screen is put together when its scene is loaded.
 */
#include "match_screens/TwoPlayerScenes.h"

#include <string>

#include "core/BaseDialog.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "match/QuestionController.h"
#include "match/TrainingController.h"
#include "match_screens/AnswerGrid.h"
#include "match_screens/AnswerKeys.h"
#include "match_screens/CountdownEffect.h"
#include "match_screens/ResultButtonTemplates.h"
#include "match_screens/SceneLayout.h"
#include "match_screens/TwoPlayerUI.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/SkeletonGraphic.h"
#include "uikit/UiKit.h"

namespace {

using engine::GameObject;
using engine::RectF;

// The layout is 720 wide and 1280 high, two halves of 640 stacked on each other. Positions inside
// a half count from its top left corner or top edge, so the same numbers serve both players.
constexpr float kWidth = 720;
constexpr float kHalfHeight = 640;
constexpr float kCardWidth = 600;
constexpr float kCardHeight = 190;
constexpr float kCardCentre = 228;  // from the half's top edge
constexpr float kFontSize = 92;

using SceneLayout::CountdownStarter;

// A label of the question row, as wide as its text; the symbol keeps its leading spaces.
engine::Text* RowLabel(GameObject* row, const std::string& name, engine::Color color,
                       const std::string& text = {}) {
  GameObject* object = UiKit::Node(*row, name);
  // The width of 10 is a placeholder that the size fitter below replaces with the text's preferred
  // width. The height stays at 190 - 40 = 150, which fits the 158 left in the card after the row's
  // insets of 16.
  UiKit::Rect(*object).SetSize(10, kCardHeight - 40);
  auto* label = object->AddComponent<engine::Text>();
  label->fontSize = kFontSize;
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->wrap = false;
  label->richText = false;
  // Arithmetic reads left to right in every language.
  label->rightToLeft = false;
  label->text = text;
  label->SetColor(color);
  auto* fit = object->AddComponent<engine::ContentSizeFitter>();
  fit->horizontalFit = engine::FitMode::PreferredSize;
  fit->verticalFit = engine::FitMode::Unconstrained;
  return label;
}

// Unlike RowLabel this has a fixed width of 70 and no fitter. The true/false HUD puts extra text
// in front of the operator; aligned right and without wrapping, the operator keeps its place and
// that prefix does not widen the row.
engine::Text* SymbolLabel(GameObject* row) {
  GameObject* object = UiKit::Node(*row, "Symbol");
  UiKit::Rect(*object).SetSize(70, kCardHeight - 40);
  auto* label = object->AddComponent<engine::Text>();
  label->fontSize = kFontSize;
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleRight;
  label->wrap = false;
  label->richText = false;
  label->rightToLeft = false;
  label->SetColor(GamePalette::kIdle);
  return label;
}

// One player's half. Both players face the same monitor, so both halves stand upright and are
// laid out alike: score, question, answers, key hint.
struct Half {
  GameObject* root = nullptr;
  GameObject* card = nullptr;
  GameObject* answers = nullptr;
  engine::Text* score = nullptr;
  engine::Text *number1 = nullptr, *symbol = nullptr, *number2 = nullptr, *result = nullptr;
};

Half BuildHalf(GameObject* canvas, const std::string& name, bool upper, bool trueFalse,
               engine::Color accent, const std::string& player, const std::string& hint) {
  Half half;
  half.root = UiKit::Node(*canvas, name);
  // The position is the centre of the half: y is 0 + 320 = 320 for the upper one and 640 + 320 =
  // 960 for the lower one.
  UiKit::Rect(*half.root)
      .SetAnchored({0, 0}, kWidth, kHalfHeight, kWidth / 2,
                   (upper ? 0 : kHalfHeight) + kHalfHeight / 2);

  // The player's tag and score on a pill at the top of the half.
  GameObject* pill = UiKit::Node(*half.root, "ScorePanel");
  // Down the half, the pill covers 24 to 116 and the card 133 to 323. The answers start at 346 or
  // 360 and end by 582, and the key hint runs from 592 to 630. A change to one height has to keep
  // these bands apart within 640.
  UiKit::Rect(*pill).SetAnchored({0.5f, 0}, 300, 92, 0, 70);
  auto* back = UiKit::Shape(*pill, engine::ImageShape::Rounded, {0, 0, 0, 64}, 46);
  back->outlineWidth = 4;
  back->outlineColor = accent;
  GameObject* dot = UiKit::Node(*pill, "Badge");
  UiKit::Rect(*dot).SetTopLeft(14, 14, 64, 64);
  UiKit::Shape(*dot, engine::ImageShape::Circle, accent);
  UiKit::Label(*dot, "Player", {0, 0, 64, 64}, 30, GamePalette::kOnDark, UiKit::kSceneText)->text =
      player;
  half.score =
      UiKit::Label(*pill, "Score", {90, 4, 196, 84}, 70, GamePalette::kOnDark, UiKit::kSceneText);

  // The question card, resting off to the side between questions.
  half.card = UiKit::Node(*half.root, "QuestionTitle");
  UiKit::Rect(*half.card).SetAnchored({0.5f, 0}, kCardWidth, kCardHeight, 0, kCardCentre);
  auto* face = UiKit::Shape(*half.card, engine::ImageShape::Rounded, GamePalette::kCard, 48);
  face->gradientTo = GamePalette::kCardShade;
  face->outlineWidth = 8;
  face->outlineColor = accent;
  GameObject* row = UiKit::Node(*half.card, "Row");
  UiKit::Rect(*row).SetStretch({16, 16, 16, 16});
  auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
  layout->childAlignment = engine::TextAlign::MiddleCenter;
  layout->spacing = 14;
  half.number1 = RowLabel(row, "Number1", GamePalette::kInk);
  half.symbol = SymbolLabel(row);
  half.number2 = RowLabel(row, "Number2", GamePalette::kInk);
  RowLabel(row, "Equals", GamePalette::kInkSoft, "=");
  // A true/false card shows a proposed result that the HUD fills in, so its label is handed back.
  // A multiple-choice card shows a fixed question mark, and half.result stays null.
  if (trueFalse) {
    half.result = RowLabel(row, "Result", GamePalette::kTimeDeep);
  } else {
    RowLabel(row, "Unknown", GamePalette::kIdle, "?");
  }

  half.answers = UiKit::Node(*half.root, "Answers");
  // The grid starts empty; the HUD creates the answer buttons under this object for each question.
  // Both rectangles are centred in the 720 width: 70 + 580 + 70 and 50 + 620 + 50.
  auto* grid = half.answers->AddComponent<AnswerGrid>();
  half.answers->AddComponent<AnswerKeys>();
  if (trueFalse) {
    UiKit::Rect(*half.answers).SetTopLeft(70, 360, 580, 200);
    grid->rows = 1;
    grid->spacing = 40;
  } else {
    UiKit::Rect(*half.answers).SetTopLeft(50, 346, 620, 236);
    grid->rows = 2;
    grid->spacing = 18;
  }
  // Translated hints differ in length, so the label shrinks to stay on its single line.
  UiKit::Label(*half.root, "KeyHint", {40, 592, 640, 38}, 26, GamePalette::kOnDarkSoft,
               {.style = engine::kStyleNormal,
                .align = engine::TextAlign::MiddleCenter,
                .shrinkTo = 0.4f,
                .wrap = false})
      ->text = hint;
  return half;
}

void Background(GameObject* canvas) {
  GameObject* back = UiKit::Node(*canvas, "Background");
  UiKit::Rect(*back).SetStretch();
  auto* image = UiKit::Shape(*back, engine::ImageShape::Rectangle, GamePalette::kBackgroundTop);
  image->gradientTo = GamePalette::kBackgroundBottom;
  // Each half gets a faint wash of its player's colour.
  const struct {
    // The first wash, at y 0, lies behind player 2, who has the upper half; the second, at 640,
    // lies behind player 1. Their low alpha lets the gradient show through.
    float y;
    engine::Color color;
  } washes[] = {{0, {255, 193, 69, 18}}, {kHalfHeight, {92, 108, 255, 26}}};
  for (const auto& wash : washes) {
    GameObject* o = UiKit::Node(*back, "Wash");
    UiKit::Rect(*o).SetTopLeft(0, wash.y, kWidth, kHalfHeight);
    UiKit::Shape(*o, engine::ImageShape::Rectangle, wash.color);
  }
  GameObject* line = UiKit::Node(*canvas, "MiddleLine");
  // Half of the 6 units lies on either side of the border, from 637 to 643.
  UiKit::Rect(*line).SetTopLeft(0, kHalfHeight - 3, kWidth, 6);
  UiKit::Shape(*line, engine::ImageShape::Rectangle, {255, 255, 255, 90});
}

void AddPauseButton(GameObject* canvas) {
  GameObject* object = UiKit::Node(*canvas, "PauseButton");
  UiKit::Rect(*object).SetTopLeft(24, kHalfHeight - 46, 92, 92);
  auto* face = UiKit::Shape(*object, engine::ImageShape::Circle, GamePalette::kBackgroundBottom);
  // The disc has to take pointer hits for the button on this object to be pressed. It is 92 high
  // and starts at 594, so its centre is on the middle line.
  face->raycastTarget = true;
  face->outlineWidth = 4;
  face->outlineColor = {255, 255, 255, 120};
  // Bars 16 wide centred at -13 and 13 cover -21 to -5 and 5 to 21, which leaves a gap of 10
  // between them.
  for (const float dx : {-13.0f, 13.0f}) {
    GameObject* bar = UiKit::Node(*object, "Bar");
    UiKit::Rect(*bar).SetAnchored({0.5f, 0.5f}, 16, 40, dx);
    UiKit::Shape(*bar, engine::ImageShape::Rounded, engine::colors::kWhite, 5);
  }
  object->AddComponent<engine::Button>()->AddShortcut("Escape");
  object->AddComponent<PauseButton>();
}

// Build calls this last so that the badge is the newest child of the canvas and lies over both
// halves. The effect sits on the HUD object, while the label it writes to sits on the badge.
void Countdown(GameObject* canvas, GameObject* hudObject) {
  GameObject* badge = UiKit::Node(*canvas, "CountdownText");
  UiKit::Rect(*badge).SetAnchored({0.5f, 0}, 260, 260, 0, kHalfHeight);
  auto* disc = UiKit::Shape(*badge, engine::ImageShape::Circle, GamePalette::kTime);
  disc->gradientTo = GamePalette::kTimeDeep;
  disc->outlineWidth = 10;
  disc->outlineColor = GamePalette::kOnDark;
  auto* label = badge->AddComponent<engine::Text>();
  label->fontSize = 120;
  label->bestFit = true;
  label->maxSize = 120;
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->SetColor(GamePalette::kOnDark);
  auto* countdown = hudObject->AddComponent<CountdownEffect>();
  countdown->text = label;
  countdown->isPostEvent = true;
  hudObject->AddComponent<CountdownStarter>()->countdown = countdown;
}

TwoPlayerUI* Build(engine::Engine& e, bool trueFalse) {
  // The match rules come first, so they hear every match event before the HUD.
  GameObject* rules = e.CreateObject("TwoPlayerController");
  rules->AddComponent<TwoPlayerController>();
  e.CreateObject("QuestionController")->AddComponent<QuestionController>();

  GameObject* canvas =
      engine::ui::CreateCanvas(e, trueFalse ? "TwoPlayerTrueFalse" : "TwoPlayerMultipleChoice");
  Background(canvas);
  Half one = BuildHalf(canvas, "Player1", false, trueFalse, GamePalette::kIdle, "1",
                       GameText::Translate(trueFalse ? "Text_desc_keyhint_player1_truefalse"
                                                     : "Text_desc_keyhint_player1_multiplechoice",
                                           true));
  Half two = BuildHalf(canvas, "Player2", true, trueFalse, GamePalette::kTime, "2",
                       GameText::Translate(trueFalse ? "Text_desc_keyhint_player2_truefalse"
                                                     : "Text_desc_keyhint_player2_multiplechoice",
                                           true));
  // The outer list has one entry for each answer. Both players share one keyboard, so the two sets
  // must not overlap: A and D against Left and Right, or 1 to 4 against 7 to 0.
  one.answers->GetComponent<AnswerKeys>()->keys =
      trueFalse ? std::vector<std::vector<std::string>>{{"A"}, {"D"}}
                : AnswerKeys::MultipleChoiceKeys();
  two.answers->GetComponent<AnswerKeys>()->keys =
      trueFalse ? std::vector<std::vector<std::string>>{{"Left"}, {"Right"}}
                : std::vector<std::vector<std::string>>{{"7"}, {"8"}, {"9"}, {"0"}};

  AddPauseButton(canvas);
  GameObject* mascot = UiKit::Node(*canvas, "Brain");
  UiKit::Rect(*mascot).SetTopLeft(kWidth - 170, kHalfHeight - 60, 150, 120);
  auto* brain = mascot->AddComponent<SkeletonGraphic>();
  // The mascot is decoration and must not catch clicks meant for what lies near the middle line.
  brain->raycastTarget = false;

  GameObject* hudObject = UiKit::Node(*canvas, "Hud");
  UiKit::Rect(*hudObject).SetStretch();
  TwoPlayerUI* ui = nullptr;
  if (trueFalse) {
    auto* leaf = hudObject->AddComponent<TwoPlayerTrueFalseUI>();
    // These two labels exist on true/false cards alone, so they are wired through the leaf type
    // before the pointer is narrowed to the common base.
    leaf->result = one.result;
    leaf->cloneResult = two.result;
    ui = leaf;
  } else {
    ui = hudObject->AddComponent<TwoPlayerMultipleChoicesUI>();
  }
  const char* prefab =
      trueFalse ? ResultButtonTemplates::kTrueFalse : ResultButtonTemplates::kMultipleChoice;
  ui->brain = brain;
  ui->resultPrefab = prefab;
  ui->cloneResultPrefab = prefab;
  ui->questionTitle = one.card;
  // The three values are the resting, shown and leaving x of a card. At 720 from the centre, a
  // card 600 wide spans 420 to 1020, clear of the visible edge at 360.
  ui->questionTitlePositions = {-kWidth, 0, kWidth};
  ui->cloneQuestionTitle = two.card;
  ui->cloneQuestionTitlePositions = {-kWidth, 0, kWidth};
  ui->resultParent = one.answers;
  ui->cloneResultParent = two.answers;
  ui->score = one.score;
  ui->cloneScore = two.score;
  ui->number1 = one.number1;
  ui->symbol = one.symbol;
  ui->number2 = one.number2;
  ui->cloneNumber1 = two.number1;
  ui->cloneSymbol = two.symbol;
  ui->cloneNumber2 = two.number2;
  // The rules were created before the HUD so as to hear events first, so their link to it can be
  // set only now.
  rules->GetComponent<TwoPlayerController>()->twoPlayerView = hudObject;
  Countdown(canvas, hudObject);
  return ui;
}

}  // namespace

namespace TwoPlayerScenes {

// The scene registry is given functions that take the engine alone; these two wrappers fix the
// flag and drop the returned HUD pointer.
void BuildTrueFalse(engine::Engine& e) {
  Build(e, true);
}

void BuildMultipleChoice(engine::Engine& e) {
  Build(e, false);
}

void Register(engine::Engine& e) {
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTwoPlayerTrueFalse),
                      BuildTrueFalse);
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTwoPlayerMultipleChoice),
                      BuildMultipleChoice);
}

}  // namespace TwoPlayerScenes
