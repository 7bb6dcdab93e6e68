/*
 * Fills the match popups with translated text when they are shown or enabled, and passes the
 * player's taps on. The pause popup acts for itself: it posts the resume event, or logs the quit
 * and goes home. The other three only emit a signal, at the end of a count or on a button click,
 * and leave the reaction to whoever connected to it. What they begin in OnEnable, a tagged
 * scheduler routine or a click connection, they end in OnDisable, so the two halves must stay
 * paired.
 */
#include "match_screens/InMatchPopups.h"

#include "core/BaseDialog.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/locale/Format.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "match/ModeControllerExtension.h"
#include "uikit/HudText.h"

namespace {

std::string Term(std::string_view term) {
  return GameText::Translate(term, true);
}

}  // namespace

// ---- Pause
// ----------------------------------------------------------------------------------------

void PausePopup::Show() {
  // Replaces any reference set before with the Popup on the same object. CancelPause and
  // BackToMainMenu hide through it, and skip the hide when it is null.
  popup = GetComponent<engine::Popup>();
  HudText::SetText(title, Term("Text_title_popup_pause"));
  HudText::SetText(desc, Term("Text_desc_popup_pause"));
  if (engine::Popup* p = popup.get()) p->Show();
}

void PausePopup::CancelPause() {
  EventDispatcherExtension::PostEvent(this, EventEnums::EventID::OnPause, this, std::any(false));
  if (engine::Popup* p = popup.get()) p->Hide();
}

void PausePopup::BackToMainMenu() {
  // The name is joined from the log strings of the mode and the question type, so changing either
  // string renames the analytics event.
  const std::string event =
      "mode_" + ModeEnums::GetModeLogString(ModeControllerExtension::GetCurrentMode(this)) + "_" +
      QuestionEnums::GetTypeLogString(ModeControllerExtension::GetCurrentQuestionType(this)) +
      "_quit";
  TavlinAnalyticsExtension::LogEvent(this, event);
  // The popups outlive the screens: leaving the match closes this one too.
  if (engine::Popup* p = popup.get()) p->Hide(true);
  UIControllerExtension::BackToHome(this);
}

// ---- Opponent disconnected
// ------------------------------------------------------------------------

void OpponentDisconnectedPopup::OnEnable() {
  HudText::SetRichText(title, Term("Text_title_popup_opponentdisconnected"));
  HudText::SetRichText(desc, Term("Text_desc_popup_opponentdisconnected"));
  // Read once, so the text shown here and the routine start from the same number.
  const float waiting = GameConfig::REMOTE_ONLINE_WAITING_FOR_OPPONENT_DISCONNECTED_TIME();
  // Shown at once: the routine's first step comes with the next slow tick.
  HudText::SetText(countdownText, engine::Format(Term("Text_desc_seconds"), waiting));
  engine().Scheduler().Start(Countdown(waiting), NETWORK_COUNTDOWN_TAG, this,
                             engine::Segment::SlowUpdate);
}

void OpponentDisconnectedPopup::OnDisable() {
  // Ends a count still running, so a popup closed early does not go on to emit OnCountDownEnd.
  engine().Scheduler().Kill(NETWORK_COUNTDOWN_TAG);
}

// Shows the start value, then one less after each wait. From 3 it shows 3, 2, 1, 0 with three
// waits between them, and posts in the same step that shows 0.
engine::Routine OpponentDisconnectedPopup::Countdown(float duration) {
  constexpr float kStep = 1.0f;
  const auto show = [this](float seconds) {
    HudText::SetText(countdownText, engine::Format(Term("Text_desc_seconds"), seconds));
  };
  show(duration);
  co_await engine::Wait(kStep);
  while (true) {
    duration -= kStep;
    show(duration);
    // Tested after the text is written, so the last value is on screen before the signal goes out.
    if (duration <= 0) break;
    co_await engine::Wait(kStep);
  }
  Post();
}

// ---- Opponent gone for good
// ----------------------------------------------------------------------

void OpponentDisconnectedForeverPopup::OnEnable() {
  HudText::SetRichText(title, Term("Text_title_popup_opponentdisconnected"));
  HudText::SetRichText(description, Term("Text_desc_popup_opponentdisconnected"));
  HudText::SetText(confirmLabel, Term("Text_desc_button_confirm"));
  if (engine::Button* button = confirmButton.get()) {
    // The handler keeps a Ref and looks it up on each click, so a click that finds the popup gone
    // emits nothing.
    engine::Ref<OpponentDisconnectedForeverPopup> self(this);
    confirmListener_ = button->onClick.Connect([self] {
      if (auto* p = self.get()) p->OnConfirm.Emit();
    });
  }
}

void OpponentDisconnectedForeverPopup::OnDisable() {
  confirmListener_.Disconnect();
}

// ---- Network error ----------------------------------------------------------------------------

void NetworkErrorPopup::OnEnable() {
  HudText::SetRichText(title, Term("Text_title_popup_networkerror"));
  HudText::SetRichText(description, Term("Text_desc_popup_networkerror"));
  HudText::SetText(quitLabel, Term("Text_desc_button_quit"));
  if (engine::Button* button = quitButton.get()) {
    // Drops an earlier connection first, so enabling twice with no disable between still leaves
    // one handler.
    quitListener_.Disconnect();
    engine::Ref<NetworkErrorPopup> self(this);
    quitListener_ = button->onClick.Connect([self] {
      if (auto* p = self.get()) p->OnQuit.Emit();
    });
  }
}

void NetworkErrorPopup::OnDisable() {
  quitListener_.Disconnect();
}
