/*
 * Shows the progress of joining a room: searching, success, or one of three failures, each with
 * its animation and status text. The popup object is reused, so OnEnable resets its parts and
 * starts the countdown and the scene listener, and OnDisable ends both along with any private
 * connection. Open and OpenPrivate are the ways in; the Play methods switch the look through one
 * shared helper.
 */
#include "online/ConnectPlayerPopup.h"

#include "core/GameServices.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "hosted/realtime/RealtimeClient.h"
#include "online/OnlineSelectUI.h"
#include "online/PrivateRoomConnection.h"
#include "services/AdController.h"
#include "uikit/SkeletonGraphic.h"

namespace {

bool OnScene(const std::string& active, SceneEnums::SceneID id) {
  return active == SceneEnums::GetSceneString(id);
}

}  // namespace

void ConnectPlayerPopup::OnEnable() {
  // The popup is kept between openings: each one starts with the indicator turning and the
  // cancel control in sight, whatever the last one ended on.
  if (engine::GameObject* loading = loadingAnimation.get()) loading->SetActive(true);
  if (engine::GameObject* back = backButton.get()) {
    if (auto* group = back->GetComponent<engine::CanvasGroup>()) group->alpha = 1;
  }
  // The countdown starts anew with each opening. OnDisable cancels it, so a closed popup does not
  // switch to a failure look later.
  giveUp_ = engine().Scheduler().Start(DelayDisconnect(), {}, this);
  // The popup lives on the persistent popup canvas; the screen it served is gone after a load.
  engine::Ref<ConnectPlayerPopup> self(this);
  sceneListener_ = engine().Scenes().AddLoadedListener(
      [self](const std::string& /*name*/, engine::LoadSceneMode mode) {
        ConnectPlayerPopup* content = self.get();
        // An additive load leaves the current screen in place, so only a Single load hides the
        // popup.
        if (!content || mode != engine::LoadSceneMode::Single) return;
        if (auto* view = content->GetComponent<engine::Popup>()) view->Hide(true);
      });
}

void ConnectPlayerPopup::OnDisable() {
  giveUp_.Cancel();
  engine().Scenes().RemoveLoadedListener(sceneListener_);
  sceneListener_ = 0;
  // The join this popup stood for ends with it.
  if (PrivateRoomConnection* connection = engine().FindObjectOfType<PrivateRoomConnection>()) {
    engine::Log::Debug("Destroy Private Connection object");
    engine().Destroy(&connection->gameObject());
  }
}

ConnectPlayerPopup* ConnectPlayerPopup::Find() {
  return GameServices::Engine().FindObjectOfType<ConnectPlayerPopup>();
}

void ConnectPlayerPopup::Show() {
  gameObject().SetAsLastSibling();
  BasePopup::Show();
  engine::Log::Debug("Show Connect Player Popup");
  PlaySearching();
}

void ConnectPlayerPopup::Hide() {
  // The reference may still be unset, so it is looked up on this object before the base class
  // hides the popup.
  if (!popup.get()) popup = GetComponent<engine::Popup>();
  BasePopup::Hide();
}

void ConnectPlayerPopup::Play(Look look, const char* animation, bool loop, const char* term,
                              bool hideLoading) {
  // The look and the term are stored as well as shown; the term is kept untranslated.
  look_ = look;
  statusTerm_ = term;
  if (SkeletonGraphic* brain = searchingBrain.get()) brain->SetAnimation(0, animation, loop);
  // This can only hide the indicator: false leaves it as it is, and OnEnable turns it on again at
  // the next opening.
  if (hideLoading) {
    if (engine::GameObject* loading = loadingAnimation.get()) loading->SetActive(false);
  }
  SetStatus(GameText::Translate(term, true));
}

void ConnectPlayerPopup::PlaySearching() {
  engine::Log::Debug("Show Searching");
  // This animation loops because the length of the wait is unknown; those of the outcomes play
  // once.
  Play(Look::Searching, "search_1", true, "Text_desc_pleasewait", false);
}

void ConnectPlayerPopup::PlaySuccess() {
  Play(Look::Success, "search_2", false, "Text_desc_preparation_starting", false);
  // The cancel control fades out: nothing is left to cancel.
  if (engine::GameObject* back = backButton.get()) {
    // OnEnable puts the alpha back to 1 for the next opening.
    if (auto* group = back->GetComponent<engine::CanvasGroup>()) group->alpha = 0;
  }
}

void ConnectPlayerPopup::PlayFail() {
  // The three failure looks share one animation and hide the indicator; they differ in the status
  // text and the stored look.
  Play(Look::Fail, "search_3", false, "Text_desc_popup_opponentdisconnected", true);
}

void ConnectPlayerPopup::PlayFailInvite() {
  Play(Look::FailInvite, "search_3", false, "Text_desc_invitation_invalid_notavailable", true);
}

void ConnectPlayerPopup::PlayFailSearch() {
  Play(Look::FailSearch, "search_3", false, "Text_desc_invitation_invalid_notfound", true);
}

void ConnectPlayerPopup::SetStatus(const std::string& text) {
  TextExtension::SetRichText(statusTitle.get(), text, nullptr, engine::kStyleNormal, 0, true);
}

void ConnectPlayerPopup::Disconnect() {
  engine::Log::Debug("Disconnect!!");
  GameServices::Realtime().Disconnect();
}

void ConnectPlayerPopup::CancelConnect() {
  // A search given up counts as a pause between adverts, as a finished match does.
  if (AdController* ads = AdController::Find()) ads->ResetInterval();
  engine::Log::Debug("Join Private Room Cancelled");
  const std::string& active = engine().Scenes().ActiveSceneName();
  using S = SceneEnums::SceneID;
  // On these three scenes the player stays on the screen, and the lobby, if there is one, goes
  // back to its Normal state. From other scenes cancelling leads to the start menu.
  if (!OnScene(active, S::SceneOnlineSelect) && !OnScene(active, S::SceneFriend) &&
      !OnScene(active, S::SceneLeaderboard)) {
    SceneExtension::LoadLevel(this, S::SceneStartMenu, engine::LoadSceneMode::Single);
    return;
  }
  engine::Log::Debug("CancelConnect Online Select UI");
  if (OnlineSelectUI* lobby = OnlineSelectUI::Instance()) lobby->ChangeState(RoomType::Normal);
}

// Despite its name this does not disconnect: after kGiveUpSeconds waits of one second it shows the
// invitation failure. With a limit of 3 it would log 0, 1 and 2, and fail after about three
// seconds.
engine::Routine ConnectPlayerPopup::DelayDisconnect() {
  for (int counter = 0; counter < kGiveUpSeconds; ++counter) {
    co_await engine::Wait(1.0);
    engine::Log::Debugf("[ConnectPopup]Wait:{}", counter);
  }
  PlayFailInvite();
}

ConnectPlayerPopup* ConnectPlayerPopup::Open(engine::Engine& e) {
  engine::Popup* popup = engine::Popups::Of(e).Show(kPopupName);
  // Null when no popup was shown, so callers have to check the result.
  return popup ? popup->GetComponent<ConnectPlayerPopup>() : nullptr;
}

ConnectPlayerPopup* ConnectPlayerPopup::OpenPrivate(engine::Engine& e,
                                                    const std::string& roomName) {
  ConnectPlayerPopup* popup = Open(e);
  const std::string& lobby = SceneEnums::GetSceneString(SceneEnums::SceneID::SceneOnlineSelect);
  // In the lobby its own room state joins the room; elsewhere a connection object does.
  if (e.Scenes().ActiveSceneName() == lobby) return popup;
  engine::GameObject* object = e.CreateObject(PrivateRoomConnection::kObjectName);
  auto* connection = object->AddComponent<PrivateRoomConnection>();
  // Handed over before Connect, so the connection has its popup from the start of the join. The
  // popup may be null here; if it exists, its OnDisable destroys the connection object.
  connection->SetPopup(popup);
  connection->Connect(roomName);
  // Brings the popup in front of its siblings and sets the searching look.
  if (popup) popup->Show();
  return popup;
}
