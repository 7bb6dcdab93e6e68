/*
 * Builds the two result screens in code, on a layout 720 wide and 1280 high. Each builder creates
 * a canvas, adds the dialog component to a panel and hands it references to the labels and
 * pictures it will fill in later. The result lists are set up separately: each gets a row builder
 * and its colours, and the dialogs hold no reference to them. Retry and replay reach the dialogs
 * through the event bus, so a button and its dialog share only an event ID.
 */
#include "match_screens/GameOverScenes.h"

#include <string>

#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "match_screens/GameOverDialogTraining.h"
#include "match_screens/GameOverTwoPlayerDialog.h"
#include "match_screens/ResultView.h"
#include "match_screens/ShareButton.h"
#include "match_screens/TrophyGraphic.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/MirroredRow.h"
#include "uikit/SkeletonGraphic.h"
#include "uikit/UiKit.h"

namespace {

using engine::GameObject;
using engine::RectF;
using EventEnums::EventID;

constexpr float kRowHeight = 78;

// The label shrinks to fit its box, from the given size down to 40% of it: a title of size 50 can
// go down to 20. Longer translations therefore need no layout of their own.
engine::Text* Bold(GameObject& parent, const std::string& name, RectF r, float size,
                   engine::Color color, const std::string& text = {}) {
  engine::Text* label = UiKit::Label(parent, name, r, size, color, UiKit::kMenuText, text);
  label->style = engine::kStyleBold;
  label->bestFit = true;
  label->maxSize = size;
  label->minSize = size * 0.4f;
  return label;
}

// One row of the compact list: the question's number first (on the left in a left-to-right
// language), then the operation and its answer on a pill coloured by whether the side answered
// it right.
GameObject* MiniRow(GameObject& content, float width) {
  GameObject* row = engine::ui::CreatePanel(content, "Item", {0, 0, width, kRowHeight});
  GameObject* main = engine::ui::CreatePanel(*row, "Main", {0, 0, width, kRowHeight});
  GameObject* title = engine::ui::CreatePanel(*main, "Title", {0, 6, 70, kRowHeight - 12});
  MenuWidgets::Card(*title, "Disc", {8, 4, 58, 58}, {255, 255, 255, 40}, 29);
  Bold(*title, "QuestionIndex", {8, 4, 58, 58}, 30, GamePalette::kOnDark);
  // The pill starts at x = 80 and is 84 narrower than the row, which leaves a margin of 4 at the
  // far end. A row 540 wide gets a pill of 456.
  const float pill = width - 84;
  const float height = kRowHeight - 12;
  GameObject* operation = engine::ui::CreatePanel(*main, "Operation", {80, 6, pill, height});
  engine::UiImage* background = MenuWidgets::Card(*operation, "Background", {0, 0, pill, height},
                                                  GamePalette::kTrue, height / 2);
  GameObject* content2 =
      engine::ui::CreatePanel(background->gameObject(), "Content", {16, 0, pill - 32, height});
  // "12 + 30 = 42": the numbers take the room, the symbols what they need.
  const float inner = pill - 32;
  // Shares of the inner width, adding up to 1 so that the four labels fill the pill exactly. With
  // a row of 540 the inner width is 424, and the labels take about 114, 51, 114 and 144. Raising
  // one share means lowering another, or the result runs past the pill.
  const float parts[] = {0.27f, 0.12f, 0.27f, 0.34f};
  const char* names[] = {"Number1", "Operation", "Number2", "Result"};
  float x = 0;
  for (int i = 0; i < 4; ++i) {
    const float w = inner * parts[i];
    // Arithmetic reads left to right in every language.
    Bold(*content2, names[i], {x, 0, w, height}, 36, GamePalette::kOnDark)->rightToLeft = false;
    x += w;
  }
  // In a right-to-left language the number leads from the right; the arithmetic keeps its order.
  auto* mirrored = main->AddComponent<MirroredRow>();
  mirrored->Set({title, operation}, width);
  return row;
}

// Builds a vertical list clipped to the given rectangle, with the scrolling, the row layout and
// the result data as components of one object. Rows follow each other every 84 units, the row
// height of 78 plus the spacing of 6. The side chosen by isPlayer2 sets both the object's name and
// whose answers the view is told to show.
MiniResultView* MiniList(GameObject& parent, RectF r, bool isPlayer2) {
  GameObject* view = engine::ui::CreatePanel(parent, isPlayer2 ? "ResultsPlayer2" : "Results", r);
  view->AddComponent<engine::RectMask>();
  // Drags and the wheel land anywhere on the list, between rows and below the last one too.
  engine::ui::CreateImage(*view, "Hit", {0, 0, r.w, r.h}, engine::colors::kClear);
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  scroll->vertical = true;
  GameObject* content = engine::ui::CreatePanel(*view, "Content", {0, 0, r.w, r.h});
  scroll->content = content->GetComponent<engine::RectTransform>();
  auto* list = view->AddComponent<engine::VirtualList>();
  list->itemSize = kRowHeight;
  list->spacing = 6;
  auto* results = view->AddComponent<MiniResultView>();
  results->list = list;
  results->params.isPlayer2 = isPlayer2;
  results->params.correctColor = GamePalette::kTrue;
  results->params.wrongColor = GamePalette::kFalse;
  const float width = r.w;
  // The width is captured by value because the row builder is kept in the parameters and outlives
  // this call.
  results->params.itemPrefab = [width](GameObject& c) { return MiniRow(c, width); };
  return results;
}

// A button that posts one bus event when clicked.
void EventButton(GameObject& parent, const std::string& name, RectF r, const std::string& label,
                 engine::Color face, EventID id, const char* shortcut) {
  engine::Button* button = MenuWidgets::Button(parent, name, r, label, face, 44, shortcut);
  // The click handler lives in the button's own signal, so it refers back through a Ref and does
  // nothing if the button no longer exists.
  engine::Ref<engine::Button> self(button);
  button->onClick.ConnectPersistent([self, id] {
    engine::Button* b = self.get();
    if (!b) return;
    // Disabled before the event goes out, so one press posts it once even if the scene change
    // takes a while. Nothing here enables the button again; the screen is expected to be left.
    b->SetInteractable(false);
    SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
    // The button is both the sender and the payload of the event.
    EventDispatcherExtension::PostEvent(b, id, b);
  });
}

// No click handler is connected here; the HomeButton component is attached to the finished button
// instead.
void AddHomeButton(GameObject& canvas, RectF r) {
  MenuWidgets::Button(canvas, "HomeButton", r, "<", GamePalette::kFalse, 40, "Escape")
      ->gameObject()
      .AddComponent<HomeButton>();
}

}  // namespace

namespace GameOverScenes {

void BuildTraining(engine::Engine& e) {
  GameObject* canvas = MenuWidgets::Screen(e, "GameOverTraining");
  GameObject* dialogObject =
      engine::ui::CreatePanel(*canvas, "GameOverDialogTraining", {0, 0, 720, 1280});
  engine::UiImage* card =
      MenuWidgets::Card(*dialogObject, "Card", {50, 150, 620, 420}, GamePalette::kCard, 48);
  card->gradientTo = GamePalette::kCardShade;
  auto* dialog = dialogObject->AddComponent<GameOverDialogTraining>();
  // The dialog reaches its trophy and labels through these references, not by object name, so a
  // part that is replaced here must be assigned again.
  dialog->cupImage = TrophyGraphic::Build(card->gameObject(), {250, 24, 120, 110});
  dialog->gameOverTitle =
      Bold(card->gameObject(), "Title", {30, 140, 560, 64}, 50, GamePalette::kInk);
  dialog->scoreDesc =
      Bold(card->gameObject(), "Score", {30, 200, 560, 140}, 130, GamePalette::kIdle);
  dialog->averageSpeedDesc = UiKit::Label(card->gameObject(), "AverageSpeed", {30, 344, 560, 54},
                                          34, GamePalette::kInkSoft, UiKit::kMenuText);
  MiniList(*dialogObject, {90, 600, 540, 470}, false);
  EventButton(*dialogObject, "RetryButton", {70, 1110, 330, 116},
              GameText::Translate("Text_desc_button_retry", true), GamePalette::kTrue,
              EventID::OnRetry, "Return");
  dialog->shareButton =
      &ShareButton::Create(*dialogObject, {420, 1110, 230, 116}, ShareButton::Mode::FixedImage, "S")
           ->gameObject();
  AddHomeButton(*canvas, {30, 40, 84, 84});
}

void BuildTwoPlayer(engine::Engine& e) {
  GameObject* canvas = MenuWidgets::Screen(e, "GameOverTwoPlayer");
  GameObject* dialogObject =
      engine::ui::CreatePanel(*canvas, "GameOverTwoPlayerDialog", {0, 0, 720, 1280});
  auto* dialog = dialogObject->AddComponent<GameOverTwoPlayerDialog>();
  // Both players face the same monitor: both halves stand upright and are laid out alike, their
  // contents clear of the replay row on the middle line and of the screen's edges.
  for (const bool upper : {false, true}) {
    // Player 2 takes the top half, from y = 0, and player 1 the bottom half, from y = 640. The
    // replay button spans 592 to 688, centred on the middle line. The upper contents end at 570,
    // with the list's frame, and the lower ones begin at 700, with the banner, so about 12 units
    // or more stay free on either side. Moving a part inside a half shifts it on both sides and
    // has to respect both limits.
    GameObject* half = engine::ui::CreatePanel(*dialogObject, upper ? "Player2" : "Player1",
                                               {0, upper ? 0.0f : 640.0f, 720, 640});
    engine::UiImage* banner =
        MenuWidgets::Card(*half, "Banner", {110, 60, 500, 90}, GamePalette::kLocked, 45);
    engine::Text* title =
        Bold(banner->gameObject(), "Title", {20, 6, 460, 78}, 52, GamePalette::kInk);
    engine::Text* score = Bold(*half, "Score", {30, 176, 250, 140}, 120, GamePalette::kOnDark);
    engine::GameObject* brainObject = engine::ui::CreatePanel(*half, "Brain", {50, 330, 210, 190});
    auto* brain = brainObject->AddComponent<SkeletonGraphic>();
    brain->raycastTarget = false;
    // The list in a frame of its own, which its rows scroll inside.
    MenuWidgets::Card(*half, "ResultsFrame", {290, 170, 400, 400}, {0, 0, 0, 60}, 30);
    // Inset by 10 on every side of the frame above, so rows are clipped before they touch its
    // border.
    MiniList(*half, {300, 180, 380, 380}, upper);
    if (upper) {
      dialog->player2Title = title;
      dialog->scorePlayer2Desc = score;
      dialog->bannerPlayer2 = banner;
      dialog->brainPlayer2 = brain;
    } else {
      dialog->player1Title = title;
      dialog->scorePlayer1Desc = score;
      dialog->bannerPlayer1 = banner;
      dialog->brainPlayer1 = brain;
    }
  }
  EventButton(*dialogObject, "ReplayButton", {210, 592, 300, 96},
              GameText::Translate("Text_desc_button_replay", true), GamePalette::kTrue,
              EventID::OnAcceptReplay, "Return");
  AddHomeButton(*canvas, {24, 598, 84, 84});
}

// Each scene name is paired with its builder, passed as a function, so the screens are not built
// by this call itself.
void Register(engine::Engine& e) {
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneGameOverTraining),
                      BuildTraining);
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneGameOverTwoPlayer),
                      BuildTwoPlayer);
}

}  // namespace GameOverScenes
