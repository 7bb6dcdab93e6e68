/*
 * Runs the inviter's wait for an answer to a challenge, and the please-wait popup. Enabling the
 * wait subscribes to refusals and starts a countdown routine. A refusal, the countdown's end, a
 * cancel or the invited player's arrival settles it, and each of these handlers stops the
 * countdown through the shared handle so that no second ending follows. Both the refusal and
 * arrival paths compare ids with PlayerData::_TempIdWhoInvited, which has to be set before they
 * can match. The popup is built by a function registered under its name, so registration comes
 * before the first Show.
 */
#include "online/WaitingComponents.h"

#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "online/RoomState.h"
#include "services/Analytics.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

void DisconnectWhenConnected() {
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  if (client.IsConnected()) client.Disconnect();
}

// The Ref is taken by value, so it lives in the coroutine across the wait and is checked again
// afterwards; a raw pointer could dangle by then.
engine::Routine CallAfter(double seconds, engine::Ref<WaitingInviteAccept> target) {
  co_await engine::Wait(seconds);
  if (WaitingInviteAccept* wait = target.get()) wait->HandlePlayerNotAccept();
}

}  // namespace

// ---- WaitingInviteAccept ----------------------------------------------------------------------

void WaitingInviteAccept::OnEnable() {
  RealtimeCallbacks::OnEnable();
  refuseSubscription_ = NetworkControllerChat::OnRefuseChallengeMessage.Connect(
      [self = engine::Ref<WaitingInviteAccept>(this)](const std::any& data) {
        if (WaitingInviteAccept* wait = self.get()) wait->HandleRefuseMessage(data);
      });
  MenuWidgets::SetLabel(text.get(), GameText::Translate("Text_desc_invitation_valid", true));
  // The countdown is read here, so a changed quitCountdown counts from the next enable. With the
  // default of 20, HandlePlayerNotAccept runs 20 seconds after this line unless the handle is
  // cancelled first.
  notAccept_ =
      engine().Scheduler().Start(CallAfter(quitCountdown, engine::Ref<WaitingInviteAccept>(this)),
                                 "WaitingInviteAccept", this);
}

// Stops both sources of a failed ending, so neither a refusal nor the countdown acts on a disabled
// screen; the next enable starts a full countdown again.
void WaitingInviteAccept::OnDisable() {
  RealtimeCallbacks::OnDisable();
  refuseSubscription_.Disconnect();
  notAccept_.Cancel();
}

void WaitingInviteAccept::HandleRefuseMessage(const std::any& data) {
  // The pointer form of any_cast gives null for a payload of another type instead of throwing. The
  // empty check below matters because an empty sender id would otherwise equal an unset invited
  // id.
  const Data* refusal = std::any_cast<Data>(&data);
  // Only the player the challenge went to can refuse it; an older or stray refusal says nothing.
  if (!refusal || refusal->userId.empty() || refusal->userId != PlayerData::_TempIdWhoInvited) {
    engine::Log::Warning("[WaitingInviteAccept] Ignored a refusal from another player");
    return;
  }
  // Keeps a late refusal from dropping the connection after the invited player has arrived.
  if (!notAccept_.IsRunning()) return;  // the wait has ended already
  notAccept_.Cancel();
  HandlePlayerNotAccept();
}

void WaitingInviteAccept::HandlePlayerNotAccept() {
  notAccept_.Cancel();
  if (ToastUI* toast = ToastUI::Instance())
    toast->Show(GameText::Translate("Text_desc_invitation_invalid_notavailable", true));
  DisconnectWhenConnected();
  // WaitingRoom answers this message by clearing the opponent's name.
  GameMessages::Send(RoomState::PLAYER_LEFT_EVENT, &gameObject());
}

// The player's own cancel shows no toast and sends no "PlayerLeft"; stopping the countdown keeps
// both from following later.
void WaitingInviteAccept::HandleCancelMatching() {
  engine::Log::Debug("Cancel Private Room");
  notAccept_.Cancel();
  DisconnectWhenConnected();
  Analytics::LogEvent("mode_online_invite_cancel");
}

void WaitingInviteAccept::OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) {
  // The room is the inviter's: only the invited player starts the match.
  if (PlayerData::_TempIdWhoInvited.empty() || newPlayer.userId != PlayerData::_TempIdWhoInvited) {
    engine::Log::Warningf("[WaitingInviteAccept] Actor {} is not the invited player; ignored",
                          newPlayer.actorNumber);
    return;
  }
  // Stopped before the pending-load check, so the countdown cannot disconnect a match that is
  // already loading.
  notAccept_.Cancel();
  // The private room state loads the match screen itself; a second load is not made.
  if (engine().Scenes().IsLoadPending()) return;
  // The challenge went out with the current question type (a received challenge's type belongs
  // to the other side of an invitation).
  SceneExtension::GoToInGameScene(ModeEnums::Type::Online,
                                  ModeController::Instance().CurrentQuestionType());
}

// ---- WaitingPopup -----------------------------------------------------------------------------

WaitingPopup* WaitingPopup::Show() {
  engine::Popup* popup = engine::Popups::Of(GameServices::Engine()).Show(kPopupName);
  return popup ? popup->GetComponent<WaitingPopup>() : nullptr;
}

// Each enable restores the default text, so one set through UpdateText lasts only until then.
void WaitingPopup::OnEnable() {
  UpdateText(GameText::Translate("Text_desc_pleasewait", true));
}

void WaitingPopup::UpdateText(const std::string& newText) {
  MenuWidgets::SetLabel(title.get(), newText);
}

void WaitingPopup::Hide() {
  // The popup component is found here because BuildWaitingPopup puts it on the same root object.
  if (auto* popup = GetComponent<engine::Popup>()) popup->Hide();
}

// ---- WaitingForComponent ----------------------------------------------------------------------

void WaitingForComponent::HandleCancelMatching() {
  engine::Log::Debug("Cancel Matching");
  DisconnectWhenConnected();
}

// ---- The popup's layout -----------------------------------------------------------------------

namespace {

engine::GameObject* BuildWaitingPopup(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(WaitingPopup::kPopupName, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  root->AddComponent<engine::Popup>();
  root->AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);
  engine::UiImage* card =
      MenuWidgets::Card(*root, "Card", {110, 520, 500, 240}, GamePalette::kCard, 48);
  card->outlineWidth = 8;
  card->outlineColor = GamePalette::kIdle;
  // Sized to sit centred in the card: 30 + 440 + 30 = 500 across and 40 + 160 + 40 = 240 down.
  engine::Text* title = UiKit::Label(card->gameObject(), "Title", {30, 40, 440, 160}, 40,
                                     GamePalette::kInk, UiKit::kMenuText);
  title->wrap = true;
  auto* content = root->AddComponent<WaitingPopup>();
  content->title = title;
  return root;
}

}  // namespace

void RegisterWaitingPopup(engine::Engine& engine) {
  engine::Popups::Of(engine).Register(WaitingPopup::kPopupName, BuildWaitingPopup);
}
