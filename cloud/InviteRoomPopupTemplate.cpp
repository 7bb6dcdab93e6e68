/*
 * Builds the room invitation popup and registers the builder under the popup's name. The builder
 * lays out the panel, connects the widgets to an InviteRoomPopup component and routes the two
 * buttons to its Accept and Refuse.
 */
#include "cloud/InviteRoomPopupTemplate.h"

#include "cloud/InviteRoomPopup.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"

namespace {

engine::GameObject* BuildInviteRoom(engine::Engine& /*e*/, engine::GameObject* parent) {
  using engine::RectF;
  namespace ui = engine::ui;
  engine::GameObject* root =
      ui::CreatePanel(*parent, InviteRoomPopup::kPopupName, RectF{0, 0, 720, 1280});
  auto* popup = root->AddComponent<engine::Popup>();
  popup->autoHideAfter = kInviteRoomAutoHideSeconds;
  ui::CreateImage(*root, "Backdrop", RectF{0, 0, 720, 1280}, engine::Color{0, 0, 0, 150});
  // Centred on the 720 by 1280 panel: 70 + 580 + 70 across and 420 + 440 + 420 down.
  engine::GameObject* frame = ui::CreatePanel(*root, "Frame", RectF{70, 420, 580, 440});
  ui::CreateImage(*frame, "Background", RectF{0, 0, 580, 440}, engine::Color{255, 248, 231, 255});
  engine::Text* title = ui::CreateText(*frame, "Title", RectF{20, 20, 540, 60}, "", 36,
                                       engine::Color{60, 60, 90, 255});
  title->style = engine::kStyleBold;
  engine::Text* description = ui::CreateText(*frame, "Description", RectF{30, 90, 520, 130}, "", 30,
                                             engine::Color{60, 60, 90, 255});
  engine::Slider* slider = ui::CreateSlider(*frame, "TimeSlider", RectF{40, 240, 500, 28});
  // The slider only shows the time, so the player must not be able to drag it.
  slider->SetInteractable(false);
  engine::Button* refuse = ui::CreateButton(*frame, "RefuseButton", RectF{40, 310, 230, 90}, "X",
                                            engine::Color{229, 83, 83, 255});
  engine::Button* accept = ui::CreateButton(*frame, "AcceptButton", RectF{310, 310, 230, 90}, "",
                                            engine::Color{76, 175, 80, 255});

  auto* content = root->AddComponent<InviteRoomPopup>();
  content->popup = popup;
  content->timeSlider = slider;
  content->description = description;
  // Depends on CreateButton giving the button a child named "Text" that holds the label.
  content->acceptText = accept->gameObject().Find("Text")->GetComponent<engine::Text>();
  // The listeners hold a Ref and test it on each click, so a click after the component is gone
  // does nothing.
  engine::Ref<InviteRoomPopup> target(content);
  accept->onClick.AddListener([target] {
    if (InviteRoomPopup* p = target.get()) p->Accept();
  });
  // Unlike the accept listener, this one hides the popup itself. Refuse runs first, and the
  // component must still exist afterwards because its engine is used to find the popups.
  refuse->onClick.AddListener([target] {
    if (InviteRoomPopup* p = target.get()) {
      p->Refuse();
      engine::Popups::Of(p->engine()).Hide(InviteRoomPopup::kPopupName);
    }
  });
  return root;
}

}  // namespace

void RegisterInviteRoomPopup(engine::Engine& engine) {
  engine::Popups::Of(engine).Register(InviteRoomPopup::kPopupName, BuildInviteRoom);
}
