/*
 * Builds the popup host's object tree in code: a full-screen backdrop, a card, the content parts,
 * a row of buttons and a round close button. BuildHost runs from top to bottom and stores each
 * finished piece in a field of the UIController it added to the root, which is how the host
 * reaches them later. Small helpers create a child, round its face and add its label, and
 * PanelButton then attaches the button kind. The two register functions hand the builder to the
 * engine's templates and tell PopupHost how to find the host.
 */
#include "menus/UIControllerTemplate.h"

#include <string>

#include "core/EventDispatcher.h"
#include "engine/core/Engine.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "menus/UIController.h"
#include "online/SearchOpponent.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/TermCaption.h"

namespace {

constexpr int kPopupSortOrder = 50;
constexpr float kPanelWidth = 620;
constexpr float kPanelHeight = 640;
constexpr float kButtonHeight = 104;

// The RectTransform is added here, so callers can fetch it from a new child and use it without a
// null check.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
  engine::GameObject* object = parent->engine().CreateObject(name, parent);
  object->AddComponent<engine::RectTransform>();
  return object;
}

// Returns the image so that a caller can go on to set a gradient, an outline or the raycast flag
// on it.
engine::UiImage* Rounded(engine::GameObject* object, engine::Color color, float radius) {
  auto* image = object->AddComponent<engine::UiImage>();
  image->shape = engine::ImageShape::Rounded;
  image->cornerRadius = radius;
  image->SetColor(color);
  return image;
}

// A panel button: a rounded face that posts its bus event when tapped.
engine::Text* AddLabel(engine::GameObject* object, float size, engine::Color color, int style,
                       bool bestFit = true) {
  auto* label = object->AddComponent<engine::Text>();
  label->fontSize = size;
  label->maxSize = size;
  // Best fit may shrink a caption to half its nominal size and never enlarges it: size 40 gives a
  // range of 20 to 40.
  label->minSize = size * 0.5f;
  label->bestFit = bestFit;
  label->style = style;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->SetColor(color);
  return label;
}

// A panel button's face: rounded, with its caption label "Text" when it is wide enough for one.
struct Face {
  engine::GameObject* object;
  engine::Text* caption;
};

Face PanelFace(engine::GameObject* row, const std::string& name, engine::Color face, float width,
               float dx, const char* shortcut = nullptr) {
  engine::GameObject* object = Child(row, name);
  object->GetComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, width, kButtonHeight,
                                                             dx);
  // The gradient ends 18 percent of the way to black, so a colour channel of 200 fades to 164.
  Rounded(object, face, 30)->gradientTo = engine::Lerp(face, engine::colors::kBlack, 0.18f);
  auto* button = object->AddComponent<engine::Button>();
  if (shortcut) button->AddShortcut(shortcut);
  engine::Text* label = nullptr;
  // Only a face wider than the button height gets a caption. The 250 and 420 wide faces have one;
  // the 76 wide close button does not, and its Face carries a null caption.
  if (width > kButtonHeight) {
    engine::GameObject* caption = Child(object, "Text");
    caption->GetComponent<engine::RectTransform>()->SetStretch({14, 8, 14, 8});
    label = AddLabel(caption, 40, engine::colors::kWhite, engine::kStyleBold);
  }
  return {object, label};
}

// A panel button of one of the game's button kinds, its caption label handed to `caption`.
template <typename Kind>
engine::GameObject* PanelButton(const Face& face, engine::Ref<engine::Text> Kind::*caption) {
  auto* kind = face.object->AddComponent<Kind>();
  if (caption) kind->*caption = face.caption;
  return face.object;
}

engine::GameObject* BuildHost(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(UIController::kTemplateName, parent);
  root->AddComponent<engine::Canvas>()->sortOrder = kPopupSortOrder;
  auto* host = root->AddComponent<UIController>();

  // The backdrop spans the whole canvas. Its Button gets no click action here; together with the
  // image it gives taps beside the card something to land on.
  engine::GameObject* backdrop = Child(root, "BlackScreen");
  backdrop->GetComponent<engine::RectTransform>()->SetStretch();
  backdrop->AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);
  backdrop->AddComponent<engine::Button>();
  host->blackScreen = backdrop;

  engine::GameObject* frame = Child(root, "Main");
  frame->GetComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, kPanelWidth,
                                                            kPanelHeight);
  auto* card = Rounded(frame, GamePalette::kCard, 44);
  card->outlineWidth = 6;
  card->outlineColor = GamePalette::kIdle;
  host->main = frame;

  // The insets leave an area 548 wide (620 - 72) and 434 high (640 - 36 - 170), which ends above
  // the button row.
  engine::GameObject* contents = Child(frame, "PopUpParent");
  contents->GetComponent<engine::RectTransform>()->SetStretch({36, 36, 36, 170});
  host->popUpParent = contents;

  // Places a part at a fixed band of the contents, measured from the top, with the width that
  // remains between the side insets. Several bands overlap: Desc covers 100 to 420 and CountDown
  // 300 to 420, so the parts cannot all be shown together.
  const auto part = [&](const std::string& name, float top, float height) {
    engine::GameObject* object = Child(contents, name);
    object->GetComponent<engine::RectTransform>()->SetTopLeft(0, top, kPanelWidth - 72, height);
    return engine::Ref<engine::GameObject>(object);
  };
  host->title = part("Title", 0, 90);
  AddLabel(host->title.get(), 56, GamePalette::kInk, engine::kStyleBold);
  host->desc = part("Desc", 100, 320);
  AddLabel(host->desc.get(), 36, GamePalette::kInkSoft, engine::kStyleNormal);
  // The alternative to Desc for long text: the size stays at 24 and lines wrap, where Desc shrinks
  // its text to fit.
  host->descWithoutBestFit = part("DescWithoutBestFit", 100, 160);
  AddLabel(host->descWithoutBestFit.get(), 24, GamePalette::kInkSoft, engine::kStyleNormal, false)
      ->wrap = true;
  host->countDown = part("CountDown", 300, 120);
  host->ageCategorySlider = part("AgeCategorySlider", 260, 150);
  host->pictureAndNameEdit = part("PictureAndNameEdit", 100, 220);
  host->flagLanguage = part("FlagLanguage", 100, 130);
  host->infoIcons = part("InfoIcons", 300, 120);
  host->sfxList = part("SfxList", 240, 190);
  host->searchOpponent = part("SearchOpponent", 120, 160);
  SearchOpponentPanel::Build(*host->searchOpponent.get());
  host->adDemand = part("AdDemand", 100, 320);
  host->difficultySelector = part("DifficultySelector", 270, 150);

  engine::GameObject* row = Child(frame, "ListButton");
  // The row starts at 490 and is 130 high, so it ends 20 above the card's lower edge at 640.
  row->GetComponent<engine::RectTransform>()->SetTopLeft(0, kPanelHeight - 150, kPanelWidth, 130);
  host->listButton = row;

  // Paired buttons sit 135 to either side of the middle. Their centres are 270 apart and each is
  // 250 wide, which leaves a gap of 20. Pairs share the same two places, so a popup can show only
  // one button in each.
  const float w = 250;
  host->confirmButton = PanelButton(
      PanelFace(row, "ConfirmButton", GamePalette::kTrue, w, 135, "Return"), &ConfimButton::desc);
  host->cancelButton = PanelButton(
      PanelFace(row, "CancelButton", GamePalette::kFalse, w, -135, "Escape"), &CancelButton::desc);
  host->yesButton =
      PanelButton(PanelFace(row, "YesButton", GamePalette::kTrue, w, 135), &YesButton::title);
  host->noButton =
      PanelButton(PanelFace(row, "NoButton", GamePalette::kFalse, w, -135), &NoButton::title);
  host->continueButton = PanelButton(PanelFace(row, "ContinueButton", GamePalette::kTrue, w, 135),
                                     &ContinueButton::desc);
  host->quitButton =
      PanelButton(PanelFace(row, "QuitButton", GamePalette::kFalse, w, -135), &QuitButton::desc);
  // Retry has no button kind of its own: it posts OnRetry.
  const Face retry = PanelFace(row, "RetryButton", GamePalette::kIdle, w, 135);
  // The caption can be dereferenced because a width of 250 is above the limit in PanelFace. The
  // term is set on a component of the label, not as plain text.
  retry.caption->gameObject().AddComponent<TermCaption>()->term = "Text_desc_button_retry";
  // The click action holds a Ref to the button rather than a raw pointer and checks it on each
  // click, then passes the button as the event's sender.
  engine::Ref<engine::Button> retryRef(retry.object->GetComponent<engine::Button>());
  retry.object->GetComponent<engine::Button>()->onClick.ConnectPersistent([retryRef] {
    if (engine::Button* b = retryRef.get())
      EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnRetry, b);
  });
  host->retryButton = retry.object;
  // The big buttons are centred and 420 wide, so they overlap both places of the paired buttons
  // and are meant to stand alone in the row. They reuse the kinds of the smaller confirm and quit
  // buttons.
  host->bigConfirmButton =
      PanelButton(PanelFace(row, "BigConfirmButton", GamePalette::kTrue, 420, 0, "Return"),
                  &ConfimButton::desc);
  host->bigQuitButton =
      PanelButton(PanelFace(row, "BigQuitButton", GamePalette::kFalse, 420, 0), &QuitButton::desc);
  // Their click actions and captions come with the Infos panel.
  host->policyButton = PanelFace(row, "PolicyButton", GamePalette::kIdle, w, -135).object;
  host->termOfUseButton = PanelFace(row, "TermOfUseButton", GamePalette::kIdle, w, 135).object;

  // The close button: a cross on a round face.
  engine::GameObject* close =
      PanelFace(frame, "XButton", GamePalette::kFalse, 76, 0, "Escape").object;
  close->AddComponent<XButton>();
  // Replaces the place and the height of 104 that PanelFace gave it: the face becomes a 76 by 76
  // square, which the circle shape needs to be round, anchored at a corner of the card.
  close->GetComponent<engine::RectTransform>()->SetAnchored({1, 0}, 76, 76, -24, 24);
  close->GetComponent<engine::UiImage>()->shape = engine::ImageShape::Circle;
  // Two bars of 40 by 9, turned 45 degrees each way, form the cross. They are no raycast targets,
  // so a tap on the cross reaches the button face under it.
  for (const float turn : {45.0f, -45.0f}) {
    engine::GameObject* bar = Child(close, "Bar");
    bar->GetComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, 40, 9);
    bar->transform().localRotation = turn;
    Rounded(bar, engine::colors::kWhite, 4)->raycastTarget = false;
  }
  host->xButton = close;
  return root;
}

}  // namespace

void RegisterUIControllerTemplate(engine::Engine& engine) {
  engine.Templates().Register(UIController::kTemplateName, BuildHost);
  RegisterPopupHost(engine);
}

void RegisterPopupHost(engine::Engine& engine) {
  // The lambda captures nothing and looks the host up on each call, so no pointer to a host is
  // kept here. The create flag chooses between Instance() and Held().
  PopupHost::Register(engine, [](bool create) -> IPopupHost* {
    return create ? UIController::Instance() : UIController::Held();
  });
}
