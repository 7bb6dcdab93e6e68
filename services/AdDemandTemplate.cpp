// The layout of the popup "AdDemand": a white card on a dimmed screen with a play badge, the
// question, the countdown bar, the watch button and a close control that refuses the offer.

#include <string>

#include "engine/core/Engine.h"
#include "engine/popup/Popups.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "services/AdDemand.h"
#include "uikit/GamePalette.h"
#include "uikit/TermCaption.h"
#include "uikit/UiKit.h"

namespace {

// Child widths are taken from the card's, which keeps the margins equal: the title at x 40 is 600
// - 80 = 520 wide and leaves 40 on the right. A new width therefore needs no change in the rows,
// but the heights below are fixed numbers.
constexpr float kCardWidth = 600;
constexpr float kCardHeight = 620;

// Creates the popup's objects under parent and fills the references that AdDemand works through:
// the slider, the watch button and its two captions. The returned root carries the AdDemand
// component, which HidePopup relies on when it looks for the popup on its own object.
engine::GameObject* Build(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(AdDemand::kName, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  UiKit::Shape(*root, engine::ImageShape::Rectangle, GamePalette::kBackdrop, 0,
               /*takesHits=*/true);  // takes the taps beside
  auto* offer = root->AddComponent<AdDemand>();

  engine::GameObject* card = e.CreateObject("Card", root);
  card->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, kCardWidth, kCardHeight);
  auto* face =
      UiKit::Shape(*card, engine::ImageShape::Rounded, GamePalette::kCard, 48, /*takesHits=*/true);
  face->gradientTo = GamePalette::kCardShade;
  face->outlineWidth = 8;
  face->outlineColor = GamePalette::kTime;

  // A play sign on an amber disc on the card's top edge.
  engine::GameObject* badge = e.CreateObject("Badge", card);
  badge->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0}, 132, 132);
  auto* disc =
      UiKit::Shape(*badge, engine::ImageShape::Circle, GamePalette::kTime, 0, /*takesHits=*/true);
  disc->outlineWidth = 8;
  disc->outlineColor = GamePalette::kCard;
  engine::Text* play = UiKit::Label(*badge, "Play", {0, 0, 132, 132}, 64, GamePalette::kOnDark,
                                    {.style = engine::kStyleBold});
  play->SetText("\u25B6");

  engine::Text* title = UiKit::Label(*card, "Title", {40, 90, kCardWidth - 80, 130}, 48,
                                     GamePalette::kInk, {.style = engine::kStyleBold});
  // The title box is 520 wide and 130 high, so a long translation may run on to a second line.
  title->wrap = true;
  title->gameObject().AddComponent<TermCaption>()->term = "Text_title_popup_watchad";

  // The countdown bar: an amber fill on a grey track that shrinks as the offer runs out.
  engine::GameObject* track = UiKit::Node(*card, "Slider", {70, 250, kCardWidth - 140, 34});
  // The radius of 17 is half the height of 34, which makes the ends full half circles. The track
  // is there to be looked at, so it is taken out of hit testing, as is the fill.
  UiKit::Shape(*track, engine::ImageShape::Rounded, GamePalette::kLocked, 17, /*takesHits=*/true)
      ->raycastTarget = false;
  engine::GameObject* area = UiKit::Node(*track, "Fill Area", {0, 0, 0, 0});
  // Stretching replaces the zero rectangle given at creation, so the area follows the track's
  // size.
  area->GetComponent<engine::RectTransform>()->SetStretch();
  engine::GameObject* fill = UiKit::Node(*area, "Fill", {0, 0, 0, 0});
  fill->GetComponent<engine::RectTransform>()->SetStretch();
  auto* fillImage =
      UiKit::Shape(*fill, engine::ImageShape::Rounded, GamePalette::kTime, 17, /*takesHits=*/true);
  fillImage->gradientTo = GamePalette::kTimeDeep;
  fillImage->raycastTarget = false;
  auto* bar = track->AddComponent<engine::Slider>();
  // The slider shows its value through this rectangle; without it Countdown would change the value
  // and nothing would move.
  bar->fillRect = fill->GetComponent<engine::RectTransform>();
  // The bar is an output: a player able to drag it would make it disagree with the time really
  // left.
  bar->SetInteractable(false);
  offer->slider = bar;

  // The watch button: the watch caption over the resume caption.
  engine::GameObject* watch = UiKit::Node(*card, "WatchAdButton", {60, 330, kCardWidth - 120, 150});
  auto* watchFace =
      UiKit::Shape(*watch, engine::ImageShape::Rounded, GamePalette::kTrue, 40, /*takesHits=*/true);
  watchFace->gradientTo = GamePalette::kTrueDeep;
  auto* watchButton = watch->AddComponent<engine::Button>();
  // The key does the same as a tap, because both come through the button's click that AdDemand
  // connects in OnEnable.
  watchButton->AddShortcut("Return");
  offer->watchAdButton = watchButton;
  auto* watchBase = watch->AddComponent<WatchAdButton>();
  // The two captions stack without overlap inside the button's 150: the first covers 14 to 84, the
  // second 84 to 136.
  offer->watchAdText = UiKit::Label(*watch, "WatchAdText", {20, 14, kCardWidth - 160, 70}, 46,
                                    GamePalette::kOnDark, {.style = engine::kStyleBold});
  // One label has two owners. AdDemand and WatchAdButton both write the watch term into it, so a
  // change of caption must be made in both.
  watchBase->text = offer->watchAdText;
  offer->continueText = UiKit::Label(*watch, "ContinueText", {20, 84, kCardWidth - 160, 52}, 32,
                                     GamePalette::kOnDark);

  // Refuses the offer: the match ends at once.
  engine::GameObject* skip = UiKit::Node(*card, "SkipButton", {60, 510, kCardWidth - 120, 80});
  auto* skipFace = UiKit::Shape(*skip, engine::ImageShape::Rounded, GamePalette::kLocked, 40,
                                /*takesHits=*/true);
  skipFace->gradientTo = GamePalette::kLockedDeep;
  auto* skipButton = skip->AddComponent<engine::Button>();
  skipButton->AddShortcut("Escape");
  engine::Text* skipText = UiKit::Label(*skip, "Text", {0, 0, kCardWidth - 120, 80}, 36,
                                        GamePalette::kOnDark, {.style = engine::kStyleBold});
  skipText->gameObject().GetComponent<engine::RectTransform>()->SetStretch({12, 6, 12, 6});
  // This caption and the title carry their term in a component, unlike the watch captions, which
  // AdDemand sets from code.
  skipText->gameObject().AddComponent<TermCaption>()->term = "Text_desc_button_quit";
  engine::Ref<AdDemand> self(offer);
  // Connected once while the layout is built, unlike the watch button's click, which AdDemand
  // connects at enable and drops at disable. The Ref is looked up at each click, so a click after
  // the offer is gone does nothing.
  skipButton->onClick.ConnectPersistent([self] {
    if (AdDemand* o = self.get()) o->Skip();
  });
  return root;
}

}  // namespace

// Hands over the name and the build function; no object is made here. It has to run before the
// popup is opened by that name.
void AdDemand::Register(engine::Engine& engine) {
  engine::Popups::Of(engine).Register(kName, Build);
}
