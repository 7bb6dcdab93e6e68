#include "online/WaitingScreens.h"

#include "core/EventDispatcher.h"
#include "core/GameMessages.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "online/NetworkDialog.h"
#include "online/RoomStateHost.h"
#include "online/WaitingComponents.h"
#include "online/WaitingRoom.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

using EventEnums::EventID;

namespace {

constexpr const char* kDisconnectTemplate = "NetworkDisconnectButton";

// Shows the wait for the friend's acceptance while a challenge from this screen is out: from
// the invitation the waiting room accepted (a private state) until "PlayerLeft".
class InviteAcceptPanel : public engine::Component {
 public:
  engine::Ref<WaitingScreen> screen;
  engine::Ref<engine::GameObject> panel;

  void OnEnable() override {
    EventDispatcherExtension::RegisterListener<&InviteAcceptPanel::HandleInviteRoom>(
        this, EventID::OnInviteRoom);
    leftListener_ = GameMessages::AddListener(
        RoomState::PLAYER_LEFT_EVENT, this,
        [self = engine::Ref<InviteAcceptPanel>(this)](const GameMessage&) {
          if (InviteAcceptPanel* layout = self.get()) layout->SetShown(false);
        });
  }
  void OnDisable() override {
    EventDispatcherExtension::RemoveListener<&InviteAcceptPanel::HandleInviteRoom>(
        this, EventID::OnInviteRoom);
    GameMessages::RemoveListener(leftListener_);
    leftListener_ = 0;
  }
  void HandleInviteRoom(const std::any& /*payload*/) {
    const WaitingScreen* waiting = screen.get();
    const RoomState* state = waiting ? waiting->joinState() : nullptr;
    if (state && state->Type() == RoomType::Private) SetShown(true);
  }
  void SetShown(bool shown) {
    if (engine::GameObject* object = panel.get(); object && object->activeSelf() != shown)
      object->SetActive(shown);
  }

 private:
  int leftListener_ = 0;
};

// Starts a random search once every component of the screen has woken: the bot's match screen
// first, for a search that takes too long, then the connection.
class SearchStarter : public engine::Component {
 public:
  engine::Ref<WaitingScreen> view;
  void Start() override {
    WaitingScreen* screen = view.get();
    RoomStateHost* host = screen ? screen->host.get() : nullptr;
    if (!host) return;
    host->PlayRandom();
    screen->StartNormal();
  }
};

engine::Text* Caption(engine::GameObject& parent, const char* name, engine::RectF rect, float size,
                      engine::Color color = GamePalette::kOnDark) {
  engine::Text* label = UiKit::Label(parent, name, rect, size, color, UiKit::kMenuText);
  label->wrap = true;
  return label;
}

// The cancel of a search: the connection dropped, and back to the online lobby.
engine::Button* CancelSearchButton(engine::GameObject& parent, engine::RectF rect) {
  engine::Button* button = MenuWidgets::Button(parent, "CancelSearchButton", rect, "X",
                                               GamePalette::kFalse, 40, "Escape");
  auto* cancel = button->gameObject().AddComponent<WaitingForComponent>();
  engine::Ref<WaitingForComponent> target(cancel);
  button->onClick.ConnectPersistent([target] {
    WaitingForComponent* action = target.get();
    if (!action) return;
    GameMessages::Send(WaitingForComponent::CANCEL_MATCHING, &action->gameObject());
    action->HandleCancelMatching();
    // The search called off, the player is back where the other ways to play were offered.
    SceneExtension::LoadLevel(action, SceneEnums::SceneID::SceneOnlineSelect,
                              engine::LoadSceneMode::Single);
  });
  return button;
}

}  // namespace

namespace WaitingScreens {

void BuildWaitingRoom(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "WaitingRoom");
  // The host goes first: it has made its fresh start when the screen enables.
  auto* host = canvas->AddComponent<RoomStateHost>();
  auto* room = canvas->AddComponent<WaitingRoom>();
  room->host = host;

  room->startAGameText = Caption(*canvas, "StartAGame", {60, 150, 600, 110}, 44);
  room->startAGameText->style = engine::kStyleBold;

  engine::UiImage* idCard =
      MenuWidgets::Card(*canvas, "MyIdCard", {60, 290, 600, 90}, GamePalette::kCard, 30);
  room->myPlayerIdText = UiKit::Label(
      idCard->gameObject(), "MyPlayerIdText", {24, 0, 300, 90}, 28, GamePalette::kInkSoft,
      {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  room->id = UiKit::Label(idCard->gameObject(), "Id", {300, 0, 276, 90}, 36, GamePalette::kIdle,
                          {.align = engine::TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false});
  room->id->style = engine::kStyleBold;

  engine::Button* random = MenuWidgets::Button(*canvas, "PlayRandomButton", {60, 410, 600, 110}, "",
                                               GamePalette::kTrue, 40);
  if (engine::GameObject* text = random->gameObject().Find("Text"))
    room->playerARandomText = text->GetComponent<engine::Text>();
  engine::Ref<WaitingRoom> self(room);
  engine::Ref<RoomStateHost> hostRef(host);
  random->onClick.ConnectPersistent([self, hostRef] {
    // The bot's match screen is chosen first, for a search that takes too long.
    if (RoomStateHost* h = hostRef.get()) h->PlayRandom();
    if (WaitingRoom* r = self.get()) r->StartNormal();
  });

  room->orText = Caption(*canvas, "Or", {60, 530, 600, 60}, 32, GamePalette::kOnDarkSoft);

  engine::Button* friendButton = MenuWidgets::Button(
      *canvas, "InviteFriendButton", {60, 600, 600, 110}, "", GamePalette::kIdle, 36);
  if (engine::GameObject* text = friendButton->gameObject().Find("Text"))
    room->inviteFriend = text->GetComponent<engine::Text>();
  // Its caption is the waiting room's own.
  friendButton->gameObject().AddComponent<SearchOpponentButton>();

  room->waitingForOpponentText = Caption(*canvas, "WaitingForOpponent", {60, 730, 600, 90}, 34);
  room->opponentName = Caption(*canvas, "OpponentName", {60, 820, 600, 80}, 44);
  room->opponentName->style = engine::kStyleBold;
  CancelSearchButton(*canvas, {310, 1150, 100, 100});

  // The wait for the friend's acceptance, shown while a challenge is out.
  engine::UiImage* acceptCard =
      MenuWidgets::Card(*canvas, "InviteAccept", {60, 910, 600, 200}, GamePalette::kCard, 36);
  engine::GameObject& accept = acceptCard->gameObject();
  room->waitingForOpponentAcceptText =
      Caption(accept, "WaitingForOpponentAccept", {24, 10, 552, 110}, 30, GamePalette::kInk);
  auto* wait = accept.AddComponent<WaitingInviteAccept>();
  wait->text = room->waitingForOpponentAcceptText;
  engine::Button* cancelInvite = MenuWidgets::Button(
      accept, "CancelInviteButton", {200, 126, 200, 64}, "X", GamePalette::kFalse, 32);
  engine::Ref<WaitingInviteAccept> waitRef(wait);
  cancelInvite->onClick.ConnectPersistent([waitRef] {
    WaitingInviteAccept* w = waitRef.get();
    if (!w) return;
    w->HandleCancelMatching();
    w->gameObject().SetActive(false);
  });
  accept.SetActive(false);

  auto* layout = canvas->AddComponent<InviteAcceptPanel>();
  layout->screen = room;
  layout->panel = &accept;
}

void BuildWaitingView(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "WaitingView");
  auto* host = canvas->AddComponent<RoomStateHost>();
  auto* view = canvas->AddComponent<WaitingView>();
  view->host = host;
  UiKit::Label(*canvas, "Waiting", {60, 460, 600, 120}, 72, GamePalette::kOnDark, UiKit::kMenuText,
               "...");
  // The stages of the search, and the way back to the start menu.
  engine::GameObject* panel =
      engine::ui::CreatePanel(*canvas, "NetworkDialog", {60, 620, 600, 560});
  auto* dialog = panel->AddComponent<NetworkDialog>();
  dialog->statusText =
      UiKit::Label(*panel, "Status", {0, 0, 600, 90}, 34, GamePalette::kOnDark, UiKit::kMenuText);
  dialog->statusText->richText = false;
  dialog->disconnectButton = kDisconnectTemplate;
  canvas->AddComponent<SearchStarter>()->view = view;
}

void Register(engine::Engine& e) {
  // The status dialog's way back: the connection dropped and the start menu loaded.
  e.Templates().Register(kDisconnectTemplate, [](engine::Engine& engine, engine::GameObject* p) {
    return MenuWidgets::TemplateRoot(engine, p, [](engine::GameObject& holder) {
      engine::Button* button = MenuWidgets::Button(holder, "DisconnectButton", {0, 0, 300, 100}, "",
                                                   GamePalette::kFalse, 36, "Escape");
      // Made with its place reset: it sits at the middle of its dialog's foot.
      button->GetComponent<engine::RectTransform>()->SetAnchored({0.5f, 1.0f}, 300, 100);
      auto* disconnect = button->gameObject().AddComponent<DisconnectButton>();
      if (engine::GameObject* text = button->gameObject().Find("Text"))
        disconnect->title = text->GetComponent<engine::Text>();
      return &button->gameObject();
    });
  });
  e.Scenes().Register(kWaitingRoomScene, BuildWaitingRoom);
  e.Scenes().Register(kWaitingViewScene, BuildWaitingView);
  RegisterWaitingPopup(e);
}

}  // namespace WaitingScreens
