/*
 * Builds the give-up popup in code and carries out its two choices. RegisterTemplate gives the
 * popup service the builder, which wires the buttons to CancelAbandon and GiveUp. Show prepares
 * each showing and records the scene load count, and Update compares that count to notice a change
 * of screen. GiveUp reports the local player's actor number either to the room's master client or
 * to the local event dispatcher.
 */
#include "match_screens/AbandonPopup.h"

#include <any>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PopupHost.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "hosted/realtime/RealtimeClient.h"
#include "uikit/GamePalette.h"
#include "uikit/PopupCards.h"
#include "uikit/UiKit.h"

namespace {

using EventEnums::EventID;

engine::GameObject* BuildAbandon(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(AbandonPopup::kPopupName, parent);
  engine::GameObject* card = PopupCards::Card(*root, 600, 560, GamePalette::kFalse);
  auto* popup = root->AddComponent<AbandonPopup>();
  // The sign: a white flag on a coral disc.
  engine::GameObject* badge = PopupCards::Badge(*card, GamePalette::kFalse);
  engine::GameObject* pole = UiKit::Node(*badge, "Pole", {40, 30, 10, 76});
  // The pole and the flag are decoration, so they take no pointer hits.
  pole->AddComponent<engine::UiImage>()->raycastTarget = false;
  engine::GameObject* flag = UiKit::Node(*badge, "Flag", {50, 32, 46, 38});
  auto* cloth = flag->AddComponent<engine::UiImage>();
  cloth->shape = engine::ImageShape::Rounded;
  cloth->cornerRadius = 8;
  cloth->raycastTarget = false;

  popup->title = UiKit::Label(*card, "Title", {40, 90, 520, 100}, 56, GamePalette::kInk,
                              {.style = engine::kStyleBold});
  popup->desc = UiKit::Label(*card, "Desc", {50, 200, 500, 140}, 36, GamePalette::kInkSoft);
  // The click handlers hold a Ref and check it on each click, so a click that finds the popup gone
  // does nothing.
  engine::Ref<AbandonPopup> self(popup);
  // The two buttons fill the 600-wide card evenly: 50 to 290 and 310 to 550, with a gap of 20
  // between them.
  engine::Button* cancel = PopupCards::Button(*card, "CancelButton", {50, 390, 240, 104},
                                              GamePalette::kTrue, "Text_desc_button_cancel");
  cancel->AddShortcut("Escape");
  cancel->onClick.ConnectPersistent([self] {
    if (AbandonPopup* p = self.get()) p->CancelAbandon();
  });
  engine::Button* confirm = PopupCards::Button(*card, "ConfirmButton", {310, 390, 240, 104},
                                               GamePalette::kFalse, "Text_desc_button_confirm");
  confirm->onClick.ConnectPersistent([self] {
    if (AbandonPopup* p = self.get()) p->GiveUp();
  });
  // Kept so that Show can enable the button again and GiveUp can disable it.
  popup->confirmButton = confirm;
  return root;
}

}  // namespace

void AbandonPopup::RegisterTemplate(engine::Engine& engine) {
  engine::Popups::Of(engine).Register(kPopupName, BuildAbandon);
}

void AbandonPopup::Show() {
  BasePopup::Show();
  shownAtLoad_ = engine().Scenes().loadCount();
  // GiveUp leaves the button disabled, so a popup shown again would otherwise refuse the tap.
  if (engine::Button* confirm = confirmButton.get()) confirm->SetInteractable(true);
  // The field is a general Graphic. The cast gives null for an empty reference or another kind of
  // graphic, and the text is then left alone.
  if (auto* label = dynamic_cast<engine::Text*>(title.get())) {
    TextExtension::SetText(label, GameText::Translate("Text_title_popup_abandon", false),
                           label->style, label->fontSize, nullptr, true);
  }
  if (auto* label = dynamic_cast<engine::Text*>(desc.get())) {
    TextExtension::SetText(label, GameText::Translate("Text_desc_popup_abandon", true),
                           label->style, label->fontSize, nullptr, true);
  }
}

void AbandonPopup::Update() {
  // The popup belongs to the match it was opened on: a new screen closes it.
  if (engine().Scenes().loadCount() == shownAtLoad_) return;
  // Storing the new count before hiding makes the next frames return early, so one screen change
  // hides the popup once.
  shownAtLoad_ = engine().Scenes().loadCount();
  Hide();
}

void AbandonPopup::CancelAbandon() {
  Hide();
}

// The button's interactable state serves as the once-only latch, so no separate flag is needed.
// Without a button reference there is no latch and the event is sent on each call.
void AbandonPopup::GiveUp() {
  if (engine::Button* confirm = confirmButton.get()) {
    if (!confirm->interactable()) return;
    confirm->SetInteractable(false);
  }
  auto& realtime = GameServices::Realtime();
  const std::int32_t actor = realtime.LocalPlayer().actorNumber;
  // Both conditions are needed: a connected client outside a room has no master client to end the
  // match, so that case takes the local path too.
  if (realtime.IsConnected() && realtime.InRoom()) {
    RealtimeNetworkExtension::RaiseEvent(this, EventID::OnAbandon, std::any(actor),
                                         hosted::realtime::SendOptions{},
                                         hosted::realtime::ReceiverGroup::MasterClient);
  } else {
    EventDispatcherExtension::PostEvent(this, EventID::OnEndGame, this, std::any(actor));
  }
}

void AbandonButton::Interact() {
  // Without a popup host the tap does nothing.
  if (IPopupHost* host = PopupHost::Instance(engine())) host->ShowAbandonPopUp();
}
