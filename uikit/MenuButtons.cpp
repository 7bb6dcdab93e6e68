/*
 * Turns taps on the shared buttons into game actions and fills in their captions. Interact carries
 * a tap in one of three ways: panel buttons mostly post an event through Post, some icon buttons
 * call the popup host found by Host, and navigation buttons load a scene or hand over to the UI
 * controller. RefreshUI writes the caption, usually through CaptionTerm, which translates a term
 * and passes it to Caption. The buttons keep no state between taps, so what follows a posted event
 * is up to its listeners.
 */
#include "uikit/MenuButtons.h"

#include <string>

#include "core/AudioEnums.h"
#include "core/BaseDialog.h"
#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PopupHost.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "core/TextExtension.h"
#include "engine/ui/Text.h"
#include "hosted/realtime/RealtimeClient.h"

using EventEnums::EventID;

namespace {

// A missing label is skipped, so a layout may leave a caption out. The normal style with size 0
// leaves the label at its own size, and the null font stands for the current language's.
void Caption(const engine::Ref<engine::Text>& label, std::string text) {
  if (engine::Text* t = label.get())
    TextExtension::SetText(t, std::move(text), engine::kStyleNormal, 0, nullptr, true);
}

void CaptionTerm(const engine::Ref<engine::Text>& label, const char* term) {
  Caption(label, GameText::Translate(term, true));
}

// The button goes in twice, as the sender and as the payload. The payload has the type of a const
// Component pointer whatever the concrete button is, so a listener that reads it must expect that
// type.
void Post(const engine::Component* sender, EventID id) {
  EventDispatcherExtension::PostEvent(sender, id, sender);
}

// Can be null, so each caller tests the result and lets the tap do nothing when there is no host.
IPopupHost* Host(const engine::Component& sender) {
  return PopupHost::Instance(sender.engine());
}

}  // namespace

// ---- Panel buttons ----------------------------------------------------------------------------

void PopupButton::OnEnable() {
  // The base runs first, then the virtual RefreshUI reaches the concrete button's caption. A panel
  // enabled again after a language change thus shows the current language.
  BaseButton::OnEnable();
  RefreshUI();
}

// Both handlers are empty and do not call BaseButton, which is what keeps its press handling from
// running. They belong together: restoring one alone would run half of a press.
void PopupButton::OnPointerDown(engine::PointerEventData& /*event*/) {}
void PopupButton::OnPointerUp(engine::PointerEventData& /*event*/) {}

void ConfimButton::Interact() {
  Post(this, EventID::OnConfirm);
}
void ConfimButton::RefreshUI() {
  CaptionTerm(desc, "Text_desc_button_confirm");
}

// The same event as ConfimButton, so a listener cannot tell the two apart by the id, only by the
// sender.
void ContinueButton::Interact() {
  Post(this, EventID::OnConfirm);
}
void ContinueButton::RefreshUI() {
  std::string text = GameText::Translate("Text_desc_button_continue", true);
  if (GameText::CurrentLanguageCode() == "fa") {
    // Presentation forms of a final yeh and a meem: a Persian text spells the plain yeh, as the
    // popup host's watch-advert title does.
    const std::string forms = "\uFBFF\uFEE3";
    // Each search resumes at the place just replaced. The loop ends because the yeh put in is
    // shorter than the searched pair and cannot match it again.
    for (size_t at = text.find(forms); at != std::string::npos; at = text.find(forms, at))
      text.replace(at, forms.size(), "\u06CC");
  }
  Caption(desc, std::move(text));
}

void CancelButton::Interact() {
  Post(this, EventID::OnCancel);
}
void CancelButton::RefreshUI() {
  CaptionTerm(desc, "Text_desc_button_cancel");
}

void QuitButton::Interact() {
  Post(this, EventID::OnQuit);
}
void QuitButton::RefreshUI() {
  CaptionTerm(desc, "Text_desc_button_quit");
}

void YesButton::Interact() {
  Post(this, EventID::OnYes);
}
void YesButton::RefreshUI() {
  CaptionTerm(title, "Text_desc_button_yes");
}

void NoButton::Interact() {
  Post(this, EventID::OnNo);
}
void NoButton::RefreshUI() {
  CaptionTerm(title, "Text_desc_button_no");
}

void CloseButton::Interact() {
  DialogControllerExtension::CloseTopDialog(this);
}
void CloseButton::RefreshUI() {
  // The word goes to Caption directly, with no term lookup here as in the other panel buttons.
  Caption(titleClose, ButtonEnums::GetTypeString(textType));
}

// ---- Icon buttons -----------------------------------------------------------------------------

void XButton::Interact() {
  // Listeners get the same event from the cross as from CancelButton, so both ways out of a panel
  // are handled alike.
  Post(this, EventID::OnCancel);
}

void InfoButton::Interact() {
  if (IPopupHost* host = Host(*this)) host->ShowInfo();
}

void OptionsButton::Interact() {
  if (IPopupHost* host = Host(*this)) host->ShowOptions();
}

void PauseButton::Interact() {
  SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
  UIControllerExtension::ShowPausePopup(this);
}

void StatsButton::Interact() {
  SceneExtension::LoadLevel(this, SceneEnums::SceneID::SceneStatistic,
                            engine::LoadSceneMode::Single);
}

void SearchOpponentButton::Interact() {
  if (IPopupHost* host = Host(*this)) host->ShowSearchOpponentPopup();
}
void SearchOpponentButton::RefreshUI() {
  CaptionTerm(text, "Text_title_button_searchopponent");
}

// ---- Navigation -------------------------------------------------------------------------------

void HomeButton::Interact() {
  // Only the following of the room's scene is switched off, and before the load begins; this
  // method does not itself leave the room.
  auto& realtime = GameServices::Realtime();
  // The start menu is this device's alone: the room's screen changes no longer follow.
  if (realtime.InRoom()) realtime.SetAutomaticallySyncScene(false);
  SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
  SceneExtension::LoadLevel(this, SceneEnums::SceneID::SceneStartMenu,
                            engine::LoadSceneMode::Single);
}
void HomeButton::RefreshUI() {
  CaptionTerm(titleHome, "home");
}
void HomeButton::OnPointerDown(engine::PointerEventData& /*event*/) {}
void HomeButton::OnPointerUp(engine::PointerEventData& /*event*/) {}

void DisconnectButton::Interact() {
  // Unlike HomeButton, nothing is done to the room here: the whole departure rests on BackToHome.
  UIControllerExtension::BackToHome(this);
}
void DisconnectButton::RefreshUI() {
  CaptionTerm(title, "Text_desc_button_cancel");
}
void DisconnectButton::OnPointerDown(engine::PointerEventData& /*event*/) {}
void DisconnectButton::OnPointerUp(engine::PointerEventData& /*event*/) {}

void BotButton::RefreshUI() {
  CaptionTerm(title, "play_with_bot");
}

void NavigateSceneButton::Interact() {
  SceneExtension::LoadLevel(this, scene, engine::LoadSceneMode::Single);
}

void NetworkButton::RefreshUI() {
  // The text is written straight to the label, without the language font or the Hindi conversion.
  // A type with no branch below, such as Bot, leaves the label as the layout made it.
  engine::Text* label = titleNetwork.get();
  if (!label) return;
  if (type == NetworkEnums::Type::RealtimeCloud) label->text = "RealtimeCloud";
  if (type == NetworkEnums::Type::RealtimeOffline) label->text = "Offline";
}
