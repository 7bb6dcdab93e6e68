/*
 * Builds the object tree of the "Connection" popup in code and hooks refused challenges up to it.
 * BuildConnection lays a backdrop, a card and the card's children, then adds ConnectPlayerPopup to
 * the root and hands it the parts it changes while a search runs. The cancel button is wired here,
 * because its click has to tell the room state first and the popup second. The refusal view keeps
 * no state: it looks the popup up at the moment a refusal comes in.
 */
#include "online/ConnectPlayerPopupTemplate.h"

#include <memory>

#include "cloud/ChallengeRefusalView.h"
#include "core/GameMessages.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/popup/Popups.h"
#include "engine/popup/ProgressIndicator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "online/ConnectPlayerPopup.h"
#include "online/OnlineSelectUI.h"
#include "online/RoomStateHost.h"
#include "uikit/GamePalette.h"
#include "uikit/SkeletonGraphic.h"
#include "uikit/TermCaption.h"
#include "uikit/UiKit.h"

namespace {

// A refusal plays on the "Connection" popup; the lobby tells a refusal of its own challenge from
// a late one and shows it itself.
class ConnectionRefusalView : public IChallengeRefusalView {
 public:
  void ShowRefusal(bool privately) override {
    // Only a refusal that isn't private, arriving while an OnlineSelectUI instance exists, is left
    // to the lobby. A private refusal plays here even with the lobby present, and with no popup
    // open it has no effect.
    if (!privately && OnlineSelectUI::Instance()) return;
    if (ConnectPlayerPopup* popup = ConnectPlayerPopup::Find()) popup->PlayFailInvite();
  }
};

constexpr float kCardWidth = 600;
constexpr float kCardHeight = 720;

// Matches the builder form that Popups::Register takes: it creates the tree under the given parent
// and returns its root. The root carries both engine::Popup and the ConnectPlayerPopup behaviour.
engine::GameObject* BuildConnection(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(ConnectPlayerPopup::kPopupName, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  root->AddComponent<engine::Popup>();
  // The dim takes every tap beside the card: nothing behind the search can be used.
  root->AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);

  engine::GameObject* card = e.CreateObject("Card", root);
  card->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, kCardWidth, kCardHeight);
  auto* face = card->AddComponent<engine::UiImage>();
  face->shape = engine::ImageShape::Rounded;
  face->cornerRadius = 48;
  face->SetColor(GamePalette::kCard);
  face->gradientTo = GamePalette::kCardShade;
  face->outlineWidth = 8;
  face->outlineColor = GamePalette::kIdle;

  // The mascot on a soft violet disc.
  engine::GameObject* halo = UiKit::Node(*card, "Halo", {150, 50, 300, 300});
  auto* disc = halo->AddComponent<engine::UiImage>();
  disc->shape = engine::ImageShape::Circle;
  disc->SetColor({232, 233, 255, 255});
  // The decorations and texts on the card give up raycasts, so a tap on them isn't caught by a
  // part that has no handler.
  disc->raycastTarget = false;
  engine::GameObject* brainObject = UiKit::Node(*card, "Brain", {160, 70, 280, 260});
  auto* brain = brainObject->AddComponent<SkeletonGraphic>();
  brain->raycastTarget = false;

  engine::GameObject* loadingObject = UiKit::Node(*card, "Loading", {260, 372, 80, 80});
  auto* loading = loadingObject->AddComponent<engine::ProgressIndicator>();
  loading->spinning = true;
  loading->SetColor(GamePalette::kIdle);
  loading->trackColor = {92, 108, 255, 40};
  loading->raycastTarget = false;

  // Children are placed in card units, with equal side margins: 40 + 520 + 40 makes the card width
  // of 600, so a change of kCardWidth keeps this row centred but not the mascot or the spinner.
  engine::GameObject* statusObject = UiKit::Node(*card, "Status", {40, 468, kCardWidth - 80, 110});
  auto* status = statusObject->AddComponent<engine::Text>();
  status->fontSize = 38;
  status->maxSize = 38;
  status->minSize = 22;
  status->bestFit = true;
  status->alignment = engine::TextAlign::MiddleCenter;
  status->SetColor(GamePalette::kInk);
  status->raycastTarget = false;

  engine::GameObject* backObject =
      UiKit::Node(*card, "BackButton", {90, 598, kCardWidth - 180, 92});
  backObject->AddComponent<engine::CanvasGroup>();
  auto* backFace = backObject->AddComponent<engine::UiImage>();
  backFace->shape = engine::ImageShape::Rounded;
  // Half of the height of 92, which gives the button fully round ends.
  backFace->cornerRadius = 46;
  backFace->SetColor(GamePalette::kFalse);
  backFace->gradientTo = GamePalette::kFalseDeep;
  auto* back = backObject->AddComponent<engine::Button>();
  back->AddShortcut("Escape");
  engine::GameObject* captionObject =
      UiKit::Node(*backObject, "Text", {0, 0, kCardWidth - 180, 92});
  captionObject->GetComponent<engine::RectTransform>()->SetStretch({12, 6, 12, 6});
  auto* caption = captionObject->AddComponent<engine::Text>();
  caption->fontSize = 40;
  caption->maxSize = 40;
  caption->minSize = 20;
  caption->bestFit = true;
  caption->style = engine::kStyleBold;
  caption->alignment = engine::TextAlign::MiddleCenter;
  caption->SetColor(engine::colors::kWhite);
  caption->raycastTarget = false;
  captionObject->AddComponent<TermCaption>()->term = "Text_desc_button_cancel";

  // Added once the children exist, so that its references can be filled straight away.
  auto* content = root->AddComponent<ConnectPlayerPopup>();
  content->statusTitle = status;
  content->searchingBrain = brain;
  content->loadingAnimation = loadingObject;
  content->backButton = backObject;
  // The handler lives as long as the button does, so it holds a Ref and looks the popup up on each
  // click instead of keeping a raw pointer.
  engine::Ref<ConnectPlayerPopup> target(content);
  back->onClick.ConnectPersistent([target] {
    ConnectPlayerPopup* popup = target.get();
    if (!popup) return;
    // Sent while the popup is still open, ahead of CancelConnect, which may change the screen.
    GameMessages::Send(RoomStateHost::CANCEL_MATCHING_EVENT, &popup->gameObject());
    // A receiver of the message may have destroyed the popup, so the Ref is asked again before the
    // raw pointer is used.
    if (!target.get()) return;
    popup->CancelConnect();
    popup->Hide();
  });
  return root;
}

}  // namespace

void RegisterConnectPlayerPopup(engine::Engine& engine) {
  engine::Popups::Of(engine).Register(ConnectPlayerPopup::kPopupName, BuildConnection);
  engine.SetService<IChallengeRefusalView>(std::make_shared<ConnectionRefusalView>());
}
