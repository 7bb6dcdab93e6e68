#include "online/ConnectPlayerPopup.h"

#include "core/GameServices.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "match_screens/SkeletonGraphic.h"

void ConnectPlayerPopup::OnEnable() {
  giveUp_ = engine().Scheduler().Start(DelayDisconnect(), {}, this);
}

void ConnectPlayerPopup::OnDisable() {
  giveUp_.Cancel();
}

ConnectPlayerPopup* ConnectPlayerPopup::Find() {
  return GameServices::Engine().FindObjectOfType<ConnectPlayerPopup>();
}

void ConnectPlayerPopup::Show() {
  engine::Popups::Of(engine()).Show(kPopupName);
  engine::Log::Debug("Show Connect Player Popup");
  PlaySearching();
}

void ConnectPlayerPopup::Hide() {
  engine::Popups::Of(engine()).Hide(kPopupName);
}

void ConnectPlayerPopup::Play(Look look, const char* animation, bool loop, const char* term,
                              bool hideLoading) {
  look_ = look;
  statusTerm_ = term;
  if (SkeletonGraphic* brain = searchingBrain.get()) brain->SetAnimation(0, animation, loop);
  if (hideLoading) {
    if (engine::GameObject* loading = loadingAnimation.get()) loading->SetActive(false);
  }
  SetStatus(GameText::Translate(term, true));
}

void ConnectPlayerPopup::PlaySearching() {
  engine::Log::Debug("Show Searching");
  Play(Look::Searching, "search_1", true, "Text_desc_pleasewait", false);
}

void ConnectPlayerPopup::PlaySuccess() {
  Play(Look::Success, "search_2", false, "Text_desc_preparation_starting", false);
  // The cancel control fades out: nothing is left to cancel.
  if (engine::GameObject* back = backButton.get()) {
    if (auto* group = back->GetComponent<engine::CanvasGroup>()) group->alpha = 0;
  }
}

void ConnectPlayerPopup::PlayFail() {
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

engine::Routine ConnectPlayerPopup::DelayDisconnect() {
  for (int counter = 0; counter < kGiveUpSeconds; ++counter) {
    co_await engine::Wait(1.0);
    engine::Log::Debugf("[ConnectPopup]Wait:{}", counter);
  }
  PlayFailInvite();
}
