/*
 * Builds the incoming-challenge popup in code and registers the builder under the popup's name.
 * The builder lays a centred card over a full-size backdrop, then adds the InviteRoomPopup
 * component and hands it references to the parts it changes later. Captions come by two routes:
 * the refuse button gets a term, while the accept caption and the sentence are filled in by the
 * component. Clicks go straight to the component's Accept and Refuse.
 */
#include "friends/InviteRoomPopupTemplate.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "friends/InviteRoomPopup.h"
#include "uikit/GamePalette.h"
#include "uikit/SkeletonGraphic.h"
#include "uikit/TermCaption.h"
#include "uikit/UiKit.h"

namespace {

// The rectangles below are worked out for a card 600 wide: the buttons span 50 to 285 and 315 to
// 550, which leaves margins of 50 and a gap of 30. A new width means placing them again.
constexpr float kCardWidth = 600;
constexpr float kCardHeight = 600;

// A rounded button with its caption in the label "Text" (a term, when given).
engine::Button* CardButton(engine::GameObject* card, const char* name, engine::RectF r,
                           engine::Color face, engine::Color deep, const char* term) {
  engine::GameObject* object = UiKit::Node(*card, name, r);
  auto* image = object->AddComponent<engine::UiImage>();
  image->shape = engine::ImageShape::Rounded;
  // Half the height as radius turns the ends into half circles: 48 for the 96 high buttons.
  image->cornerRadius = r.h / 2;
  image->SetColor(face);
  image->gradientTo = deep;
  auto* button = object->AddComponent<engine::Button>();
  engine::Text* caption = UiKit::Label(*object, "Text", {0, 0, r.w, r.h}, 40,
                                       engine::colors::kWhite, {.style = engine::kStyleBold});
  caption->GetComponent<engine::RectTransform>()->SetStretch({12, 6, 12, 6});
  // Without a term the caption is left for other code to fill, as InviteRoomPopup::OnEnable does
  // for the accept button.
  if (term) caption->gameObject().AddComponent<TermCaption>()->term = term;
  return button;
}

engine::GameObject* BuildInviteRoom(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(InviteRoomPopup::kPopupName, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  auto* popup = root->AddComponent<engine::Popup>();
  // InviteRoomPopup::OnEnable reads this value back as the length of the countdown, so 15 seconds
  // here gives a bar that runs from 15 to 0.
  popup->autoHideAfter = kInviteRoomAutoHideSeconds;
  root->AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);

  engine::GameObject* frame = e.CreateObject("Frame", root);
  frame->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, kCardWidth, kCardHeight);
  auto* face = frame->AddComponent<engine::UiImage>();
  face->shape = engine::ImageShape::Rounded;
  face->cornerRadius = 48;
  face->SetColor(GamePalette::kCard);
  face->gradientTo = GamePalette::kCardShade;
  face->outlineWidth = 8;
  face->outlineColor = GamePalette::kTime;

  // The mascot, glad of the challenge, on an amber disc.
  engine::GameObject* halo = UiKit::Node(*frame, "Halo", {200, 36, 200, 200});
  auto* disc = halo->AddComponent<engine::UiImage>();
  disc->shape = engine::ImageShape::Circle;
  disc->SetColor({255, 240, 206, 255});
  disc->raycastTarget = false;
  auto* brain = UiKit::Node(*frame, "Brain", {210, 46, 180, 170})->AddComponent<SkeletonGraphic>();
  brain->raycastTarget = false;
  brain->SetAnimation(0, "dung", true);

  engine::Text* description = UiKit::Label(*frame, "Description", {40, 250, kCardWidth - 80, 110},
                                           40, GamePalette::kInk, {.style = engine::kStyleBold});

  // The time left to answer, running down.
  engine::Slider* slider = engine::ui::CreateSlider(*frame, "TimeSlider", {70, 384, 460, 24});
  // Display only: InviteRoomPopup::Update counts down from the slider's current value, so dragging
  // the bar would falsify the time shown.
  slider->SetInteractable(false);
  if (auto* track = slider->GetComponent<engine::UiImage>()) track->SetColor({236, 230, 214, 255});
  // The fill and the handle are found by child name; a part that is not found is skipped and keeps
  // its look.
  if (engine::GameObject* fill = slider->gameObject().Find("Fill Area/Fill")) {
    auto* image = fill->GetComponent<engine::UiImage>();
    image->SetColor(GamePalette::kTime);
    image->gradientTo = GamePalette::kTimeDeep;
  }
  if (engine::GameObject* handle = slider->gameObject().Find("Handle")) {
    handle->GetComponent<engine::UiImage>()->outlineColor = GamePalette::kTimeDeep;
  }

  engine::Button* refuse =
      CardButton(frame, "RefuseButton", {50, 456, 235, 96}, GamePalette::kFalse,
                 GamePalette::kFalseDeep, "Text_desc_button_cancel");
  refuse->AddShortcut("Escape");
  engine::Button* accept = CardButton(frame, "AcceptButton", {315, 456, 235, 96},
                                      GamePalette::kTrue, GamePalette::kTrueDeep, nullptr);
  accept->AddShortcut("Return");

  auto* content = root->AddComponent<InviteRoomPopup>();
  content->popup = popup;
  content->timeSlider = slider;
  content->description = description;
  // Relies on CardButton naming its label "Text", so the two names must change together.
  content->acceptText = accept->gameObject().Find("Text")->GetComponent<engine::Text>();
  // The handlers hold a Ref and look it up on each click, so a click that comes after the
  // component is gone does nothing.
  engine::Ref<InviteRoomPopup> target(content);
  accept->onClick.Connect([target] {
    if (InviteRoomPopup* p = target.get()) p->Accept();
  });
  refuse->onClick.Connect([target] {
    if (InviteRoomPopup* p = target.get()) {
      // Refuse only answers and does not close, unlike Accept, so the handler hides the popup
      // itself. Answering first also means that the Refuse call in OnDisable sends nothing more.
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
