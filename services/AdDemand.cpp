/*
 * Runs the timed offer of a rewarded advert and settles it once, as watched or as refused.
 * OnEnable resets the flags, starts Countdown under WATCH_AD_TAG and connects the button and the
 * advert signals. HandleClick pauses the countdown and asks for the advert; HandleResume lets it
 * go on when no reward came, while HandleRewardAdCompleted and Skip end the offer. ended_ keeps
 * the two endings from both taking effect, and requesting_ covers the time between a tap and its
 * answer.
 */
#include "services/AdDemand.h"

#include <string>

#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SceneEnums.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "hosted/realtime/RealtimeClient.h"
#include "services/RewardedAdSeams.h"
#include "services/TavlinAdvertising.h"

using EventEnums::EventID;

namespace {

void SetCaption(const engine::Ref<engine::Text>& label, std::string_view term) {
  if (engine::Text* text = label.get()) {
    TextExtension::SetRichText(text, GameText::Translate(term, true), nullptr, engine::kStyleNormal,
                               0.0f, true);
  }
}

}  // namespace

void AdDemand::OnEnable() {
  // Both flags are cleared at each enable, as a popup shown again would otherwise still count as
  // ended and ignore its button.
  ended_ = false;
  requesting_ = false;
  SetCaption(watchAdText, "Text_desc_button_watchad");
  SetCaption(continueText, "Text_desc_button_continue");
  if (engine::Slider* bar = slider.get()) {
    bar->SetMinValue(0);
    bar->SetMaxValue(WATCH_AD_TIME);
    bar->SetValue(WATCH_AD_TIME);
  }
  engine::Ref<AdDemand> self(this);
  if (engine::Button* button = watchAdButton.get()) {
    clickListener_.Disconnect();
    clickListener_ = button->onClick.Connect([self] {
      if (AdDemand* offer = self.get()) offer->HandleClick();
    });
  }
  // A countdown left under this tag would run beside the new one and end the offer early.
  engine().Scheduler().Kill(WATCH_AD_TAG);
  engine().Scheduler().Start(Countdown(), WATCH_AD_TAG, this, engine::Segment::Update);
  // The completion reaches the offer the way it reaches the training match it belongs to.
  const auto onCompleted = [self] {
    if (AdDemand* offer = self.get()) offer->HandleRewardAdCompleted();
  };
  RewardedAdSeams& seams = RewardedAdSeams::Current();
  // A subscription hook set in the seams takes the place of the facade's signal, so the completion
  // is heard from one source and not from both.
  completed_ = seams.subscribeRewardedAdCompleted
                   ? seams.subscribeRewardedAdCompleted(onCompleted)
                   : TavlinAdvertising::RewardedAdCompleted().Connect(onCompleted);
  skipped_ = TavlinAdvertising::RewardedAdSkipped().Connect([self] {
    if (AdDemand* offer = self.get()) offer->HandleResume("HandleAdSkipped");
  });
  noReady_ = TavlinAdvertising::OnAdsNoReady().Connect([self] {
    if (AdDemand* offer = self.get()) offer->HandleResume("HandleNoReady");
  });
  noInternet_ = TavlinAdvertising::OnNoInternet().Connect([self] {
    if (AdDemand* offer = self.get()) offer->HandleResume(nullptr);
  });
}

void AdDemand::OnDisable() {
  clickListener_.Disconnect();
  completed_.Disconnect();
  skipped_.Disconnect();
  noReady_.Disconnect();
  noInternet_.Disconnect();
  engine().Scheduler().Kill(WATCH_AD_TAG);
}

engine::Routine AdDemand::Countdown() {
  // Counted in whole tenths, so the bar reads 5.0, 4.9, ... 0.1 exactly.
  constexpr int kTenths = static_cast<int>(WATCH_AD_TIME * 10);
  // Fifty waits of 0.1 seconds make the five seconds. The count lives in the routine, so a pause
  // keeps it and the bar goes on from the same tenth.
  for (int left = kTenths; left > 0; --left) {
    if (engine::Slider* bar = slider.get()) bar->SetValue(static_cast<float>(left) / 10.0f);
    co_await engine::Wait(0.1);
  }
  if (engine::Slider* bar = slider.get()) bar->SetValue(0);
  Skip();
}

void AdDemand::HandleClick() {
  // One advert per offer at a time: a second tap before the first one's answer asks for
  // nothing (a second request would report as skipped and resume the countdown behind it).
  if (ended_ || requesting_) return;
  // The flag and the pause come before the request, since an answer may arrive within the call
  // itself. Set afterwards, they would undo HandleResume and leave the countdown paused with a
  // dead button.
  requesting_ = true;
  engine().Scheduler().Pause(WATCH_AD_TAG);
  TavlinAdvertising::ShowRewardedAd(SceneEnums::GetSceneLogString(PlayerData::CurrentScene));
}

void AdDemand::HandleRewardAdCompleted() {
  engine::Log::Debug("HandleRewardAdCompleted");
  if (ended_) return;
  ended_ = true;
  // The countdown stops here: the skip that follows a watched video must not resume it and
  // end the match while the popup is still closing.
  engine().Scheduler().Kill(WATCH_AD_TAG);
  HidePopup();
  if (IPopupHost* host = PopupHost::Instance(engine())) host->DisableCurrentActiveParts();
}

// Clearing requesting_ lets the player ask again after an advert that failed or was skipped. A
// null line means that nothing is logged.
void AdDemand::HandleResume(const char* line) {
  if (line) engine::Log::Debug(line);
  requesting_ = false;
  if (ended_) return;
  engine().Scheduler().Resume(WATCH_AD_TAG);
}

// Reached from the end of the countdown and from the popup's skip button; whichever comes second
// finds ended_ set and does nothing.
void AdDemand::Skip() {
  if (ended_) return;
  ended_ = true;
  engine().Scheduler().Kill(WATCH_AD_TAG);
  // The pause is lifted before the end of the game is raised, so the match is running again when
  // that event reaches it.
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, std::any(false));
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnEndGame, std::any{},
                                       hosted::realtime::SendOptions{},
                                       hosted::realtime::ReceiverGroup::All);
  HidePopup();
}

void AdDemand::HidePopup() {
  if (auto* popup = GetComponent<engine::Popup>()) popup->Hide();
}

// ---- Watch button -------------------------------------------------------------------------------

void WatchAdButton::OnEnable() {
  BaseButton::OnEnable();
  RefreshUI();
}

void WatchAdButton::RefreshUI() {
  // The base refresh runs first, so the caption set here is the one that stays.
  BaseButton::RefreshUI();
  SetCaption(text, "Text_desc_button_watchad");
}
