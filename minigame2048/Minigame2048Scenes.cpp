/*
 * Builds the 2048 screens in code: the game, the result, and the templates for a tile, a preview
 * board and the undo offer. Register hands the builders to the engine by name; a builder creates
 * its objects and then fills the public fields through which the components reach each other. On
 * the game screen, swipes go to the game flow and the restart and undo buttons to the screen's UI
 * component. Those two buttons, like skip and retry, look their target up through an engine::Ref
 * when pressed, so a target that is gone is passed over.
 */
#include "minigame2048/Minigame2048Scenes.h"

#include <string>

#include "core/EventDispatcher.h"
#include "core/PopupHost.h"
#include "core/SceneEnums.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/input/PointerEvents.h"
#include "engine/popup/Popups.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "match_screens/ShareButton.h"
#include "minigame2048/AdDemand2048.h"
#include "minigame2048/GameController_2048Minigame.h"
#include "minigame2048/GameOver2048Dialog.h"
#include "minigame2048/Grid_2048Minigame.h"
#include "minigame2048/Square_2048Minigame.h"
#include "minigame2048/SwipeGesture_2048Minigame.h"
#include "minigame2048/Training2048MinigameUI.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/TermCaption.h"
#include "uikit/UiKit.h"

namespace {

using engine::GameObject;
using engine::RectF;
using EventEnums::EventID;

// On the 720-wide layout this leaves 40 at either side, which is where BuildGame puts the board.
constexpr float kBoardSide = 640;
constexpr engine::Color kBoardFace{18, 14, 58, 150};
constexpr engine::Color kEmptyCell{255, 255, 255, 34};

// The tile faces by power of two: 2 and 4 pale lavender, warm oranges and corals up to 64,
// golds at 128 and 256, greens toward 1024, the game's violet at 2048, deep ink past it.
const std::vector<engine::Color>& TileFaces() {
  // The position in the list is the power of two: 8 is 2^3 and sits at index 3, 2048 is 2^11 and
  // sits at 11. Inserting or removing an entry shifts the colours of all the larger tiles.
  static const std::vector<engine::Color> faces{
      {40, 30, 96, 255},     // 4096, 8192, ... (the list wraps)
      {240, 238, 255, 255},  // 2
      {216, 210, 255, 255},  // 4
      {255, 176, 92, 255},   // 8
      {255, 140, 90, 255},   // 16
      {255, 104, 104, 255},  // 32
      {232, 66, 96, 255},    // 64
      {255, 214, 102, 255},  // 128
      {250, 190, 50, 255},   // 256
      {110, 206, 120, 255},  // 512
      {40, 180, 140, 255},   // 1024
      {92, 108, 255, 255},   // 2048
  };
  return faces;
}

// Bold one-line texts of the 2048 screens, shrinking to 40%.
constexpr UiKit::TextLook kBold{engine::kStyleBold, engine::TextAlign::MiddleCenter, 0.4f, false};

engine::Text* Caption(GameObject& parent, const std::string& name, RectF r, float size,
                      engine::Color color, const char* term) {
  engine::Text* label = UiKit::Label(parent, name, r, size, color, kBold);
  // The words are not set here. The label carries a TermCaption that is given the key of the term
  // to show.
  label->gameObject().AddComponent<TermCaption>()->term = term;
  return label;
}

// Size and position are left out on purpose: Grid_2048Minigame::CreateSquare sets them from the
// board it fills, after making a tile from this template.
GameObject* BuildSquare(engine::Engine& e, GameObject* parent) {
  GameObject* root = e.CreateObject(Square_2048Minigame::kTemplateName, parent);
  auto* rect = root->AddComponent<engine::RectTransform>();
  rect->anchorMin = rect->anchorMax = {0, 0};
  auto* face = root->AddComponent<engine::UiImage>();
  face->shape = engine::ImageShape::Rounded;
  face->cornerRadius = 18;
  // The face takes no pointer events, so a drag that begins on a tile still reaches the swipe area
  // behind the board.
  face->raycastTarget = false;
  GameObject* textObject = e.CreateObject("Text", root);
  textObject->AddComponent<engine::RectTransform>()->SetStretch({6, 6, 6, 6});
  auto* label = textObject->AddComponent<engine::Text>();
  label->style = engine::kStyleBold;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->wrap = false;
  label->richText = false;
  // The number must fit from one digit up to the ten of 1073741824, and tiles shrink with the
  // board: 83 units wide on a six-column board of 640 with gap 20. Best fit picks a size between 8
  // and 96.
  label->bestFit = true;
  label->maxSize = 96;
  label->minSize = 8;
  auto* square = root->AddComponent<Square_2048Minigame>();
  square->bgColor = TileFaces();
  square->emptyColor = kEmptyCell;
  square->squareBackground = face;
  square->valueText = label;
  return root;
}

// The board's area: a rounded dark face the tiles sit on.
Grid_2048Minigame* BoardArea(GameObject& parent, RectF r, bool preview) {
  GameObject* area = UiKit::Node(parent, "Grid", r);
  engine::UiImage* face = MenuWidgets::Card(*area, "Background", {0, 0, r.w, r.h}, kBoardFace, 28);
  face->raycastTarget = false;
  face->GetComponent<engine::RectTransform>()->SetStretch();
  auto* grid = area->AddComponent<Grid_2048Minigame>();
  // Grid_2048Minigame::Start builds the board from these fields, so they have to be set before it
  // runs. The flag is true by default, and the board that is played must be given false.
  grid->THIS_IS_BANNER = preview;
  grid->gridBoundary = area->GetComponent<engine::RectTransform>();
  grid->gridBackground = face;
  return grid;
}

GameObject* BuildPreviewGrid(engine::Engine& e, GameObject* parent) {
  GameObject* holder = e.CreateObject("Grid_2048Minigame", parent);
  holder->AddComponent<engine::RectTransform>()->SetStretch();
  // The 100 by 100 rectangle does not last: grid and holder are both stretched, so the preview
  // takes the size of the place it is put in, and its tiles are measured from that.
  Grid_2048Minigame* grid = BoardArea(*holder, {0, 0, 100, 100}, true);
  grid->gap = 12;
  grid->GetComponent<engine::RectTransform>()->SetStretch();
  return holder;
}

// The trophy of a best score: a cup with two handles on a stem and a base.
GameObject* Trophy(GameObject& parent, RectF r) {
  GameObject* trophy = UiKit::Node(parent, "Trophy", r);
  // Parts are given as fractions of r, so one drawing serves several sizes: in a trophy 120 wide
  // the cup starts at 0.18 * 120 = 21.6 and is 76.8 wide. The corner radius stays 8 at any size.
  const auto part = [&](const char* name, RectF p, engine::ImageShape shape) {
    engine::UiImage* image = engine::ui::CreateImage(
        *trophy, name, {p.x * r.w, p.y * r.h, p.w * r.w, p.h * r.h}, GamePalette::kTime);
    image->shape = shape;
    image->cornerRadius = 8;
    image->raycastTarget = false;
    return image;
  };
  // The handles are clear circles with an outline. They span 0 to 0.38 and 0.62 to 1 of the width,
  // and the cup, made after them, spans 0.18 to 0.82, so their outer arcs are what shows.
  for (const float x : {0.0f, 0.62f}) {
    engine::UiImage* handle = part("Handle", {x, 0.08f, 0.38f, 0.42f}, engine::ImageShape::Circle);
    handle->SetColor(engine::colors::kClear);
    handle->outlineWidth = 4;
    handle->outlineColor = GamePalette::kTime;
  }
  part("Cup", {0.18f, 0.0f, 0.64f, 0.58f}, engine::ImageShape::Rounded);
  part("Stem", {0.42f, 0.55f, 0.16f, 0.22f}, engine::ImageShape::Rectangle);
  part("Base", {0.22f, 0.76f, 0.56f, 0.2f}, engine::ImageShape::Rounded);
  return trophy;
}

void HomeButton(GameObject& parent) {
  // The handler keeps a plain reference to the engine, which must therefore outlive the button.
  // The popup host is looked up at the press; without one, the tap sound is all that happens.
  MenuWidgets::Button(parent, "HomeButton", {30, 40, 84, 84}, "<", GamePalette::kFalse, 40,
                      "Escape")
      ->onClick.ConnectPersistent([&e = parent.engine()] {
        SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
        if (IPopupHost* host = PopupHost::Instance(e)) host->BackToHome();
      });
}

// The win popup takes any press (and Return or Space) as the wish to play on.
class WinPopupTap : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IKeyHandler {
 public:
  engine::Ref<GameController_2048Minigame> flow;
  void OnPointerDown(engine::PointerEventData& /*event*/) override { Continue(); }
  bool OnKeyDown(const engine::InputEvent& key) override {
    // Ignoring repeats makes a key held down count as one press. Other keys return false as well,
    // which marks them as not handled here.
    if (key.repeat || (key.key != "Return" && key.key != "Space")) return false;
    Continue();
    return true;
  }

 private:
  void Continue() {
    // The popup is not closed here; the flow decides what a press leads to.
    if (GameController_2048Minigame* f = flow.get()) f->OnWinPopupPressed();
  }
};

// A full-screen dim with a card in the middle; starts hidden.
GameObject* EndPopup(GameObject& parent, const std::string& name, float cardHeight,
                     engine::Color outline) {
  GameObject* popup = UiKit::Node(parent, name, {0, 0, 720, 1280});
  popup->GetComponent<engine::RectTransform>()->SetStretch();
  popup->AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);
  // The card is centred on the 720 by 1280 layout: a height of 360 puts its top at 640 - 180 =
  // 460, and a width of 540 leaves 90 at either side.
  engine::UiImage* card = MenuWidgets::Card(
      *popup, "Card", {90, 640 - cardHeight / 2, 540, cardHeight}, GamePalette::kCard, 48);
  card->gradientTo = GamePalette::kCardShade;
  card->outlineWidth = 8;
  card->outlineColor = outline;
  // A press on the card falls through to the dim behind it, the object that carries WinPopupTap in
  // the win popup. If the card took presses, a tap in the middle would not land on that object
  // itself.
  card->raycastTarget = false;
  popup->SetActive(false);
  return popup;
}

GameObject* BuildAdDemand(engine::Engine& e, GameObject* parent) {
  GameObject* root = e.CreateObject(AdDemand2048::kPopupName, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  root->AddComponent<engine::Popup>();
  root->AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);
  engine::UiImage* card =
      MenuWidgets::Card(*root, "Card", {90, 400, 540, 480}, GamePalette::kCard, 48);
  card->gradientTo = GamePalette::kCardShade;
  card->outlineWidth = 8;
  card->outlineColor = GamePalette::kTime;
  GameObject& c = card->gameObject();
  auto* offer = root->AddComponent<AdDemand2048>();
  offer->undoText = UiKit::Label(c, "Title", {30, 40, 480, 80}, 60, GamePalette::kInk, kBold);
  offer->askAdText = UiKit::Label(c, "Desc", {30, 140, 480, 120}, 38, GamePalette::kInkSoft, kBold);
  engine::Button* watch = MenuWidgets::Button(c, "WatchAdButton", {70, 280, 400, 96}, "",
                                              GamePalette::kTrue, 36, "Return");
  // The watch button gets no handler here; it is handed to AdDemand2048 through this field, while
  // the refusal is connected below.
  offer->watchAdButton = watch;
  // The button's label is looked up by the child name Text. If that name changes in the widget,
  // WatchText stays unset and no error is raised.
  if (GameObject* text = watch->gameObject().Find("Text")) {
    offer->WatchText = text->GetComponent<engine::Text>();
  }
  engine::Button* refuse = MenuWidgets::Button(c, "SkipButton", {170, 392, 200, 64}, "x",
                                               GamePalette::kFalse, 32, "Escape");
  // The popup can be gone while the handler still exists, so the handler holds a Ref and asks it
  // at the press instead of keeping the bare pointer.
  engine::Ref<AdDemand2048> target(offer);
  refuse->onClick.ConnectPersistent([target] {
    if (AdDemand2048* popup = target.get()) popup->Skip();
  });
  return root;
}

}  // namespace

namespace Minigame2048Scenes {

void BuildGame(engine::Engine& e) {
  // The scope object lives until the function returns, so the links between flow, UI and board are
  // all made inside one batch.
  engine::Engine::BuildScope batch(e);
  // The game flow first: it is the screen's instance before the board builds itself.
  auto* flow =
      e.CreateObject("GameController_2048Minigame")->AddComponent<GameController_2048Minigame>();

  GameObject* canvas = MenuWidgets::Screen(e, "Training2048");
  // Every part of the screen lies on the swipe area, so a drag anywhere moves the board.
  GameObject* swipeArea = UiKit::Node(*canvas, "SwipeArea", {0, 0, 720, 1280});
  swipeArea->GetComponent<engine::RectTransform>()->SetStretch();
  // The image is invisible but gives the swipe area a surface for pointer events across the whole
  // screen.
  swipeArea->AddComponent<engine::UiImage>()->SetColor(engine::colors::kClear);
  auto* swipe = swipeArea->AddComponent<SwipeGesture_2048Minigame>();
  // First link of the chain a swipe follows: swipe area to flow here, flow to board further down.
  // The board finds its way back through GameController_2048Minigame::Instance.
  swipe->gamecontroller = flow;

  auto* ui = canvas->AddComponent<Training2048MinigameUI>();
  flow->UIController = ui;
  HomeButton(*swipeArea);

  // Score in a pill in the middle of the top bar, the best score with its trophy on the right.
  engine::UiImage* scorePill =
      MenuWidgets::Card(*swipeArea, "ScorePanel", {230, 36, 260, 124}, {0, 0, 0, 60}, 40);
  // Both score panels let presses through, so a swipe may start on them too.
  scorePill->raycastTarget = false;
  Caption(scorePill->gameObject(), "Caption", {10, 6, 240, 36}, 26, GamePalette::kOnDarkSoft,
          "Text_desc_score");
  ui->scoreText = UiKit::Label(scorePill->gameObject(), "Score", {10, 40, 240, 78}, 64,
                               GamePalette::kOnDark, kBold);
  engine::UiImage* bestPill =
      MenuWidgets::Card(*swipeArea, "BestPanel", {510, 56, 180, 84}, {0, 0, 0, 60}, 40);
  bestPill->raycastTarget = false;
  Trophy(bestPill->gameObject(), {18, 20, 42, 44});
  ui->highestScoreText = UiKit::Label(bestPill->gameObject(), "BestScore", {64, 0, 106, 84}, 44,
                                      GamePalette::kTime, kBold);

  engine::Text* hint = UiKit::Label(*swipeArea, "Hint", {60, 190, 600, 90}, 34,
                                    GamePalette::kOnDarkSoft, UiKit::kMenuText);
  // The hint may shrink from 34 to 20 to stay inside its 600 by 90 box.
  hint->bestFit = true;
  hint->maxSize = 34;
  hint->minSize = 20;
  ui->hint1 = hint;

  // The false makes this the board that is played, with turns and score labels, and not a preview.
  Grid_2048Minigame* grid = BoardArea(*swipeArea, {40, 300, kBoardSide, kBoardSide}, false);
  flow->grid = grid;

  // The two buttons are 290 wide with 20 between them and 60 left at either side: 60 + 290 + 20 +
  // 290 + 60 = 720.
  engine::Button* restart = MenuWidgets::Button(*swipeArea, "RestartButton", {60, 990, 290, 104},
                                                "", GamePalette::kIdle, 40);
  engine::Button* undo = MenuWidgets::Button(*swipeArea, "UndoButton", {370, 990, 290, 104}, "",
                                             GamePalette::kBonus, 40, "Backspace");
  if (GameObject* text = restart->gameObject().Find("Text")) {
    ui->restartBtnText = text->GetComponent<engine::Text>();
  }
  if (GameObject* text = undo->gameObject().Find("Text")) {
    ui->undoBtnText = text->GetComponent<engine::Text>();
  }
  engine::Ref<Training2048MinigameUI> screen(ui);
  // Restart and undo go to the screen's UI component and not straight to the board, so whatever it
  // does before acting, such as the undo offer, is not bypassed. The sound plays only if that
  // component still exists.
  restart->onClick.ConnectPersistent([screen] {
    if (Training2048MinigameUI* s = screen.get()) {
      SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
      s->OnRestartButtonClick();
    }
  });
  undo->onClick.ConnectPersistent([screen] {
    if (Training2048MinigameUI* s = screen.get()) {
      SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
      s->OnUndoButtonClick();
    }
  });

  // The popups cover everything, the swipe area included.
  GameObject* win = EndPopup(*canvas, "PopupWin", 360, GamePalette::kTime);
  // Relies on the name EndPopup gives its card. A rename there has to be repeated here and for the
  // lose popup, since the result of Find is used without a check.
  GameObject& winCard = *win->Find("Card");
  Trophy(winCard, {220, 36, 100, 92});
  ui->winText = UiKit::Label(winCard, "WinText", {30, 140, 480, 100}, 76, GamePalette::kInk, kBold);
  ui->winLogText =
      UiKit::Label(winCard, "WinLogText", {30, 250, 480, 60}, 34, GamePalette::kInkSoft, kBold);
  // Only the win popup gets this component; nothing attached here lets a press dismiss the lose
  // popup.
  win->AddComponent<WinPopupTap>()->flow = flow;
  flow->PopupWin = win;

  GameObject* lose = EndPopup(*canvas, "PopupLose", 240, GamePalette::kFalse);
  ui->gameOverText = UiKit::Label(*lose->Find("Card"), "GameOverText", {30, 60, 480, 120}, 76,
                                  GamePalette::kFalseDeep, kBold);
  flow->PopupLose = lose;
}

void BuildGameOver(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  GameObject* canvas = MenuWidgets::Screen(e, "GameOver2048");
  GameObject* dialogObject = UiKit::Node(*canvas, "GameOver2048Dialog", {0, 0, 720, 1280});
  auto* dialog = dialogObject->AddComponent<GameOver2048Dialog>();
  engine::UiImage* card =
      MenuWidgets::Card(*dialogObject, "Card", {50, 220, 620, 560}, GamePalette::kCard, 48);
  card->gradientTo = GamePalette::kCardShade;
  card->outlineWidth = 8;
  card->outlineColor = GamePalette::kIdle;
  GameObject& c = card->gameObject();

  // Trophy and record text hang on one node, so the dialog can show or hide the whole mark through
  // its HighScore field.
  GameObject* mark = UiKit::Node(c, "HighScore", {30, 30, 560, 200});
  Trophy(*mark, {220, 0, 120, 110});
  dialog->HighScoreText =
      UiKit::Label(*mark, "Text", {0, 124, 560, 64}, 46, GamePalette::kTimeDeep, kBold);
  dialog->HighScore = mark;
  Caption(c, "Title", {30, 240, 560, 64}, 44, GamePalette::kInkSoft, "Text_desc_score");
  dialog->scoreDesc = UiKit::Label(c, "Score", {30, 310, 560, 200}, 170, GamePalette::kIdle, kBold);

  engine::Button* retry = MenuWidgets::Button(*dialogObject, "RetryButton", {70, 860, 330, 116}, "",
                                              GamePalette::kTrue, 44, "Return");
  if (GameObject* text = retry->gameObject().Find("Text")) {
    text->AddComponent<TermCaption>()->term = "Text_desc_button_retry";
  }
  // The handler is stored in the button's own onClick and needs the button again, as sender and as
  // payload of the event, so it goes through a Ref.
  engine::Ref<engine::Button> self(retry);
  retry->onClick.ConnectPersistent([self] {
    engine::Button* b = self.get();
    if (!b) return;
    // Switched off before the event is posted, so a quick second press cannot post OnRetry twice.
    // Nothing here switches it on again.
    b->SetInteractable(false);
    SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
    EventDispatcherExtension::PostEvent(b, EventID::OnRetry, b);
  });
  dialog->retryBigButton = &retry->gameObject();
  // The result picture names a match score, which a 2048 game has not: share the game's picture.
  dialog->shareButton =
      &ShareButton::Create(*dialogObject, {420, 860, 230, 116}, ShareButton::Mode::Screenshot, "S")
           ->gameObject();
  // Placed on the canvas and not in the dialog, so it does not depend on the dialog's object being
  // active.
  HomeButton(*canvas);
}

// Builds nothing itself; the builders run when something asks for their name. It has to be called
// before a 2048 scene, preview or offer is opened, and the tile's registered name must equal
// Grid_2048Minigame::squarePrefab, or CreateSquare finds no template and the board stays without
// tiles.
void Register(engine::Engine& e) {
  e.Templates().Register(Square_2048Minigame::kTemplateName, BuildSquare);
  e.Templates().Register("Grid_2048Minigame", BuildPreviewGrid);
  engine::Popups::Of(e).Register(AdDemand2048::kPopupName, BuildAdDemand);
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTrainingMinigame2048),
                      BuildGame);
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneGameOverMinigame2048),
                      BuildGameOver);
}

}  // namespace Minigame2048Scenes
