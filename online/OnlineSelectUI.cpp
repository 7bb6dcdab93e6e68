#include "online/OnlineSelectUI.h"

#include <algorithm>

#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Text.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "online/ConnectPlayerPopup.h"
#include "online/NetworkController.h"
#include "online/PrivateRoomConnection.h"
#include "online/RoomStateHost.h"
#include "services/AdController.h"
#include "services/Analytics.h"
#include "services/AnalyticsEvents.h"
#include "services/TavlinAdvertising.h"

using EventEnums::EventID;

namespace {

thread_local engine::Ref<OnlineSelectUI> g_instance;

// A caption in the current language's font, keeping the label's own style and size.
void SetCaption(engine::Text* label, const char* term) {
  if (!label) return;
  TextExtension::SetRichText(label, GameText::Translate(term, true), nullptr, label->style,
                             label->fontSize, true);
}

}  // namespace

OnlineSelectUI* OnlineSelectUI::Instance() {
  return g_instance.get();
}

RoomType& OnlineSelectUI::currentRoomType() {
  return RoomStateHost::currentRoomType();
}

// ---- Lifecycle --------------------------------------------------------------------------------

void OnlineSelectUI::Awake() {
  g_instance = this;
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
  RoomStateHost* h = host.get();
  if (!h) return;
  // The host's game messages turn into the looks of the popup this lobby opened; a failed
  // named join shows on whichever connection popup the screen holds.
  engine::Ref<OnlineSelectUI> self(this);
  auto held = [self](void (ConnectPlayerPopup::*look)()) {
    return [self, look] {
      OnlineSelectUI* lobby = self.get();
      if (ConnectPlayerPopup* popup = lobby ? lobby->HeldPopup() : nullptr) (popup->*look)();
    };
  };
  h->looks.playSearching = held(&ConnectPlayerPopup::PlaySearching);
  h->looks.playSuccess = held(&ConnectPlayerPopup::PlaySuccess);
  h->looks.playFailInvite = held(&ConnectPlayerPopup::PlayFailInvite);
  h->looks.playFail = [] {
    if (ConnectPlayerPopup* popup = ConnectPlayerPopup::Find()) popup->PlayFail();
  };
}

void OnlineSelectUI::Start() {
  SelectUI::Start();
  SetCaption(playWithFriendTitle.get(), "play_with_friend");
  SetCaption(playARandomTitle.get(), "play_a_random");
  SetCaption(myPlayerIDTitle.get(), "my_player_id");
  SetCaption(enterAFriendIDTitle.get(), "enter_a_friend_id");
  // Digits read the same in every language: the English font, at the label's own size.
  if (engine::Text* id = numberID.get()) {
    TextExtension::SetRichText(id, std::to_string(PlayerData::UniqueId()),
                               &GameConfig::RichEnglishFont(), id->style, id->fontSize, false);
  }
  AdController::ShowBannerAds("default", AdController::Position::Top);
  Analytics::SetCurrentScreen(AnalyticsScreens::kOnlineSelect);
  // The host's own first run starts in Normal with the bot off.
  ModeController::Instance().IsBot = false;
}

void OnlineSelectUI::OnEnable() {
  SelectUI::OnEnable();
  g_instance = this;
  // The search plays what the carousel shows: the entry in focus, the first one until another
  // reports focus (the mode settings may still hold a type this screen does not offer).
  ModeController::Instance().SetCurrentQuestionType(questionType);
  // The host (same screen) has already made its fresh start and holds a state of the last kind,
  // not connected, with its game-message listeners on.
  EventDispatcherExtension::RegisterListener<&OnlineSelectUI::HandleSearchComplete>(
      this, EventID::OnSearchComplete);
  EventDispatcherExtension::RegisterListener<&OnlineSelectUI::HandleAcceptInvitation>(
      this, EventID::OnAcceptInvitation);
  refuseSubscription_ = NetworkControllerChat::OnRefuseChallengeMessage.Connect(
      [self = engine::Ref<OnlineSelectUI>(this)](const std::any& data) {
        if (OnlineSelectUI* lobby = self.get()) lobby->HandleRefuseMessage(data);
      });
  bannerSubscription_ = TavlinAdvertising::BannerAdCompleted().Connect(
      [self = engine::Ref<OnlineSelectUI>(this)](int height) {
        if (OnlineSelectUI* lobby = self.get()) lobby->AdaptBanner(height);
      });
  listening_ = true;
  PlayerData::_TempIsReplay = false;
  PlayerData::_TempIsOpponentHangIn = false;
  NetworkController::Instance().isCheckInternet = true;
  DestroyPrivateConnection();
}

void OnlineSelectUI::OnDisable() {
  SelectUI::OnDisable();
  if (g_instance.get() == this) g_instance = nullptr;
  if (listening_) {
    EventDispatcherExtension::RemoveListener<&OnlineSelectUI::HandleSearchComplete>(
        this, EventID::OnSearchComplete);
    EventDispatcherExtension::RemoveListener<&OnlineSelectUI::HandleAcceptInvitation>(
        this, EventID::OnAcceptInvitation);
    refuseSubscription_.Disconnect();
    bannerSubscription_.Disconnect();
    listening_ = false;
  }
  if (NetworkController* network = NetworkController::Held()) network->isCheckInternet = false;
  engine().Scheduler().Kill(RoomState::COROUTINE_PLAYER_NOT_ACCEPT);
  // The lobby's banner goes with it: the match screens have no room for one at the top.
  AdController::HideBannerAds("default");
}

void OnlineSelectUI::AdaptBanner(int heightPixels) {
  engine::GameObject* group = content.get();
  if (!group) return;
  constexpr float kScreenHeight = 1280;
  const float banner = std::clamp(static_cast<float>(heightPixels), 0.0f, kScreenHeight / 4);
  // The group's pivot is its bottom edge: shrinking it frees the banner's height at the top.
  const float scale = (kScreenHeight - banner) / kScreenHeight;
  group->transform().localScale = {scale, scale, 1};
}

void OnlineSelectUI::DestroyPrivateConnection() {
  // Its object is not kept across screen loads; one made on this screen before it woke is.
  if (PrivateRoomConnection* connection = PrivateRoomConnection::Find()) {
    engine::Log::Debug("Destroy Private Connection object");
    engine().Destroy(&connection->gameObject());
  }
}

// ---- Operations -------------------------------------------------------------------------------

void OnlineSelectUI::SetToDefault() {
  if (RoomStateHost* h = host.get()) h->SetToDefault();
}

void OnlineSelectUI::ChangeState(RoomType roomType) {
  if (RoomStateHost* h = host.get()) h->ChangeState(roomType);
}

void OnlineSelectUI::HandleItemChanged(int index) {
  SelectUI::HandleItemChanged(index);
  ChangeQuestionType(index);
}

void OnlineSelectUI::ChangeQuestionType(int index) {
  const ModeListAdapter* adapter = listAdapter.get();
  const auto& entries = adapter ? adapter->Parameters.ModeModels : std::vector<ModeItem>{};
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  const QuestionEnums::Type type = entries[static_cast<size_t>(index)].qType;
  engine::Log::Debug("Index Changed :" + QuestionEnums::GetTypeName(type));
  ModeController::Instance().SetCurrentQuestionType(type);
}

void OnlineSelectUI::PlayRandom() {
  IPopupHost* popups = PopupHost::Instance(engine());
  connectPlayerPopup = popups ? ConnectPlayerPopup::Open(engine()) : nullptr;
  connectPlayerPopupHeld_ = connectPlayerPopup.get() != nullptr;
  // The host records the bot's match screen, forgets the last bot and plays the searching look.
  if (RoomStateHost* h = host.get()) h->PlayRandom();
}

void OnlineSelectUI::StartNormal() {
  if (RoomStateHost* h = host.get()) h->StartNormal();
}

void OnlineSelectUI::HandlePlayerNotAccept() {
  if (RoomStateHost* h = host.get()) h->HandlePlayerNotAccept();
}

ConnectPlayerPopup* OnlineSelectUI::HeldPopup() const {
  return connectPlayerPopup.get();
}

// ---- Handlers ---------------------------------------------------------------------------------

void OnlineSelectUI::HandleSearchComplete(const std::any& payload) {
  const std::string* id = std::any_cast<std::string>(&payload);
  if (!id) {
    engine::Log::Warning("[OnlineSelectUI] A search result that is not an id; ignored");
    return;
  }
  // Nobody holds the id, or it is this player's own: there is nobody to challenge.
  if (id->empty() || *id == std::to_string(PlayerData::UniqueId())) {
    if (ConnectPlayerPopup* popup = HeldPopup()) popup->PlayFailSearch();
    return;
  }
  // The lookup answers late: a search the player gave up meanwhile (the popup it opened was
  // closed) starts no challenge.
  if (connectPlayerPopupHeld_) {
    const ConnectPlayerPopup* popup = HeldPopup();
    const auto* view = popup ? popup->GetComponent<engine::Popup>() : nullptr;
    if (!view || !view->IsVisible()) {
      engine::Log::Warning("[OnlineSelectUI] The search was given up; no challenge to " + *id);
      return;
    }
  }
  if (RoomStateHost* h = host.get()) h->StartChallenge(*id);
}

void OnlineSelectUI::HandleSearchFailed() {
  if (ConnectPlayerPopup* popup = HeldPopup()) popup->PlayFailInvite();
}

void OnlineSelectUI::HandleAcceptInvitation(const std::any& /*payload*/) {
  if (RoomStateHost* h = host.get()) h->JoinInvitation();
}

void OnlineSelectUI::HandleRefuseMessage(const std::any& payload) {
  const Data* data = std::any_cast<Data>(&payload);
  if (!data) return;
  // The host ends a pending challenge to this very sender and nothing else.
  if (RoomStateHost* h = host.get()) h->HandleRefuseMessage(data->userId);
}

const std::string& OnlineSelectUI::debugRoomState() const {
  static const std::string kNone;
  const RoomStateHost* h = host.get();
  return h ? h->debugRoomState : kNone;
}

const std::string& OnlineSelectUI::debugCallback() const {
  static const std::string kNone;
  const RoomStateHost* h = host.get();
  return h ? h->debugCallback : kNone;
}
