/*
 * Assembles the two online match screens and the online result screen from canvas nodes and
 * registers them with the engine's scene list. BuildHud does the shared work for both match
 * screens: it creates the match rules, lays out the visible parts, then adds the HUD component and
 * stores references to those parts in it. It returns a Hud so that its caller can append the last
 * label of the question row, which differs between the two modes. BuildGameOver builds its dialog
 * in a similar way, with one column per player. Positions are canvas units on a layout 720 wide,
 * with y growing downward.
 */
#include "match_screens/OnlineScenes.h"

#include <array>
#include <string>

#include "core/EmotionType.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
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
#include "match/Countdown.h"
#include "match/OnlineController.h"
#include "match/OnlineQuestionController.h"
#include "match_screens/AbandonPopup.h"
#include "match_screens/AnswerGrid.h"
#include "match_screens/AnswerKeys.h"
#include "match_screens/EmotionEffect.h"
#include "match_screens/OnlineGameOverDialog.h"
#include "match_screens/OnlineUI.h"
#include "match_screens/ResultButtonTemplates.h"
#include "match_screens/SceneLayout.h"
#include "match_screens/ShareButton.h"
#include "online/OnlineSelectScreen.h"
#include "online/PreparationRoomScreen.h"
#include "online/RandomSearchScreen.h"
#include "online/WaitingScreens.h"
#include "uikit/GamePalette.h"
#include "uikit/SkeletonGraphic.h"
#include "uikit/UiKit.h"

namespace {

using engine::GameObject;
using engine::RectF;

// The 640-wide card leaves 40 on either side of the 720 width, and spans 560 to 780 from the top.
// The bubbles, the card and the row labels derive their places from these numbers.
constexpr float kWidth = 720;
constexpr float kCardWidth = 640;
constexpr float kCardTop = 560;
constexpr float kCardHeight = 220;

// Adds one piece of the question to the row. The default width of 10 means "as wide as the text";
// a larger width gives a fixed slot with the text against its right edge.
engine::Text* RowLabel(GameObject* row, const std::string& name, engine::Color color,
                       const std::string& text = {}, float width = 10) {
  GameObject* object = UiKit::Node(*row, name);
  // The row is inset by 20 at the top and bottom of the card, so a label is 220 - 40 = 180 high.
  UiKit::Rect(*object).SetSize(width, kCardHeight - 40);
  auto* label = object->AddComponent<engine::Text>();
  label->fontSize = 104;
  label->style = engine::kStyleBold;
  label->alignment = width > 10 ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleCenter;
  label->wrap = false;
  label->richText = false;     // keeps the spacing before the symbol as it is
  label->rightToLeft = false;  // arithmetic reads left to right in every language
  label->text = text;
  label->SetColor(color);
  // Only the width follows the text; the height stays at 180. This lets a one-digit and a
  // three-digit number both sit snugly beside the symbol.
  if (width <= 10) {
    auto* fit = object->AddComponent<engine::ContentSizeFitter>();
    fit->horizontalFit = engine::FitMode::PreferredSize;
    fit->verticalFit = engine::FitMode::Unconstrained;
  }
  return label;
}

void Background(GameObject* canvas) {
  GameObject* back = UiKit::Node(*canvas, "Background");
  UiKit::Rect(*back).SetStretch();
  auto* image = UiKit::Shape(*back, engine::ImageShape::Rectangle, GamePalette::kBackgroundTop);
  image->gradientTo = GamePalette::kBackgroundBottom;
}

GameObject* Pill(GameObject* parent, const std::string& name, RectF r) {
  GameObject* pill = UiKit::Node(*parent, name);
  UiKit::Rect(*pill).SetTopLeft(r.x, r.y, r.w, r.h);
  // A corner radius of half the height makes the ends fully round: a panel 100 high gets a radius
  // of 50.
  UiKit::Shape(*pill, engine::ImageShape::Rounded, {0, 0, 0, 60}, r.h / 2);
  return pill;
}

// The emotion buttons: two rows of six round faces, Fear first.
void EmotionBar(GameObject* canvas, OnlineUI& ui) {
  GameObject* bar = UiKit::Node(*canvas, "Emotions");
  UiKit::Rect(*bar).SetTopLeft(60, 1130, 600, 130);
  const auto buttons = ui.EmotionButtons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto type = static_cast<EmotionType>(i);
    // Cells are 100 wide and 66 high, and the 62-wide face is shifted by 18 inside its cell.
    // Button 7 is in column 1 of the second row, so it lands at x = 118, y = 66.
    const float x = static_cast<float>(i % 6) * 100.0f;
    const float y = static_cast<float>(i / 6) * 66.0f;
    GameObject* object = UiKit::Node(*bar, "Emotion" + std::to_string(i));
    UiKit::Rect(*object).SetTopLeft(x + 18, y, 62, 62);
    auto* face = UiKit::Shape(*object, engine::ImageShape::Circle, {255, 255, 255, 40});
    // The round face takes the pointer for the button that is added to the same object below.
    face->raycastTarget = true;
    GameObject* picture = UiKit::Node(*object, "Face");
    UiKit::Rect(*picture).SetStretch({6, 6, 6, 6});
    auto* image = UiKit::Shape(*picture, engine::ImageShape::Rectangle, engine::colors::kWhite);
    image->preserveAspect = true;
    // Neighbouring emotions share one set of pictures, looked up by the even member of the pair.
    // Button 5 asks for the pictures of emotion 4 and takes entry 1; button 4 takes entry 0 of the
    // same set.
    const auto pictures = EmotionEffect::DrawnPictures(
        static_cast<EmotionType>(static_cast<int>(type) - static_cast<int>(type) % 2));
    if (const auto& pixels = pictures[static_cast<size_t>(i % 2)]) image->SetPixels(pixels);
    *buttons[i] = object->AddComponent<engine::Button>();
  }
}

// What BuildHud hands back to the scene builders. The pointers are plain and non-owning; the
// objects belong to the scene.
struct Hud {
  GameObject* canvas = nullptr;
  GameObject* hudObject = nullptr;
  GameObject* row = nullptr;
  OnlineUI* ui = nullptr;
};

// Builds everything the two match screens have in common; trueFalse selects the canvas name, the
// answer layout, the keys, the button template and the HUD class. The parts are made before the
// HUD component that refers to them, and the countdown panel comes last so that it lies on top.
Hud BuildHud(engine::Engine& e, bool trueFalse) {
  // The match rules come first, so they hear every match event before the HUD.
  GameObject* rules = e.CreateObject("OnlineController");
  auto* modeController = rules->AddComponent<OnlineController>();
  e.CreateObject("QuestionController")->AddComponent<OnlineQuestionController>();

  Hud hud;
  hud.canvas = engine::ui::CreateCanvas(e, trueFalse ? "OnlineTrueFalse" : "OnlineMultipleChoice");
  GameObject* canvas = hud.canvas;
  Background(canvas);

  // Own score on the left, the opponent's name and score on the right.
  GameObject* mine = Pill(canvas, "ScorePanel", {32, 48, 200, 100});
  engine::Text* score =
      UiKit::Label(*mine, "Score", {0, 0, 200, 100}, 76, GamePalette::kOnDark, UiKit::kSceneText);
  // Measured from the right edge: 720 - 32 - 360 = 328, which mirrors the 32 margin of the own
  // score on the left.
  GameObject* theirs = Pill(canvas, "RivalPanel", {kWidth - 32 - 360, 48, 360, 100});
  engine::Text* name =
      UiKit::Label(*theirs, "OpponentName", {24, 0, 220, 100}, 40, GamePalette::kOnDark,
                   {.style = engine::kStyleNormal,
                    .align = engine::TextAlign::MiddleLeft,
                    .shrinkTo = 0.4f,
                    .wrap = false});
  engine::Text* rival = UiKit::Label(*theirs, "RivalScore", {250, 0, 96, 100}, 64,
                                     GamePalette::kTime, UiKit::kSceneText);
  // Giving up, between the two scores: a white flag on a round face.
  GameObject* giveUp = UiKit::Node(*canvas, "AbandonButton");
  // The own score ends at x = 232 and the rival panel starts at 328, so a 72-wide button at 248
  // fits between them.
  UiKit::Rect(*giveUp).SetTopLeft(248, 62, 72, 72);
  UiKit::Shape(*giveUp, engine::ImageShape::Circle, {255, 255, 255, 40})->raycastTarget = true;
  GameObject* pole = UiKit::Node(*giveUp, "Pole");
  UiKit::Rect(*pole).SetTopLeft(22, 16, 6, 42);
  UiKit::Shape(*pole, engine::ImageShape::Rectangle, GamePalette::kOnDark);
  GameObject* flag = UiKit::Node(*giveUp, "Flag");
  // The flag starts at x = 28, exactly where the pole ends (22 + 6), so the two shapes join
  // without a gap.
  UiKit::Rect(*flag).SetTopLeft(28, 17, 26, 20);
  UiKit::Shape(*flag, engine::ImageShape::Rounded, GamePalette::kOnDark, 4);
  giveUp->AddComponent<engine::Button>()->AddShortcut("Escape");
  giveUp->AddComponent<AbandonButton>();

  engine::Slider* timeBar = engine::ui::CreateSlider(*canvas, "TimeBar", {60, 176, 600, 30});
  timeBar->GetComponent<engine::UiImage>()->SetColor({0, 0, 0, 70});
  // The bar only displays time. The HUD writes its value on each update, so a drag by the player
  // must not move it.
  timeBar->SetInteractable(false);
  if (engine::RectTransform* fill = timeBar->fillRect.get()) {
    auto* image = fill->GetComponent<engine::UiImage>();
    image->SetColor(GamePalette::kTime);
    image->gradientTo = GamePalette::kTimeDeep;
  }
  if (engine::RectTransform* handle = timeBar->handleRect.get()) {
    handle->gameObject().SetActive(false);
  }

  // The opponent's answers, mirrored small and locked.
  GameObject* mirror = UiKit::Node(*canvas, "OpponentAnswers");
  // Right-aligned with a margin of 40: the area covers x = 380 to 680. The small size of the
  // mirrored buttons comes from this rectangle, not from a scale.
  UiKit::Rect(*mirror).SetTopLeft(kWidth - 40 - 300, 228, 300, 150);
  auto* mirrorGrid = mirror->AddComponent<AnswerGrid>();
  mirrorGrid->rows = trueFalse ? 1 : 2;
  mirrorGrid->spacing = 10;
  mirror->transform().localScale = {1, 1, 1};

  GameObject* mascot = UiKit::Node(*canvas, "Brain");
  UiKit::Rect(*mascot).SetTopLeft(40, 230, 240, 200);
  auto* brain = mascot->AddComponent<SkeletonGraphic>();
  brain->raycastTarget = false;

  GameObject* card = UiKit::Node(*canvas, "QuestionTitle");
  // Anchored at the top centre, with y given for the card's middle: 560 + 110 = 670. An x offset
  // of 0 therefore means centred, which the slide positions given to the HUD below rely on.
  UiKit::Rect(*card).SetAnchored({0.5f, 0}, kCardWidth, kCardHeight, 0, kCardTop + kCardHeight / 2);
  auto* face = UiKit::Shape(*card, engine::ImageShape::Rounded, GamePalette::kCard, 52);
  face->gradientTo = GamePalette::kCardShade;
  hud.row = UiKit::Node(*card, "Row");
  UiKit::Rect(*hud.row).SetStretch({20, 20, 20, 20});
  // The layout group places children in the order they are created, so the order of the RowLabel
  // calls is the reading order of the question.
  auto* rowLayout = hud.row->AddComponent<engine::HorizontalLayoutGroup>();
  rowLayout->childAlignment = engine::TextAlign::MiddleCenter;
  rowLayout->spacing = 18;

  GameObject* answers = UiKit::Node(*canvas, "Answers");
  auto* grid = answers->AddComponent<AnswerGrid>();
  auto* keys = answers->AddComponent<AnswerKeys>();
  // Both answer areas start below the card, which ends at 780. Two choices share a single row with
  // a wide gap; multiple choice uses two rows, and each mode gets its own keyboard keys.
  if (trueFalse) {
    UiKit::Rect(*answers).SetTopLeft(60, 820, 600, 270);
    grid->rows = 1;
    grid->spacing = 40;
    keys->keys = AnswerKeys::TrueFalseKeys();
  } else {
    UiKit::Rect(*answers).SetTopLeft(40, 810, 640, 300);
    grid->rows = 2;
    grid->spacing = 24;
    keys->keys = AnswerKeys::MultipleChoiceKeys();
  }

  // The bubbles pop up in the band between the mascot and the opponent's answers above and the
  // question card below, each on its player's side; swinging, a corner may touch the card's
  // edge but never reaches the question's numbers.
  const float bubbleTop = kCardTop - 12 - EmotionEffect::kHeight;
  GameObject* myBubbles = UiKit::Node(*canvas, "SpawnMyEmotionPlace");
  UiKit::Rect(*myBubbles).SetTopLeft(40, bubbleTop, EmotionEffect::kWidth, EmotionEffect::kHeight);
  GameObject* theirBubbles = UiKit::Node(*canvas, "SpawnOpponentEmotionPlace");
  UiKit::Rect(*theirBubbles)
      .SetTopLeft(kWidth - 40 - EmotionEffect::kWidth, bubbleTop, EmotionEffect::kWidth,
                  EmotionEffect::kHeight);

  hud.hudObject = UiKit::Node(*canvas, "Hud");
  UiKit::Rect(*hud.hudObject).SetStretch();
  // Kept as a base pointer because everything assigned below is common to both HUD classes. The
  // true/false builder later casts it back to reach its extra field.
  OnlineUI* ui = nullptr;
  if (trueFalse) {
    ui = hud.hudObject->AddComponent<OnlineTrueFalseUI>();
  } else {
    ui = hud.hudObject->AddComponent<OnlineMultipleChoicesUI>();
  }
  hud.ui = ui;
  ui->brain = brain;
  ui->resultPrefab =
      trueFalse ? ResultButtonTemplates::kTrueFalse : ResultButtonTemplates::kMultipleChoice;
  // The mirrored buttons use the same template as the player's own, so both sets look alike apart
  // from their size.
  ui->cloneResultPrefab = ui->resultPrefab;
  ui->cloneResultParent = mirror;
  ui->questionTitle = card;
  // Horizontal places for the card: off to the left, centred, off to the right. With its centre
  // moved by 720, the 640-wide card's left edge is at 40 + 720 = 760, beyond the 720 layout.
  ui->questionTitlePositions = {-kWidth, 0, kWidth};
  ui->resultParent = answers;
  ui->score = score;
  ui->rivalScore = rival;
  ui->opponentName = name;
  ui->timeSlider = timeBar;
  ui->SpawnMyEmotionPlace = myBubbles;
  ui->SpawnOpponentEmotionPlace = theirBubbles;
  // Number1, Symbol, Number2 and the equals sign are created in this order so that the row reads
  // as a sum. The scene builders add the final piece after BuildHud returns.
  ui->number1 = RowLabel(hud.row, "Number1", GamePalette::kInk);
  // The symbol has a fixed slot of 84, so changing the operator does not change the width it takes
  // in the row.
  ui->symbol = RowLabel(hud.row, "Symbol", GamePalette::kIdle, {}, 84);
  ui->number2 = RowLabel(hud.row, "Number2", GamePalette::kInk);
  RowLabel(hud.row, "Equals", GamePalette::kInkSoft, "=");
  EmotionBar(canvas, *ui);

  // The countdown over everything; its panel hides when it ends.
  GameObject* panel = UiKit::Node(*canvas, "CountdownPanel");
  UiKit::Rect(*panel).SetStretch();
  UiKit::Shape(*panel, engine::ImageShape::Rectangle, {0, 0, 0, 120})->raycastTarget = true;
  GameObject* badge = UiKit::Node(*panel, "Countdown");
  UiKit::Rect(*badge).SetAnchored({0.5f, 0.5f}, 300, 300);
  auto* disc = UiKit::Shape(*badge, engine::ImageShape::Circle, GamePalette::kTime);
  disc->gradientTo = GamePalette::kTimeDeep;
  auto* label = badge->AddComponent<engine::Text>();
  label->fontSize = 120;
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->SetColor(GamePalette::kOnDark);
  // Links the countdown to the match rules created at the top of this function; they are made
  // first but get this reference last.
  modeController->countdown = badge->AddComponent<Countdown>();
  return hud;
}

// Gives an object a rounded face that takes the pointer, and a Button. Callers add their own
// behaviour component and label afterwards.
void Buttonlike(GameObject* object, engine::Color color) {
  auto* face = UiKit::Shape(*object, engine::ImageShape::Rounded, color, 40);
  face->raycastTarget = true;
  object->AddComponent<engine::Button>();
}

}  // namespace

namespace OnlineScenes {

void BuildTrueFalse(engine::Engine& e) {
  Hud hud = BuildHud(e, true);
  // The cast holds because BuildHud(e, true) creates an OnlineTrueFalseUI. The label is appended
  // after the equals sign, so the row shows a complete statement, such as 3 + 4 = 8, for the
  // player to judge.
  static_cast<OnlineTrueFalseUI*>(hud.ui)->result =
      RowLabel(hud.row, "Result", GamePalette::kTimeDeep);
}

void BuildMultipleChoice(engine::Engine& e) {
  Hud hud = BuildHud(e, false);
  // The result is what the player must find, so a fixed question mark takes its place after the
  // equals sign and no HUD field refers to it.
  RowLabel(hud.row, "Unknown", GamePalette::kIdle, "?");
}

void BuildGameOver(engine::Engine& e) {
  GameObject* canvas = engine::ui::CreateCanvas(e, "OnlineGameOver");
  Background(canvas);
  GameObject* dialogObject = UiKit::Node(*canvas, "GameOverDialogOnline");
  UiKit::Rect(*dialogObject).SetTopLeft(40, 160, 640, 960);
  UiKit::Shape(*dialogObject, engine::ImageShape::Rounded, {255, 255, 255, 36}, 48);
  auto* dialog = dialogObject->AddComponent<GameOverDialogOnline>();

  // Builds one player's column: title, mascot, score and rating change from top to bottom. The
  // prefix keeps the object names of the two columns apart.
  const auto side = [&](const std::string& prefix, float x) {
    GameObject* column = UiKit::Node(*dialogObject, prefix + "Side");
    UiKit::Rect(*column).SetTopLeft(x, 40, 300, 620);
    GameObject* mascot = UiKit::Node(*column, prefix + "Brain");
    UiKit::Rect(*mascot).SetTopLeft(30, 80, 240, 220);
    auto* brain = mascot->AddComponent<SkeletonGraphic>();
    brain->raycastTarget = false;
    // Carries the created parts out of the lambda so that each can be stored in the matching
    // dialog field. The components stay with their objects.
    struct Column {
      engine::Text* title;
      engine::Text* score;
      engine::Text* delta;
      SkeletonGraphic* brain;
      GameObject* object;
    };
    return Column{UiKit::Label(*column, prefix + "Title", {0, 0, 300, 70}, 56, GamePalette::kTime,
                               UiKit::kSceneText),
                  UiKit::Label(*column, prefix + "Score", {0, 320, 300, 120}, 100,
                               GamePalette::kOnDark, UiKit::kSceneText),
                  UiKit::Label(*column, prefix + "EloDelta", {0, 450, 300, 70}, 52,
                               GamePalette::kOnDarkSoft, UiKit::kSceneText),
                  brain, column};
  };
  // Each column is 300 wide, so they cover 10 to 310 and 330 to 630 inside the 640-wide dialog.
  auto local = side("Local", 10);
  auto rival = side("Rival", 330);
  dialog->localGameOverTitle = local.title;
  dialog->localPlayerScoreDesc = local.score;
  dialog->localPlayerEloDelta = local.delta;
  dialog->localBrain = local.brain;
  dialog->rivalGameOverTitle = rival.title;
  dialog->rivalPlayerScoreDesc = rival.score;
  dialog->opponentEloDelta = rival.delta;
  dialog->rivalBrain = rival.brain;
  // The names sit under the rating change, which ends at 450 + 70 = 520 in the column. They stay
  // on one line, since a player's name can be of varying length.
  dialog->opponentPlayerName =
      UiKit::Label(*rival.object, "OpponentPlayerName", {0, 530, 300, 60}, 40, GamePalette::kOnDark,
                   {.style = engine::kStyleNormal,
                    .align = engine::TextAlign::MiddleCenter,
                    .shrinkTo = 0.4f,
                    .wrap = false});
  dialog->localPlayerName =
      UiKit::Label(*local.object, "LocalPlayerName", {0, 530, 300, 60}, 40, GamePalette::kOnDark,
                   {.style = engine::kStyleNormal,
                    .align = engine::TextAlign::MiddleCenter,
                    .shrinkTo = 0.4f,
                    .wrap = false});
  // Attached to the dialog rather than to a column, and placed under both: the columns end at 40 +
  // 620 = 660.
  dialog->opponentAbandonDesc =
      UiKit::Label(*dialogObject, "OpponentAbandonDesc", {20, 680, 600, 50}, 34,
                   GamePalette::kOnDarkSoft, UiKit::kSceneText);

  GameObject* revenge = UiKit::Node(*dialogObject, "RevengeButton");
  UiKit::Rect(*revenge).SetTopLeft(60, 760, 520, 80);
  Buttonlike(revenge, GamePalette::kTime);
  // Buttonlike has already put the Button on this object when the rematch behaviour is added; the
  // retry button below follows the same order.
  auto* revengeButton = revenge->AddComponent<RevengeButton>();
  revengeButton->revengeTitle =
      UiKit::Label(*revenge, "Text", {0, 0, 520, 80}, 40, GamePalette::kInk, UiKit::kSceneText);
  dialog->revengeButton = revenge;

  GameObject* retry = UiKit::Node(*dialogObject, "RetryButton");
  UiKit::Rect(*retry).SetTopLeft(60, 860, 520, 80);
  Buttonlike(retry, GamePalette::kIdle);
  auto* retryButton = retry->AddComponent<RetryButton>();
  retryButton->title =
      UiKit::Label(*retry, "Text", {0, 0, 520, 80}, 40, GamePalette::kOnDark, UiKit::kSceneText);

  // Hangs on the canvas, not inside the dialog, whose lower edge is at 160 + 960 = 1120. The
  // dialog still keeps a reference to it. At x = 200 and 320 wide, it is centred on 720.
  dialog->bigShareButton =
      &ShareButton::Create(*canvas, {200, 1144, 320, 96}, ShareButton::Mode::FixedImage, "S")
           ->gameObject();
}

void Register(engine::Engine& e) {
  using S = SceneEnums::SceneID;
  // The builders are handed over as functions, each under the string that SceneEnums gives for its
  // scene id, so the names used to load a scene must come from the same place.
  e.Scenes().Register(SceneEnums::GetSceneString(S::SceneOnlineTrueFalse), BuildTrueFalse);
  e.Scenes().Register(SceneEnums::GetSceneString(S::SceneOnlineMultipleChoice),
                      BuildMultipleChoice);
  e.Scenes().Register(SceneEnums::GetSceneString(S::SceneGameOverOnline), BuildGameOver);
  RandomSearchScreen::Register(e);
  OnlineSelectScreen::Register(e);
  PreparationRoomScreen::Register(e);
  WaitingScreens::Register(e);
}

}  // namespace OnlineScenes
