/*
 * Runs an incoming challenge from showing to answer. OnEnable resets the answer flags, fills the
 * countdown bar and shuts out other invitations, and UpdateInfo fills in the inviter. Accept or
 * Refuse then settles it, and OnDisable lets invitations in again and refuses if nobody answered.
 * The two flags are the shared state: whichever is set first makes later answers do nothing, so
 * the closing path can call Refuse without asking why the popup closed.
 */
#include "friends/InviteRoomPopup.h"

#include "cloud/NetworkControllerChat.h"
#include "core/AgeCategoriesEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "friends/FriendController.h"
#include "match/ModeController.h"
#include "online/ConnectPlayerPopup.h"

namespace {

// Puts the name in place of the first {0}; a sentence without that mark comes back unchanged. The
// search is not repeated, so a {0} inside the name stays as it is.
std::string WithName(std::string sentence, const std::string& name) {
  const auto at = sentence.find("{0}");
  if (at != std::string::npos) sentence.replace(at, 3, name);
  return sentence;
}

}  // namespace

void InviteRoomPopup::OnEnable() {
  // The popup object is reused: every showing carries a new invitation, not yet answered.
  isAccept = false;
  isRefuse = false;
  // The bar starts full at the popup's own auto-hide time, so the two run down together. With no
  // popup set the range is 0 to 0.
  if (engine::Slider* slider = timeSlider.get()) {
    const float delay = popup ? popup->autoHideAfter : 0.0f;
    slider->SetMinValue(0);
    slider->SetMaxValue(delay);
    slider->SetValue(delay);
  }
  TextExtension::SetRichText(acceptText.get(),
                             GameText::Translate("Text_desc_button_confirm", true), nullptr,
                             engine::kStyleNormal, 0, true);
  PreventAnotherInvitation();
  // No friend challenge starts while an incoming one waits for an answer.
  FriendController::BLOCK_CHALLENGE_FRIEND = true;
}

void InviteRoomPopup::UpdateInfo(const std::string& name, const std::string& room) {
  PlayerData::_TempOpponentName = name;
  const std::string sentence = WithName(GameText::Translate("invitation_message", true), name);
  TextExtension::SetText(description.get(), sentence, engine::kStyleNormal, 0, nullptr, true);
  if (GameText::IsHindi()) {
    TextExtension::SetText(description.get(), sentence, engine::kStyleNormal, 0,
                           &GameConfig::EnglishFont(), false);
  }
  // Accept uses roomName for its log line alone; the room it opens is
  // PlayerData::_TempPrivateRoomName.
  roomName = room;
  engine::Log::Debug("Accepted Private Room1: " + room);
}

void InviteRoomPopup::Update() {
  // Only the bar moves here. Reaching zero closes nothing by itself, as the time-out belongs to
  // the popup's autoHideAfter.
  if (engine::Slider* slider = timeSlider.get()) {
    slider->SetValue(slider->value() - static_cast<float>(engine().Time().deltaTime()));
  }
  if (NetworkControllerChat::IsInBlockInvitationScene()) {
    engine::Popups::Of(engine()).Hide(kPopupName);
    // If hiding has already disabled the component, OnDisable has refused and this call returns at
    // once; otherwise the refusal is sent here.
    Refuse();
  }
}

void InviteRoomPopup::Accept() {
  if (isAccept || isRefuse) return;
  EventDispatcherExtension::PostEvent(this, EventEnums::EventID::OnAcceptInvitation, this);
  ModeController& modes = ModeController::Instance();
  modes.SetCurrentQuestionType(PlayerData::InvitationQuestionType);
  modes.ChangeCurrentMode(ModeEnums::Type::Online);
  // An invitation that carried no age band leaves the player's own band alone.
  const int band = PlayerData::_TempInvitationDifficulty;
  if (band >= 0 && band < AgeCategoriesEnums::kAgeCategoryCount) PlayerData::SaveDifficulty(band);
  // Has to be set before Hide below, because OnDisable calls Refuse and would otherwise turn down
  // the challenge just accepted.
  isAccept = true;
  NetworkControllerChat::Instance().MarkInvitationAccepted();
  engine::Log::Debug("Accepted Private Room: " + roomName + " " + PlayerData::_TempPrivateRoomName +
                     " " + PlayerData::_TempCreatedPrivateRoom);
  if (PopupHost::Instance(engine())) {
    ConnectPlayerPopup::OpenPrivate(engine(), PlayerData::_TempPrivateRoomName);
  }
  engine::Popups::Of(engine()).Hide(kPopupName);
}

void InviteRoomPopup::Refuse() {
  if (isAccept || isRefuse) return;
  if (NetworkControllerChat* chat = NetworkControllerChat::Held()) chat->Refuse();
  isRefuse = true;
}

void InviteRoomPopup::PreventAnotherInvitation() {
  NetworkControllerChat::Instance().isInviteAvailable = false;
}

void InviteRoomPopup::ReactivateInvitation() {
  if (NetworkControllerChat* chat = NetworkControllerChat::Held()) chat->isInviteAvailable = true;
}

void InviteRoomPopup::OnDisable() {
  ReactivateInvitation();
  Refuse();
  FriendController::BLOCK_CHALLENGE_FRIEND = false;
}
