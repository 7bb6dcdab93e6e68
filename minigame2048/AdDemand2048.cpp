/*
 * Runs the offer to undo a 2048 move in exchange for a rewarded advert. Enabling the popup pauses
 * the game flow and connects the watch button; a tap checks the network and the advert hook, asks
 * for an advert and waits for its answer. Only a completed advert leads to the undo, while the
 * other results leave the offer open. The opening number and the requesting flag tie each answer
 * to the opening that asked for it.
 */
#include "minigame2048/AdDemand2048.h"

#include <any>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/QuestionEnums.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SceneEnums.h"
#include "core/ToastUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "match/ModeControllerExtension.h"
#include "minigame2048/GameController_2048Minigame.h"
#include "uikit/HudText.h"

using EventEnums::EventID;
using Result = Minigame2048AdSeams::RewardedResult;

namespace {

// Writes the flag straight into the game flow, and does nothing when no flow is live.
void SetPlaying(bool playing) {
  if (GameController_2048Minigame* flow = GameController_2048Minigame::Instance()) {
    flow->isPlaying = playing;
  }
}

}  // namespace

void AdDemand2048::OnEnable() {
  // The number changes on opening and on closing. An advert asked for in opening 1 finds 2 after
  // the close and 3 after the next opening, so its late answer never matches.
  ++opening_;
  requesting_ = false;
  HudText::SetText(undoText, GameText::Translate("undo", true));
  HudText::SetText(askAdText, GameText::Translate("cancel_your_last_move", true));
  HudText::SetText(WatchText, GameText::Translate("Text_desc_button_watchad", true));
  if (engine::Button* button = watchAdButton.get()) {
    engine::Ref<AdDemand2048> self(this);
    clickListener_ = button->onClick.Connect([self] {
      if (AdDemand2048* popup = self.get()) popup->HandleClick();
    });
  }
  SetPlaying(false);
}

void AdDemand2048::OnDisable() {
  // Closing the offer also drops the answer of an advert still showing.
  ++opening_;
  requesting_ = false;
  clickListener_.Disconnect();
  SetPlaying(true);
}

void AdDemand2048::HandleClick() {
  // One advert at a time: a tap while one is asked for asks for nothing.
  if (requesting_) return;
  // The reachability check: only a connected device asks for an advert.
  const auto& network = GameServices::Device().network;
  // A device without a network service skips this check and is treated as reachable.
  if (network && !network->IsReachable()) {
    HandleNoInternet();
    return;
  }
  const auto& show = Minigame2048AdSeams::Current().showRewardedAd;
  if (!show) {
    HandleAdsNoReady();
    return;
  }
  engine::Ref<AdDemand2048> self(this);
  const int opening = opening_;
  // Set before the call because the hook may answer at once; set afterwards, the flag would stay
  // true and block later taps.
  requesting_ = true;
  show(SceneEnums::GetSceneLogString(PlayerData::CurrentScene), [self, opening](Result result) {
    AdDemand2048* popup = self.get();
    if (!popup || popup->opening_ != opening || !popup->IsActiveAndEnabled()) return;
    // Cleared before the result is handled, so after a skipped or failed advert the player can tap
    // again.
    popup->requesting_ = false;
    popup->OnAdResult(result);
  });
}

void AdDemand2048::OnAdResult(Result result) {
  switch (result) {
    case Result::Completed:
      HandleRewardedAdCompleted();
      break;
    case Result::Skipped:
      HandleAdSkipped();
      break;
    case Result::NotReady:
      // The advertising layer has told the player already; a second toast would repeat it.
      engine::Log::Debug("HandleNoReady");
      break;
    case Result::NoInternet:
      HandleNoInternet();
      break;
  }
}

void AdDemand2048::HandleNoInternet() {
  // Only shows a toast. The popup stays open and the game stays paused.
  if (ToastUI* toast = ToastUI::Instance()) {
    toast->Show(GameText::Translate("Text_title_ad_notready", false));
  }
}

void AdDemand2048::HandleAdsNoReady() {
  engine::Log::Debug("HandleNoReady");
  HandleNoInternet();
}

void AdDemand2048::HandleAdSkipped() {
  engine::Log::Debug("HandleAdSkipped");
}

void AdDemand2048::HandleRewardedAdCompleted() {
  engine::Log::Debug("HandleRewardAdCompleted");
  HandleUndo();
}

void AdDemand2048::HandleUndo() {
  // The order matters: GameController_2048Minigame::Undo returns at once unless isPlaying is true,
  // so play is resumed before the undo is asked for.
  HideSelf();
  if (IPopupHost* host = PopupHost::Instance(engine())) host->DisableCurrentActiveParts();
  // The offer paused the game when it opened; the advert watched, it is resumed.
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, std::any(false));
  SetPlaying(true);
  GameController_2048Minigame* flow = GameController_2048Minigame::Instance();
  // The move is taken back only if the current question is still the 2048 game.
  if (flow &&
      ModeControllerExtension::GetCurrentQuestionType(this) == QuestionEnums::Type::Minigame2048) {
    flow->Undo();
  }
}

void AdDemand2048::Skip() {
  // Lifts the pause first, then raises the end of the game reliably for the whole receiver group,
  // and closes the popup last.
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, std::any(false));
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnEndGame, {},
                                       hosted::realtime::SendOptions::SendReliable(),
                                       hosted::realtime::ReceiverGroup::All);
  HideSelf();
}

void AdDemand2048::HideSelf() {
  engine::Popups::Of(engine()).Hide(kPopupName, true);
}
