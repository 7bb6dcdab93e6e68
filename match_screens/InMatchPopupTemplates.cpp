/*
 * Builds four in-match popups and registers their builders with the popup system by name. Each
 * builder makes a root with a dimmed screen, puts a card on it, adds the popup's own component to
 * the root and stores the labels in that component's fields for it to use. Presses and popup
 * events come back through handlers connected here, which call the component, hide the popup or
 * lead home. One accent colour per popup serves both the card's border and the badge.
 */
#include "match_screens/InMatchPopupTemplates.h"

#include <string>

#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/popup/Popups.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "match_screens/InMatchPopups.h"
#include "profile/StartMenuEntries.h"
#include "uikit/GamePalette.h"
#include "uikit/TermCaption.h"
#include "uikit/UiKit.h"

namespace {

// Rows inside a card take their width from this: 600 - 120 = 480 for a button at x 60 leaves 60
// free on both sides.
constexpr float kCardWidth = 600;

// A dimmed screen with a white card in the middle; returns the card.
engine::GameObject* Card(engine::GameObject* root, float height, engine::Color accent) {
  root->AddComponent<engine::RectTransform>()->SetStretch();
  auto* dim = root->AddComponent<engine::UiImage>();
  dim->SetColor(GamePalette::kBackdrop);  // takes the taps beside the card
  engine::GameObject* card = UiKit::Node(*root, "Card");
  UiKit::Rect(*card).SetAnchored({0.5f, 0.5f}, kCardWidth, height);
  auto* face = card->AddComponent<engine::UiImage>();
  face->shape = engine::ImageShape::Rounded;
  face->cornerRadius = 48;
  face->SetColor(GamePalette::kCard);
  face->gradientTo = GamePalette::kCardShade;
  face->outlineWidth = 8;
  face->outlineColor = accent;
  return card;
}

// A round badge on the card's top edge.
engine::GameObject* Badge(engine::GameObject* card, engine::Color color) {
  engine::GameObject* badge = UiKit::Node(*card, "Badge");
  UiKit::Rect(*badge).SetAnchored({0.5f, 0}, 132, 132);
  auto* disc = badge->AddComponent<engine::UiImage>();
  disc->shape = engine::ImageShape::Circle;
  disc->SetColor(color);
  // The ring has the card's colour, which sets the disc apart from the card's border, as both
  // share one accent.
  disc->outlineWidth = 8;
  disc->outlineColor = GamePalette::kCard;
  return badge;
}

// A pill-shaped button: the corner radius is half the height, 52 for a height of 104. The caption
// is not written here but named by a term on a TermCaption. Pass caption to get a reference to the
// label when the popup has to reach it later; leave it null otherwise.
engine::Button* CardButton(engine::GameObject* card, const std::string& name, engine::RectF r,
                           engine::Color face, const std::string& term,
                           engine::Ref<engine::Graphic>* caption = nullptr) {
  engine::GameObject* object = UiKit::Node(*card, name);
  UiKit::Rect(*object).SetTopLeft(r.x, r.y, r.w, r.h);
  auto* image = object->AddComponent<engine::UiImage>();
  image->shape = engine::ImageShape::Rounded;
  image->cornerRadius = r.h / 2;
  image->SetColor(face);
  // Blends 18% of the way to black: a channel of 200 becomes 164.
  image->gradientTo = engine::Lerp(face, engine::colors::kBlack, 0.18f);
  auto* button = object->AddComponent<engine::Button>();
  engine::Text* label = UiKit::Label(*object, "Text", {0, 0, r.w, r.h}, 44, engine::colors::kWhite,
                                     {.style = engine::kStyleBold});
  UiKit::Rect(*(&label->gameObject())).SetStretch({12, 6, 12, 6});
  label->gameObject().AddComponent<TermCaption>()->term = term;
  if (caption) *caption = label;
  return button;
}

engine::GameObject* BuildPause(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(PausePopup::kName, parent);
  engine::GameObject* card = Card(root, 600, GamePalette::kIdle);
  auto* pause = root->AddComponent<PausePopup>();
  // The pause sign: two bars on a violet disc.
  engine::GameObject* badge = Badge(card, GamePalette::kIdle);
  for (const float dx : {-20.0f, 20.0f}) {
    engine::GameObject* bar = UiKit::Node(*badge, "Bar");
    // The bars' positions are 40 apart and each bar is 22 wide, which leaves a gap of 18 between
    // them.
    UiKit::Rect(*bar).SetAnchored({0.5f, 0.5f}, 22, 58, dx);
    auto* image = bar->AddComponent<engine::UiImage>();
    image->shape = engine::ImageShape::Rounded;
    image->cornerRadius = 8;
  }
  pause->title = UiKit::Label(*card, "Title", {40, 90, kCardWidth - 80, 90}, 64, GamePalette::kInk,
                              {.style = engine::kStyleBold});
  pause->desc =
      UiKit::Label(*card, "Desc", {50, 190, kCardWidth - 100, 130}, 36, GamePalette::kInkSoft);
  // A Ref rather than the raw pointer, since a handler could run after the component is gone;
  // get() then gives null and the press does nothing.
  engine::Ref<PausePopup> self(pause);
  engine::Button* resume = CardButton(card, "ResumeButton", {60, 350, kCardWidth - 120, 104},
                                      GamePalette::kTrue, "Text_desc_button_continue");
  // Both keys resume; the quit button has no shortcut, so leaving the match takes a press of the
  // button itself.
  resume->AddShortcut("Escape");
  resume->AddShortcut("Return");
  resume->onClick.ConnectPersistent([self] {
    if (PausePopup* p = self.get()) p->CancelPause();
  });
  engine::Button* home = CardButton(card, "HomeButton", {60, 470, kCardWidth - 120, 96},
                                    GamePalette::kFalse, "Text_desc_button_quit");
  home->onClick.ConnectPersistent([self] {
    if (PausePopup* p = self.get()) p->BackToMainMenu();
  });
  // The sound, music and vibration switches under the card.
  ProfileEntries::AddSoundButtons(*root, 980);
  return root;
}

// Gets no button and no shortcut, so nothing built here lets the player close it. The countdown
// label is handed to the component along with the title and description.
engine::GameObject* BuildOpponentDisconnected(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(OpponentDisconnectedPopup::kName, parent);
  engine::GameObject* card = Card(root, 560, GamePalette::kTime);
  auto* popup = root->AddComponent<OpponentDisconnectedPopup>();
  Badge(card, GamePalette::kTime);
  popup->title = UiKit::Label(*card, "Title", {40, 90, kCardWidth - 80, 100}, 52, GamePalette::kInk,
                              {.style = engine::kStyleBold});
  popup->desc =
      UiKit::Label(*card, "Desc", {50, 200, kCardWidth - 100, 120}, 36, GamePalette::kInkSoft);
  popup->countdownText = UiKit::Label(*card, "Countdown", {40, 350, kCardWidth - 80, 150}, 110,
                                      GamePalette::kTimeDeep, {.style = engine::kStyleBold});
  return root;
}

engine::GameObject* BuildOpponentGone(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(OpponentDisconnectedForeverPopup::kName, parent);
  engine::GameObject* card = Card(root, 540, GamePalette::kFalse);
  auto* popup = root->AddComponent<OpponentDisconnectedForeverPopup>();
  Badge(card, GamePalette::kFalse);
  popup->title = UiKit::Label(*card, "Title", {40, 90, kCardWidth - 80, 100}, 52, GamePalette::kInk,
                              {.style = engine::kStyleBold});
  popup->description = UiKit::Label(*card, "Description", {50, 200, kCardWidth - 100, 140}, 36,
                                    GamePalette::kInkSoft);
  popup->confirmButton =
      CardButton(card, "ConfirmButton", {60, 390, kCardWidth - 120, 104}, GamePalette::kTrue,
                 "Text_desc_button_confirm", &popup->confirmLabel);
  popup->confirmButton->AddShortcut("Return");
  popup->confirmButton->AddShortcut("Escape");
  // Confirming closes the popup: it outlives the match screen, and the result screen under it
  // has nothing left to confirm.
  engine::Ref<OpponentDisconnectedForeverPopup> self(popup);
  // Connected to the popup's own OnConfirm event rather than to the button's onClick, so the popup
  // closes on whatever raises that event. The Popup component is not added in this function, so it
  // is looked up when the handler runs and skipped when absent.
  popup->OnConfirm.ConnectPersistent([self] {
    OpponentDisconnectedForeverPopup* p = self.get();
    if (auto* view = p ? p->GetComponent<engine::Popup>() : nullptr) view->Hide();
  });
  return root;
}

engine::GameObject* BuildNetworkError(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(NetworkErrorPopup::kName, parent);
  engine::GameObject* card = Card(root, 560, GamePalette::kFalse);
  auto* popup = root->AddComponent<NetworkErrorPopup>();
  Badge(card, GamePalette::kFalse);
  popup->title = UiKit::Label(*card, "Title", {40, 90, kCardWidth - 80, 100}, 52, GamePalette::kInk,
                              {.style = engine::kStyleBold});
  popup->description = UiKit::Label(*card, "Description", {50, 200, kCardWidth - 100, 160}, 36,
                                    GamePalette::kInkSoft);
  popup->quitButton = CardButton(card, "QuitButton", {60, 410, kCardWidth - 120, 104},
                                 GamePalette::kFalse, "Text_desc_button_quit", &popup->quitLabel);
  // Quitting is the only way out this popup offers, so both keys press the same button.
  popup->quitButton->AddShortcut("Return");
  popup->quitButton->AddShortcut("Escape");
  // Quitting closes the popup and goes back to the start menu.
  engine::Ref<NetworkErrorPopup> self(popup);
  popup->OnQuit.ConnectPersistent([self] {
    NetworkErrorPopup* p = self.get();
    if (!p) return;
    // The popup is hidden before the change of screen. A missing Popup component skips just the
    // hiding; the way home is still taken.
    if (auto* view = p->GetComponent<engine::Popup>()) view->Hide(true);
    UIControllerExtension::BackToHome(p);
  });
  return root;
}

}  // namespace

namespace InMatchPopupTemplates {

// Passes over the builder functions and runs none of them itself. The name and the builder in a
// call must belong together, as the builder gives its root object that same name.
void Register(engine::Engine& engine) {
  engine::Popups& popups = engine::Popups::Of(engine);
  popups.Register(PausePopup::kName, BuildPause);
  popups.Register(OpponentDisconnectedPopup::kName, BuildOpponentDisconnected);
  popups.Register(OpponentDisconnectedForeverPopup::kName, BuildOpponentGone);
  popups.Register(NetworkErrorPopup::kName, BuildNetworkError);
}

}  // namespace InMatchPopupTemplates
