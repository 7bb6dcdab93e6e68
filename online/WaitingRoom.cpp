#include "online/WaitingRoom.h"

#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "online/NetworkController.h"
#include "online/PrivateRoomConnection.h"
#include "online/RoomStateHost.h"
#include "services/AdController.h"
#include "services/Analytics.h"
#include "services/AnalyticsEvents.h"
#include "uikit/MenuWidgets.h"

using EventEnums::EventID;

namespace {

thread_local engine::Ref<WaitingView> g_view;
thread_local engine::Ref<WaitingRoom> g_room;

// A caption in the current language's rich-text font, keeping the label's own style and size.
void SetCaption(engine::Text* label, const char* term) {
  if (!label) return;
  TextExtension::SetRichText(label, GameText::Translate(term, true), nullptr, label->style,
                             label->fontSize, true);
}

// Names and digits read the same in every language: the English font.
void SetEnglish(engine::Text* label, const std::string& text) {
  if (label) TextExtension::SetRichTextEnglish(label, text, label->style);
}

}  // namespace

// ---- The shared part --------------------------------------------------------------------------

void WaitingScreen::Start() {
  // The host's own first run starts a normal state; this screen keeps the kind it enabled with.
  RoomStateHost* h = host.get();
  if (h && (!h->joinState() || h->joinState()->Type() != currentRoomType))
    ChangeState(currentRoomType);
}

void WaitingScreen::OnEnable() {
  // The host (same object, enabled first) has made its fresh start.
  SetToDefault();
  ChangeState(currentRoomType);
  engine::Ref<WaitingScreen> self(this);
  auto bind = [self](void (WaitingScreen::*handler)(const GameMessage&)) {
    return [self, handler](const GameMessage& message) {
      if (WaitingScreen* screen = self.get()) (screen->*handler)(message);
    };
  };
  // The host hands a long random search to the bot; this screen follows the kind it chose.
  listeners_[0] =
      GameMessages::AddListener(RoomState::WAIT_TOO_LONG_EVENT, this, [self](const GameMessage&) {
        WaitingScreen* screen = self.get();
        RoomStateHost* h = screen ? screen->host.get() : nullptr;
        if (h && h->joinState()) screen->currentRoomType = h->joinState()->Type();
      });
  listeners_[1] = GameMessages::AddListener(RoomState::PLAYER_JOINED_EVENT, this,
                                            bind(&WaitingScreen::HandlePlayerJoined));
  listeners_[2] = GameMessages::AddListener(RoomState::PLAYER_LEFT_EVENT, this,
                                            bind(&WaitingScreen::HandlePlayerLeft));
  EventDispatcherExtension::RegisterListener<&WaitingScreen::HandleInviteRoom>(
      this, EventID::OnInviteRoom);
  EventDispatcherExtension::RegisterListener<&WaitingScreen::HandleAcceptInvitation>(
      this, EventID::OnAcceptInvitation);
  listening_ = true;
  RefreshText();
  PlayerData::_TempIsReplay = false;
  PlayerData::_TempIsOpponentHangIn = false;
  NetworkController::Instance().isCheckInternet = true;
  DestroyPrivateConnection();
}

void WaitingScreen::OnDisable() {
  if (listening_) {
    for (int& listener : listeners_) {
      GameMessages::RemoveListener(listener);
      listener = 0;
    }
    EventDispatcherExtension::RemoveListener<&WaitingScreen::HandleInviteRoom>(
        this, EventID::OnInviteRoom);
    EventDispatcherExtension::RemoveListener<&WaitingScreen::HandleAcceptInvitation>(
        this, EventID::OnAcceptInvitation);
    listening_ = false;
  }
  if (NetworkController* network = NetworkController::Held()) network->isCheckInternet = false;
}

void WaitingScreen::DestroyPrivateConnection() {
  if (PrivateRoomConnection* connection = PrivateRoomConnection::Find()) {
    engine::Log::Debug("Destroy Private Connection object");
    engine().Destroy(&connection->gameObject());
  }
}

void WaitingScreen::SetToDefault() {
  if (RoomStateHost* h = host.get()) h->SetToDefault();
}

void WaitingScreen::ChangeState(RoomType roomType) {
  if (roomType != RoomType::Private && roomType != RoomType::Normal && roomType != RoomType::Bot)
    return;
  if (RoomStateHost* h = host.get()) h->ChangeState(roomType);
  ChangeRoomType(roomType);
  // The bot plays the match screen of the online question type in use, as after a random
  // search that took too long; a screen recorded for an older search is not played.
  if (roomType == RoomType::Bot)
    PlayerData::NextScene = SceneExtension::GetSceneID(
        ModeEnums::Type::Online, ModeController::Instance().CurrentQuestionType());
}

void WaitingScreen::RefreshText() {
  engine::Log::Debug("Refresh Text");
}

void WaitingScreen::StartNormal() {
  ChangeState(RoomType::Normal);
  if (RoomState* state = joinState()) state->Connect();
}

RoomState* WaitingScreen::joinState() const {
  const RoomStateHost* h = host.get();
  return h ? const_cast<RoomStateHost*>(h)->joinState() : nullptr;
}

const std::string& WaitingScreen::debugRoomState() const {
  static const std::string kNone;
  const RoomStateHost* h = host.get();
  return h ? h->debugRoomState : kNone;
}

const std::string& WaitingScreen::debugCallback() const {
  static const std::string kNone;
  const RoomStateHost* h = host.get();
  return h ? h->debugCallback : kNone;
}

void WaitingScreen::HandleInviteRoom(const std::any& payload) {
  const std::string* invited = std::any_cast<std::string>(&payload);
  if (!invited || invited->empty()) return;
  // Nobody waits for a challenge to this very player.
  if (*invited == std::to_string(PlayerData::UniqueId())) {
    engine::Log::Warning("[WaitingRoom] No private room for a challenge to oneself");
    return;
  }
  // The private state posts the invitation again once its room exists: the same challenge.
  const auto* challenge = dynamic_cast<const PrivateRoomState*>(joinState());
  if (challenge && challenge->IsChallengePending() && *invited == PlayerData::_TempIdWhoInvited)
    return;
  // Whatever was under way (a first challenge's room and its wait, a search) is left first:
  // the new challenge gets a connection, a room, an invitation and a wait of its own.
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  if (client.State() != hosted::realtime::ClientState::Disconnected) {
    engine::Log::Debug("[WaitingRoom] A new challenge: leaving the one under way");
    client.Disconnect();
  }
  ChangeState(RoomType::Private);
  PlayerData::_TempIsReplay = false;
  PlayerData::_TempIsOpponentHangIn = false;
  ModeControllerExtension::SetBotActive(this, false);
  // The room admits, and the acceptance wait expects, the player the invitation went to.
  PlayerData::_TempIdWhoInvited = *invited;
  if (RoomState* state = joinState()) state->Connect();
}

void WaitingScreen::HandleAcceptInvitation(const std::any& /*payload*/) {
  // Outside the lobby an accepted invitation is joined by the private-room connection; a state
  // of this screen would answer that connection's callbacks with a search of its own.
  engine::Log::Debug("[WaitingRoom] An accepted invitation joins the inviter's room");
  SetToDefault();
}

void WaitingScreen::HandlePlayerJoined(const GameMessage& /*message*/) {
  engine::Log::Debug("Handle Player Joined " + PlayerData::_TempOpponentName);
}

void WaitingScreen::HandlePlayerLeft(const GameMessage& /*message*/) {
  engine::Log::Debug("Handle Player Left ");
}

// ---- WaitingView ------------------------------------------------------------------------------

WaitingView* WaitingView::Instance() {
  return g_view.get();
}

void WaitingView::Awake() {
  g_view = this;
}

void WaitingView::OnEnable() {
  g_view = this;
  WaitingScreen::OnEnable();
}

void WaitingView::OnDisable() {
  WaitingScreen::OnDisable();
  if (g_view.get() == this) g_view = nullptr;
}

// ---- WaitingRoom ------------------------------------------------------------------------------

WaitingRoom* WaitingRoom::Instance() {
  return g_room.get();
}

void WaitingRoom::Awake() {
  g_room = this;
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
}

void WaitingRoom::Start() {
  WaitingScreen::Start();
  AdController::ShowBannerAds("default", AdController::Position::Top);
  Analytics::SetCurrentScreen(AnalyticsScreens::kOnlinePreparationRoom);
}

void WaitingRoom::OnEnable() {
  g_room = this;
  WaitingScreen::OnEnable();
  if (engine::Text* label = opponentName.get()) label->text.clear();
}

void WaitingRoom::OnDisable() {
  WaitingScreen::OnDisable();
  // The banner goes with the screen that asked for it.
  AdController::HideBannerAds("default");
  if (g_room.get() == this) g_room = nullptr;
}

void WaitingRoom::RefreshText() {
  WaitingScreen::RefreshText();
  SetCaption(myPlayerIdText.get(), "my_player_id");
  MenuWidgets::SetLabel(inviteFriend.get(), GameText::Translate("enter_a_friend_id", true));
  SetCaption(playerARandomText.get(), "play_a_random");
  SetCaption(orText.get(), "or");
  SetCaption(startAGameText.get(), "Text_desc_preparation_starting");
  SetCaption(waitingForOpponentAcceptText.get(), "Text_desc_invitation_valid");
  SetCaption(waitingForOpponentText.get(), "Text_desc_preparation_waiting");
  SetEnglish(id.get(), std::to_string(PlayerData::UniqueId()));
}

void WaitingRoom::HandlePlayerJoined(const GameMessage& message) {
  WaitingScreen::HandlePlayerJoined(message);
  SetEnglish(opponentName.get(), PlayerData::_TempOpponentName);
}

void WaitingRoom::HandlePlayerLeft(const GameMessage& message) {
  WaitingScreen::HandlePlayerLeft(message);
  if (engine::Text* label = opponentName.get()) label->text.clear();
}
