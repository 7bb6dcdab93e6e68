/*
 * Builds the two training screens in code, object by object, when their scenes are loaded.
 * BuildHud makes what both share and returns the pieces in a Hud; BuildTrueFalse and
 * BuildMultipleChoice then finish the question row, add their own parts, and call Countdown and
 * KeyHint. Creation order matters throughout: the rules must come before the HUD, siblings made
 * later are drawn in front, and the row reads in the order its labels are added. Register ties the
 * builders to their scene names.
 */
#include "match_screens/TrainingScenes.h"

#include <string>

#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "match/TrainingController.h"
#include "match/TrainingQuestionController.h"
#include "match_screens/AnswerGrid.h"
#include "match_screens/AnswerKeys.h"
#include "match_screens/BonusFx.h"
#include "match_screens/CountdownEffect.h"
#include "match_screens/ResultButtonTemplates.h"
#include "match_screens/SceneLayout.h"
#include "match_screens/TrainingMultipleChoicesUI.h"
#include "match_screens/TrainingTrueFalseUI.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/SkeletonGraphic.h"
#include "uikit/UiKit.h"

namespace {

using engine::GameObject;
using engine::RectF;

// Positions below are in canvas units on a 720 wide layout, with y growing downwards. The card's
// 640 leaves a margin of 40 on both sides.
constexpr float kWidth = 720;
constexpr float kCardWidth = 640;
constexpr float kCardTop = 520;
constexpr float kCardHeight = 240;

using SceneLayout::CountdownStarter;

// A label of the question row, as wide as its text.
engine::Text* RowLabel(GameObject* row, const std::string& name, engine::Color color,
                       const std::string& text = {}) {
  GameObject* object = UiKit::Node(*row, name);
  // The width of 10 is a placeholder that the fitter below replaces with the text's preferred
  // width. The height stays at 240 - 40 = 200, the card less the row's insets of 20 above and
  // below.
  UiKit::Rect(*object).SetSize(10, kCardHeight - 40);
  auto* label = object->AddComponent<engine::Text>();
  label->fontSize = 112;
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->wrap = false;
  label->richText = false;     // keeps the leading spaces of the symbol as they are
  label->rightToLeft = false;  // arithmetic reads left to right in every language
  label->text = text;
  label->SetColor(color);
  auto* fit = object->AddComponent<engine::ContentSizeFitter>();
  fit->horizontalFit = engine::FitMode::PreferredSize;
  fit->verticalFit = engine::FitMode::Unconstrained;
  return label;
}

// The match rules come first on the screen, so they hear every match event before the HUD: an
// answer is scored before the HUD ends the match on it, and the question index the HUD reads
// already counts the question it shows.
void MatchRules(engine::Engine& e) {
  e.CreateObject("TrainingController")->AddComponent<TrainingController>();
  e.CreateObject("QuestionController")->AddComponent<TrainingQuestionController>();
}

// The operation symbol in a slot of its own, right-aligned: the spacing written before the
// symbol for short numbers stays inside the slot instead of pushing the row apart.
engine::Text* SymbolLabel(GameObject* row) {
  GameObject* object = UiKit::Node(*row, "Symbol");
  // There is no size fitter here, unlike in RowLabel: the width must stay at 84 whatever the text,
  // or the numbers would shift with the symbol's padding.
  UiKit::Rect(*object).SetSize(84, kCardHeight - 40);
  auto* label = object->AddComponent<engine::Text>();
  label->fontSize = 112;
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleRight;
  label->wrap = false;
  label->richText = false;
  label->rightToLeft = false;
  label->SetColor(GamePalette::kIdle);
  return label;
}

// Hands the shared objects from BuildHud to the later build steps. The ui pointer has the base
// type; its real type follows the trueFalse argument given to BuildHud.
struct Hud {
  GameObject* canvas = nullptr;
  GameObject* hudObject = nullptr;
  GameObject* answers = nullptr;
  GameObject* row = nullptr;
  TrainingUI* ui = nullptr;
};

// Must be built before the other canvas children, since it fills the whole canvas and would cover
// whatever was made earlier.
void Background(GameObject* canvas) {
  GameObject* back = UiKit::Node(*canvas, "Background");
  UiKit::Rect(*back).SetStretch();
  auto* image = UiKit::Shape(*back, engine::ImageShape::Rectangle, GamePalette::kBackgroundTop);
  image->gradientTo = GamePalette::kBackgroundBottom;
  // Soft light spots for depth.
  const struct {
    float x, y, size;
    engine::Color color;
  } spots[] = {{-120, 120, 420, {255, 255, 255, 14}},
               {470, 420, 380, {255, 255, 255, 10}},
               {-60, 1000, 360, {255, 255, 255, 10}}};
  // The spots are nearly transparent, with an alpha of 14 or 10 out of 255, and run past the
  // screen edges: the first covers x from -120 to 300, the second from 470 to 850.
  for (const auto& spot : spots) {
    GameObject* o = UiKit::Node(*back, "Spot");
    UiKit::Rect(*o).SetTopLeft(spot.x, spot.y, spot.size, spot.size);
    UiKit::Shape(*o, engine::ImageShape::Circle, spot.color);
  }
}

void AddPauseButton(GameObject* canvas) {
  GameObject* object = UiKit::Node(*canvas, "PauseButton");
  UiKit::Rect(*object).SetTopLeft(32, 44, 104, 104);
  auto* face = UiKit::Shape(*object, engine::ImageShape::Circle, {255, 255, 255, 46});
  face->raycastTarget = true;
  face->outlineWidth = 4;
  face->outlineColor = {255, 255, 255, 90};
  // The bars are 18 wide and centred 15 to either side of the middle, which leaves a gap of 12
  // between them.
  for (const float dx : {-15.0f, 15.0f}) {
    GameObject* bar = UiKit::Node(*object, "Bar");
    UiKit::Rect(*bar).SetAnchored({0.5f, 0.5f}, 18, 46, dx);
    UiKit::Shape(*bar, engine::ImageShape::Rounded, engine::colors::kWhite, 6);
  }
  object->AddComponent<engine::Button>()->AddShortcut("Escape");
  object->AddComponent<PauseButton>();
}

// The trophy beside the best score: a cup with two handles on a stem and a base.
void Trophy(GameObject* parent, RectF r) {
  GameObject* trophy = UiKit::Node(*parent, "Trophy");
  UiKit::Rect(*trophy).SetTopLeft(r.x, r.y, r.w, r.h);
  // Parts are placed in fractions of r, so the trophy scales as a whole. In a 42 by 44 box the
  // cup's width of 0.64 becomes about 26.9 and its height of 0.58 about 25.5.
  const auto part = [&](const char* name, RectF p, engine::ImageShape shape, float radius) {
    GameObject* o = UiKit::Node(*trophy, name);
    UiKit::Rect(*o).SetTopLeft(p.x * r.w, p.y * r.h, p.w * r.w, p.h * r.h);
    return UiKit::Shape(*o, shape, GamePalette::kTime, radius);
  };
  // The handles cover 0 to 0.38 and 0.62 to 1 of the width. The cup, made after them, covers 0.18
  // to 0.82 and so hides their inner halves.
  for (const float x : {0.0f, 0.62f}) {
    auto* handle = part("Handle", {x, 0.08f, 0.38f, 0.42f}, engine::ImageShape::Circle, 0);
    // A clear fill leaves just the outline, which turns the disc into a ring.
    handle->SetColor(engine::colors::kClear);
    handle->outlineWidth = 4;
    handle->outlineColor = GamePalette::kTime;
  }
  part("Cup", {0.18f, 0.0f, 0.64f, 0.58f}, engine::ImageShape::Rounded, 12);
  part("Stem", {0.42f, 0.55f, 0.16f, 0.22f}, engine::ImageShape::Rectangle, 0);
  part("Base", {0.22f, 0.76f, 0.56f, 0.2f}, engine::ImageShape::Rounded, 4);
}

// Builds everything the two screens have in common and wires it into the HUD component. The flag
// picks the answer grid, the keys, the button template and the HUD class together, so these must
// stay matched.
Hud BuildHud(engine::Engine& e, bool trueFalse) {
  MatchRules(e);
  Hud hud;
  hud.canvas =
      engine::ui::CreateCanvas(e, trueFalse ? "TrainingTrueFalse" : "TrainingMultipleChoice");
  GameObject* canvas = hud.canvas;
  Background(canvas);

  // Score in the middle of the top bar, best score on the right.
  GameObject* scorePill = UiKit::Node(*canvas, "ScorePanel");
  // The position is that of the centre: at y 96 with a height of 116 the pill spans 38 to 154. The
  // corner radius of 58 is half the height, which makes the ends round.
  UiKit::Rect(*scorePill).SetAnchored({0.5f, 0}, 250, 116, 0, 96);
  UiKit::Shape(*scorePill, engine::ImageShape::Rounded, {0, 0, 0, 60}, 58);
  engine::Text* score = UiKit::Label(*scorePill, "Score", {0, 0, 250, 116}, 86,
                                     GamePalette::kOnDark, UiKit::kSceneText);
  // Replaces the rectangle just given to the label, so that the score follows the pill's size with
  // small insets.
  UiKit::Rect(*(&score->gameObject())).SetStretch({10, 4, 10, 4});

  GameObject* bestPill = UiKit::Node(*canvas, "BestPanel");
  // Works out to x = 512, which leaves the same margin of 32 on the right as the pause button has
  // on the left.
  UiKit::Rect(*bestPill).SetTopLeft(kWidth - 32 - 176, 58, 176, 80);
  UiKit::Shape(*bestPill, engine::ImageShape::Rounded, {0, 0, 0, 60}, 40);
  Trophy(bestPill, {20, 18, 42, 44});
  engine::Text* best =
      UiKit::Label(*bestPill, "BestScore", {64, 0, 100, 80}, 48, GamePalette::kTime,
                   {.style = engine::kStyleBold,
                    .align = engine::TextAlign::MiddleCenter,
                    .shrinkTo = 0.4f,
                    .wrap = false});

  AddPauseButton(canvas);

  // The time bar: an amber fill draining from right to left on a dark track.
  engine::Slider* timeBar = engine::ui::CreateSlider(*canvas, "TimeBar", {84, 186, 588, 36});
  auto* track = timeBar->GetComponent<engine::UiImage>();
  track->SetColor({0, 0, 0, 70});
  track->raycastTarget = false;
  timeBar->disabledColor = engine::colors::kWhite;
  // The bar is for display: it takes no input, its track doesn't catch taps, and the drag handle
  // is hidden below.
  timeBar->SetInteractable(false);
  if (engine::RectTransform* fill = timeBar->fillRect.get()) {
    auto* image = fill->GetComponent<engine::UiImage>();
    image->SetColor(GamePalette::kTime);
    image->gradientTo = GamePalette::kTimeDeep;
  }
  if (engine::RectTransform* handle = timeBar->handleRect.get()) {
    handle->gameObject().SetActive(false);
  }
  GameObject* clock = UiKit::Node(*canvas, "Clock");
  // Ends at x 84, where the time bar begins, and shares the bar's vertical centre at y 204.
  UiKit::Rect(*clock).SetTopLeft(36, 180, 48, 48);
  auto* dial = UiKit::Shape(*clock, engine::ImageShape::Circle, GamePalette::kTime);
  dial->outlineWidth = 5;
  dial->outlineColor = GamePalette::kOnDark;
  GameObject* hand = UiKit::Node(*clock, "Hand");
  // The hand is 18 long and shifted up by 6, so it reaches from 3 below the dial's centre to 15
  // above it.
  UiKit::Rect(*hand).SetAnchored({0.5f, 0.5f}, 6, 18, 0, -6);
  UiKit::Shape(*hand, engine::ImageShape::Rounded, GamePalette::kOnDark, 3);

  // The mascot.
  GameObject* mascot = UiKit::Node(*canvas, "Brain");
  UiKit::Rect(*mascot).SetAnchored({0.5f, 0}, 240, 200, 0, 350);
  auto* brain = mascot->AddComponent<SkeletonGraphic>();
  brain->raycastTarget = false;

  // The question card, resting off screen to the left between questions.
  GameObject* card = UiKit::Node(*canvas, "QuestionTitle");
  // The vertical offset is the card's centre, 520 + 120 = 640, so the card spans y 520 to 760.
  UiKit::Rect(*card).SetAnchored({0.5f, 0}, kCardWidth, kCardHeight, 0, kCardTop + kCardHeight / 2);
  auto* face = UiKit::Shape(*card, engine::ImageShape::Rounded, GamePalette::kCard, 52);
  face->gradientTo = GamePalette::kCardShade;
  face->outlineWidth = 8;
  face->outlineColor = {255, 255, 255, 120};
  hud.row = UiKit::Node(*card, "Row");
  UiKit::Rect(*hud.row).SetStretch({20, 20, 20, 20});
  auto* rowLayout = hud.row->AddComponent<engine::HorizontalLayoutGroup>();
  rowLayout->childAlignment = engine::TextAlign::MiddleCenter;
  rowLayout->spacing = 18;

  // The answers.
  hud.answers = UiKit::Node(*canvas, "Answers");
  auto* grid = hud.answers->AddComponent<AnswerGrid>();
  auto* keys = hud.answers->AddComponent<AnswerKeys>();
  // Both grids are centred on the canvas: 60 + 600 + 60 and 40 + 640 + 40 each make 720. One row
  // of larger answers serves true or false, two rows serve the multiple choice.
  if (trueFalse) {
    UiKit::Rect(*hud.answers).SetTopLeft(60, 820, 600, 290);
    grid->rows = 1;
    grid->spacing = 40;
    keys->keys = AnswerKeys::TrueFalseKeys();
  } else {
    UiKit::Rect(*hud.answers).SetTopLeft(40, 810, 640, 320);
    grid->rows = 2;
    grid->spacing = 24;
    keys->keys = AnswerKeys::MultipleChoiceKeys();
  }

  // The HUD itself; it sets the mode when it wakes, before anything first runs.
  hud.hudObject = UiKit::Node(*canvas, "Hud");
  UiKit::Rect(*hud.hudObject).SetStretch();
  TrainingUI* ui = nullptr;
  if (trueFalse) {
    ui = hud.hudObject->AddComponent<TrainingTrueFalseUI>();
  } else {
    ui = hud.hudObject->AddComponent<TrainingMultipleChoicesUI>();
  }
  hud.ui = ui;
  // The one mascot is set in both fields.
  ui->brain = brain;
  ui->brainTraning = brain;
  ui->resultPrefab =
      trueFalse ? ResultButtonTemplates::kTrueFalse : ResultButtonTemplates::kMultipleChoice;
  ui->questionTitle = card;
  // One canvas width left of the centre, the centre, and one width to the right. At -720 the 640
  // wide card has its right edge 40 units outside the screen, so it is fully hidden.
  ui->questionTitlePositions = {-kWidth, 0, kWidth};
  ui->resultParent = hud.answers;
  ui->score = score;
  ui->bestScore = best;
  ui->timeSlider = timeBar;
  // The layout group places children in creation order, so these calls spell out the equation. The
  // caller adds the last item after the equals sign.
  ui->number1 = RowLabel(hud.row, "Number1", GamePalette::kInk);
  ui->symbol = SymbolLabel(hud.row);
  ui->number2 = RowLabel(hud.row, "Number2", GamePalette::kInk);
  RowLabel(hud.row, "Equals", GamePalette::kInkSoft, "=");
  return hud;
}

// Called after the HUD is built, so the badge is drawn over it. It spans y 650 to 950, across the
// lower part of the card and the upper part of the answers.
void Countdown(Hud& hud) {
  GameObject* badge = UiKit::Node(*hud.canvas, "CountdownText");
  UiKit::Rect(*badge).SetAnchored({0.5f, 0}, 300, 300, 0, 800);
  auto* disc = UiKit::Shape(*badge, engine::ImageShape::Circle, GamePalette::kTime);
  disc->gradientTo = GamePalette::kTimeDeep;
  disc->outlineWidth = 10;
  disc->outlineColor = GamePalette::kOnDark;
  auto* label = badge->AddComponent<engine::Text>();
  label->fontSize = 130;
  label->bestFit = true;
  label->maxSize = 130;
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->SetColor(GamePalette::kOnDark);
  // The one ready signal of the screen.
  auto* countdown = hud.hudObject->AddComponent<CountdownEffect>();
  countdown->text = label;
  countdown->isPostEvent = true;
  hud.hudObject->AddComponent<CountdownStarter>()->countdown = countdown;
}

void KeyHint(Hud& hud, const std::string& text) {
  // Starts at y 1176, below the answers, which end at 1110 or 1130 depending on the screen.
  engine::Text* hint =
      UiKit::Label(*hud.canvas, "KeyHint", {40, 1176, 640, 40}, 28, GamePalette::kOnDarkSoft,
                   {.style = engine::kStyleNormal,
                    .align = engine::TextAlign::MiddleCenter,
                    .shrinkTo = 0.4f,
                    .wrap = false});
  hint->text = text;
}

// A rainbow of half rings over the question card for the bonus question.
GameObject* Rainbow(GameObject* canvas) {
  GameObject* rainbow = UiKit::Node(*canvas, "RainbowFx");
  // The centre at y 640 is also the card's centre. The card hides the lower part of the arcs, and
  // the outermost one rises to y 290, 230 above the card's top edge.
  UiKit::Rect(*rainbow).SetAnchored({0.5f, 0}, 700, 700, 0, kCardTop + 120);
  const engine::Color bands[] = {{255, 92, 98, 200},
                                 {255, 168, 40, 200},
                                 {255, 220, 70, 200},
                                 {46, 196, 120, 200},
                                 {92, 160, 255, 200}};
  float size = 700;
  for (const engine::Color band : bands) {
    GameObject* ring = UiKit::Node(*rainbow, "Band");
    UiKit::Rect(*ring).SetAnchored({0.5f, 0.5f}, size, size);
    auto* image = UiKit::Shape(*ring, engine::ImageShape::Circle, band);
    image->fillMethod = engine::FillMethod::Radial;
    image->fillAmount = 0.5f;
    image->fillStartDegrees = 180;
    // Makes the band 28 thick at any size: for 700 the ratio is 1 - 28/350 = 0.92, an inner radius
    // of 322. The next size, 644, has exactly that as its outer radius, so the bands touch without
    // a gap.
    image->fillInnerRatio = 1 - 28 / (size / 2);
    size -= 56;
  }
  return rainbow;
}

}  // namespace

namespace TrainingScenes {

void BuildTrueFalse(engine::Engine& e) {
  Hud hud = BuildHud(e, true);
  // The cast is valid because passing true made BuildHud add this very class; the flag and the
  // cast must change together.
  auto* ui = static_cast<TrainingTrueFalseUI*>(hud.ui);
  ui->result = RowLabel(hud.row, "Result", GamePalette::kTimeDeep);
  Countdown(hud);
  KeyHint(hud, GameText::Translate("Text_desc_keyhint_truefalse", true));
}

void BuildMultipleChoice(engine::Engine& e) {
  Hud hud = BuildHud(e, false);
  auto* ui = static_cast<TrainingMultipleChoicesUI*>(hud.ui);
  // Stands where the other screen shows its result. No reference is kept, so the question mark
  // stays while the numbers change.
  RowLabel(hud.row, "Unknown", GamePalette::kIdle, "?");

  // The HUD's Start hides the rainbow and the caption through rainBowFx and bonusCalculationText.
  // If either were left unset, that object would stay visible from the beginning.
  ui->rainBowFx = Rainbow(hud.canvas);
  // The rainbow sits behind the card.
  ui->rainBowFx->SetSiblingIndex(ui->questionTitle->SiblingIndex());
  ui->bonusCalculationText = UiKit::Label(*hud.canvas, "BonusCalculation", {60, 452, 600, 60}, 48,
                                          GamePalette::kTime, UiKit::kSceneText);

  // The floating bonus text flies from the answers, at y 960, up to the middle height of the time
  // bar, at y 204. The HUD reads both positions when a bonus is won.
  GameObject* from = UiKit::Node(*hud.canvas, "BonusStart");
  from->transform().localPosition = {kWidth / 2, 960, 0};
  GameObject* to = UiKit::Node(*hud.canvas, "BonusEnd");
  to->transform().localPosition = {kWidth / 2, 204, 0};
  ui->startPoint = from;
  ui->endPoint = to;
  GameObject* flying = UiKit::Node(*hud.canvas, "MovingTimer");
  UiKit::Rect(*flying).SetAnchored({0, 0}, 200, 110);
  auto* flyingText = flying->AddComponent<engine::Text>();
  flyingText->fontSize = 96;
  flyingText->style = engine::kStyleBold;
  flyingText->alignment = engine::TextAlign::MiddleCenter;
  flyingText->SetColor(GamePalette::kTime);
  flying->AddComponent<FXMove>()->text = flyingText;
  ui->movingTimer = flying;

  GameObject* bonusTime = UiKit::Node(*hud.canvas, "BonusTime");
  UiKit::Rect(*bonusTime).SetAnchored({0.5f, 0}, 600, 80, 0, 478);
  // This is the name of the template that Register adds, not the caption to show; the two strings
  // must stay equal.
  bonusTime->AddComponent<BonusFx>()->text = "BonusCaption";
  ui->bonusTimeObject = bonusTime;

  Countdown(hud);
  KeyHint(hud, GameText::Translate("Text_desc_keyhint_multiplechoice", true));
}

// Stores the builders without running them. The template belongs here as well because the
// multiple-choice screen refers to it by name.
void Register(engine::Engine& e) {
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTrainingTrueFalse),
                      BuildTrueFalse);
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTrainingMultipleChoice),
                      BuildMultipleChoice);
  // The bonus caption's template: a wobbling label.
  e.Templates().Register("BonusCaption", [](engine::Engine& engine, GameObject* parent) {
    GameObject* object = engine.CreateObject("BonusCaption", parent);
    // Stretches to fill whichever parent the template is created under. Neither text nor colour is
    // set here.
    object->AddComponent<engine::RectTransform>()->SetStretch();
    auto* label = object->AddComponent<engine::Text>();
    label->fontSize = 56;
    label->style = engine::kStyleBold;
    label->alignment = engine::TextAlign::MiddleCenter;
    object->AddComponent<TextWobble>();
    return object;
  });
}

}  // namespace TrainingScenes
