/*
 * Builds in code the object trees of the profile and settings screen, the sharing popup and the
 * avatar chooser window, and fills three parts of the popup host's panel. A builder creates
 * widgets at fixed rectangles, attaches the components that give them behaviour and writes the
 * widgets into those components' fields; after that, the components and the click handlers do the
 * work. On the settings screen one ProfileMenu is created first and passed to the card builders,
 * which store in it the captions it has to keep translated. Click handlers outlive the builder
 * call, so they hold a Ref and test it, or hold the engine by reference, which must then outlive
 * the screens.
 */
#include "profile/ProfileScreens.h"

#include "core/AvatarDrawings.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/DeviceServices.h"
#include "engine/popup/Popups.h"
#include "engine/popup/ProgressIndicator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "profile/AvatarChoice.h"
#include "profile/LanguageSelectors.h"
#include "profile/ProfileEditing.h"
#include "profile/ProfileWidgets.h"
#include "profile/SettingsControls.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/MirroredRow.h"
#include "uikit/UiKit.h"

namespace ProfileScreens {
namespace {

using engine::TextAlign;

// Makes a one-line label that shrinks to fit instead of wrapping: size 40 may go down to 24, which
// is 60 percent. UiKit's own shrinking is passed as 0 because the best-fit fields set here take
// over. The pointer is returned so that callers can store it or attach more components to the same
// object.
engine::Text* Caption(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                      float size, engine::Color color, TextAlign align = TextAlign::MiddleLeft) {
  engine::Text* label =
      UiKit::Label(parent, name, rect, size, color, {.align = align, .shrinkTo = 0, .wrap = false});
  label->bestFit = true;
  label->maxSize = size;
  label->minSize = size * 0.6f;
  return label;
}

// Finds the caption through the child named "Text", so it depends on that name. The result is null
// when the child or its Text component is missing. Several callers attach a component to the
// result straight away and so rely on the button having been built with a caption.
engine::Text* CaptionOf(engine::Button& button) {
  engine::GameObject* text = button.gameObject().Find("Text");
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

// A button whose caption fits on one line.
engine::Button* WideButton(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                           engine::Color face, float size, const char* shortcut = nullptr) {
  // The caption starts empty; callers hand its Text to ProfileMenu, a TermLabel or another
  // component that supplies the words.
  engine::Button* button = MenuWidgets::Button(parent, name, rect, "", face, size, shortcut);
  if (engine::Text* caption = CaptionOf(*button)) {
    // Button captions may shrink further than plain ones, to half size, so 28 can go down to 14
    // before a long translation stops fitting.
    caption->bestFit = true;
    caption->maxSize = size;
    caption->minSize = size * 0.5f;
    caption->wrap = false;
    caption->GetComponent<engine::RectTransform>()->SetStretch({14, 6, 14, 6});
  }
  return button;
}

// Makes two siblings under the parent, not a nested pair: a ring named with the suffix "Ring" and
// the picture inset by 6 on each side. A rect of {24, 26, 176, 176} gives a picture at {30, 32,
// 164, 164}. Only the picture is returned, so code that moves it must also find the ring by name.
// The corner radius is half the width, which suits square rects.
engine::UiImage* RoundPicture(engine::GameObject& parent, const std::string& name,
                              engine::RectF rect) {
  engine::UiImage* ring =
      MenuWidgets::Card(parent, name + "Ring", rect, GamePalette::kIdle, rect.w / 2);
  ring->shape = engine::ImageShape::Circle;
  ring->raycastTarget = false;
  engine::UiImage* picture = engine::ui::CreateImage(
      parent, name, {rect.x + 6, rect.y + 6, rect.w - 12, rect.h - 12}, engine::colors::kWhite);
  picture->shape = engine::ImageShape::Circle;
  picture->preserveAspect = true;
  return picture;
}

// Does nothing on a device that has no link service.
void OpenLink(const std::string& url) {
  if (auto& links = GameServices::Device().links) links->Open(url);
}

// A row of the sound card: its caption and a slide switch at the right.
template <typename ToggleComponent>
engine::Text* SwitchRow(engine::GameObject& parent, const std::string& name, float y, float width) {
  // Positions follow from the row width and leave 24 free at both ends. For 660 the caption spans
  // 24 to 504 and the switch 516 to 636; for 548 the switch spans 404 to 524. The switch is 52
  // high and starts 4 lower, which centres it in the 60 high row.
  engine::Text* caption = Caption(parent, name, {24, y, width - 180, 60}, 32, GamePalette::kInk);
  ProfileWidgets::SwitchParts parts =
      ProfileWidgets::Switch(parent, name + "Toggle", {width - 144, y + 4, 120, 52});
  // The template argument decides which setting the switch controls; the type needs `toggle` and
  // `progress` members.
  auto* control = parts.toggle->gameObject().AddComponent<ToggleComponent>();
  control->toggle = parts.toggle;
  control->progress = parts.progress;
  // The row component sits on the caption rather than on the parent, because one parent holds
  // several of these rows and each needs its own pair and width.
  auto* row = caption->gameObject().AddComponent<MirroredRow>();
  row->Set({&caption->gameObject(), &parts.toggle->gameObject()}, width);
  return caption;
}

// ---- The profile and settings screen ----------------------------------------------------------

void BuildIdentityCard(engine::GameObject& root, ProfileMenu& menu) {
  // Builds the card with the picture, the nickname and the field that edits it. The NameEdit
  // component on the field is given the widgets it works with, so those created after it are
  // assigned further down.
  engine::UiImage* card =
      MenuWidgets::Card(root, "IdentityCard", {30, 176, 660, 300}, GamePalette::kCard, 40);
  engine::GameObject& c = card->gameObject();
  auto* display = c.AddComponent<AvatarDisplay>();
  display->image = RoundPicture(c, "Avatar", {24, 26, 176, 176});

  engine::Text* nickname = Caption(c, "Nickname", {222, 24, 414, 64}, 40, GamePalette::kInk);
  nickname->style = engine::kStyleBold;
  nickname->gameObject().AddComponent<Header>()->label = nickname;
  // A long press on the name copies it.
  nickname->raycastTarget = true;
  nickname->gameObject().AddComponent<CopyArea>();

  menu.myNameIs = Caption(c, "MyNameIs", {222, 92, 414, 36}, 24, GamePalette::kInkSoft);
  engine::InputField* field = engine::ui::CreateInputField(c, "NameField", {222, 132, 330, 76}, "");
  if (auto* face = field->GetComponent<engine::UiImage>()) {
    face->SetColor(GamePalette::kCardShade);
    face->outlineColor = GamePalette::kIdle;
    face->cornerRadius = 24;
  }
  // The limit bounds the length from above; the lower bound is NameEdit's `minLength` of 4.
  field->SetCharacterLimit(24);
  field->textComponent->SetColor(GamePalette::kInk);
  field->textComponent->fontSize = 32;
  field->placeholder->fontSize = 32;
  field->placeholder->style = engine::kStyleNormal;
  // The identity string (nickname, "#" and the id) shows whole, smaller when it is long.
  field->placeholder->wrap = false;
  field->placeholder->bestFit = true;
  field->placeholder->maxSize = 32;
  field->placeholder->minSize = 14;
  auto* edit = field->gameObject().AddComponent<NameEdit>();
  edit->playerNameField = field;
  edit->placeHolder = field->placeholder;
  // The tick and the copy button take the same place beside the field: the tick's 566 to 628 lies
  // inside the button's 562 to 638. NameEdit therefore gets references to both, to switch them on
  // and off.
  edit->validMark = ProfileWidgets::Tick(c, "ValidMark", {566, 139, 62, 62});
  engine::Button* copy =
      MenuWidgets::Button(c, "CopyButton", {562, 132, 76, 76}, "", GamePalette::kIdle, 28);
  if (engine::GameObject* text = copy->gameObject().Find("Text")) {
    text->AddComponent<TermLabel>()->term = "Text_desc_button_copyid";
  }
  copy->gameObject().AddComponent<CopyButton>();
  edit->copyButton = &copy->gameObject();
  engine::Text* message =
      UiKit::Label(c, "ValidCheck", {222, 214, 414, 70}, 24, GamePalette::kFalseDeep,
                   {.align = TextAlign::UpperLeft, .shrinkTo = 0, .wrap = false});
  // Wrapping is turned on after creation so that a longer message can break into lines within the
  // 414 wide box.
  message->wrap = true;
  edit->validCheck = message;
  // In a right-to-left language the picture stands at the right and the name's column left of it.
  auto* row = c.AddComponent<MirroredRow>();
  // The ring has no pointer here and is looked up as "AvatarRing", the name RoundPicture derives
  // from "Avatar"; renaming the picture means changing this lookup too. Anything added to the card
  // that should change sides belongs in this list. 660 is the card's width, the space the rects
  // are measured in.
  row->Set({c.Find("AvatarRing"), &display->image->gameObject(), &nickname->gameObject(),
            &menu.myNameIs->gameObject(), &field->gameObject(), edit->validMark.get(),
            &copy->gameObject(), &message->gameObject()},
           660);
}

// Builds the overlay in which a drawing is picked. It covers the whole frame and is finished in
// full before being hidden at the end; the button of the picture card shows it again.
void BuildAvatarGrid(engine::GameObject& root, ProfileMenu& menu) {
  engine::GameObject* panel =
      engine::ui::CreatePanel(root, "SelectAvatarPanel", engine::Canvas::FrameRect());
  auto* dim = panel->AddComponent<engine::UiImage>();
  dim->SetColor(GamePalette::kBackdrop);
  engine::UiImage* card =
      MenuWidgets::Card(*panel, "Card", {60, 180, 600, 880}, GamePalette::kCard, 44);
  engine::GameObject& c = card->gameObject();
  menu.selectAvatarTitle =
      Caption(c, "Title", {130, 24, 340, 70}, 44, GamePalette::kInk, TextAlign::MiddleCenter);
  menu.selectAvatarTitle->style = engine::kStyleBold;
  engine::GameObject* list = engine::ui::CreatePanel(c, "List", {45, 120, 510, 510});
  auto* grid = list->AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {150, 150};
  grid->cellSpacing = {30, 30};
  // Three cells of 150 and two gaps of 30 make 510, exactly the width of the list. The height is
  // also 510, so three rows, or nine drawings, fill it; the card needs a new layout for more.
  grid->columns = 3;
  auto* view = c.AddComponent<SelectDefaultAvatarView>();
  view->list = list;
  // The picture in use, photo or drawing, at the card's corner.
  view->currentAvatarImage = RoundPicture(c, "CurrentAvatar", {30, 14, 92, 92});
  // The view receives a function that builds one cell under a given parent, not finished cells. It
  // returns the DefaultAvatarButton, with its picture and outline already assigned. The picture is
  // inset by 10 within the 150 wide outline circle, which leaves a rim of 10 visible around it.
  view->defaultAvatarButton = [](engine::GameObject& parent) {
    engine::GameObject* cell = engine::ui::CreatePanel(parent, "DefaultAvatar", {0, 0, 150, 150});
    engine::UiImage* outline =
        MenuWidgets::Card(*cell, "Outline", {0, 0, 150, 150}, GamePalette::kTime, 75);
    outline->shape = engine::ImageShape::Circle;
    outline->raycastTarget = false;
    engine::UiImage* picture =
        engine::ui::CreateImage(*cell, "Picture", {10, 10, 130, 130}, engine::colors::kWhite);
    picture->shape = engine::ImageShape::Circle;
    // The clear image gives the cell itself a surface for the button without drawing anything over
    // the picture.
    cell->AddComponent<engine::UiImage>()->SetColor(engine::colors::kClear);
    cell->AddComponent<engine::Button>();
    auto* button = cell->AddComponent<DefaultAvatarButton>();
    button->tex = picture;
    button->outline = outline;
    return button;
  };
  // The handler keeps a Ref, not the raw pointer, so a click after the panel is gone finds null
  // and does nothing.
  engine::Ref<engine::GameObject> self(panel);
  engine::Button* done =
      WideButton(c, "DoneButton", {150, 700, 300, 110}, GamePalette::kTrue, 40, "Escape");
  CaptionOf(*done)->gameObject().AddComponent<TermLabel>()->term = "Text_desc_button_confirm";
  done->onClick.ConnectPersistent([self] {
    if (engine::GameObject* p = self.get()) p->SetActive(false);
  });
  panel->SetActive(false);
}

// Builds the card with the three ways to a picture. The buttons are 196 wide with gaps of 12: they
// start at 24, 232 and 440, and the last ends at 636, leaving the same 24 margin at the right.
void BuildPictureCard(engine::GameObject& root, ProfileMenu& menu) {
  engine::UiImage* card =
      MenuWidgets::Card(root, "PictureCard", {30, 494, 660, 176}, GamePalette::kCard, 40);
  engine::GameObject& c = card->gameObject();
  menu.selectProfilePictureTitle =
      Caption(c, "Title", {24, 12, 612, 44}, 30, GamePalette::kInkSoft);
  menu.selectProfilePictureTitle->style = engine::kStyleBold;
  engine::Button* camera =
      WideButton(c, "TakeCameraButton", {24, 66, 196, 92}, GamePalette::kTime, 28);
  camera->gameObject().AddComponent<TakeCameraButton>();
  menu.takePhotoTitle = CaptionOf(*camera);
  engine::Button* gallery =
      WideButton(c, "GalleryButton", {232, 66, 196, 92}, GamePalette::kIdle, 28);
  gallery->gameObject().AddComponent<GalleryButton>();
  // ProfileMenu has no field for this caption, so a TermLabel supplies its text, unlike the
  // captions of the two neighbouring buttons.
  CaptionOf(*gallery)->gameObject().AddComponent<TermLabel>()->term = "Text_tab_title_picture";
  engine::Button* drawings =
      WideButton(c, "SelectAvatarButton", {440, 66, 196, 92}, GamePalette::kTrue, 28);
  menu.selectAvatarButtonTitle = CaptionOf(*drawings);
  // The three ways to a picture read in the language's direction.
  auto* row = c.AddComponent<MirroredRow>();
  row->Set({&camera->gameObject(), &gallery->gameObject(), &drawings->gameObject()}, 660);
  engine::Ref<engine::GameObject> rootRef(&root);
  // The panel is looked up by name at the click, not now, because BuildSettings creates it after
  // this card. The name must match the one used in BuildAvatarGrid. If the root or the panel
  // cannot be found, the click has no effect.
  drawings->onClick.ConnectPersistent([rootRef] {
    engine::GameObject* r = rootRef.get();
    if (engine::GameObject* panel = r ? r->Find("SelectAvatarPanel") : nullptr)
      panel->SetActive(true);
  });
}

// Builds the language chooser and the three switches. The chooser is a clear box that carries the
// Dropdown and LanguageDropdown components, with the backgrounds, flag, name and arrow as its
// children.
void BuildSoundCard(engine::GameObject& root, ProfileMenu& menu) {
  engine::UiImage* card =
      MenuWidgets::Card(root, "SoundCard", {30, 688, 660, 300}, GamePalette::kCard, 40);
  engine::GameObject& c = card->gameObject();
  menu.iSpeak = Caption(c, "ISpeak", {24, 18, 240, 64}, 32, GamePalette::kInk);
  engine::UiImage* box =
      MenuWidgets::Card(c, "LanguageDropdown", {272, 16, 364, 68}, engine::colors::kClear, 24);
  // The closed look and the open one, swapped while the list is open.
  engine::UiImage* closed = MenuWidgets::Card(box->gameObject(), "Background1", {0, 0, 364, 68},
                                              GamePalette::kCardShade, 24);
  // The decorations do not take taps themselves, which leaves them to the box that holds the
  // dropdown.
  closed->raycastTarget = false;
  engine::UiImage* open =
      MenuWidgets::Card(box->gameObject(), "Background2", {0, 0, 364, 68}, GamePalette::kCard, 24);
  open->outlineWidth = 4;
  open->outlineColor = GamePalette::kIdle;
  open->raycastTarget = false;
  auto* dropdown = box->gameObject().AddComponent<engine::Dropdown>();
  dropdown->captionImage =
      engine::ui::CreateImage(box->gameObject(), "Flag", {14, 14, 60, 40}, engine::colors::kWhite);
  dropdown->captionImage->preserveAspect = true;
  dropdown->captionImage->raycastTarget = false;
  engine::Text* shown =
      UiKit::Label(box->gameObject(), "Label", {86, 0, 230, 68}, 28, GamePalette::kInk,
                   {.align = TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  // The language name is shown literally, without reading markup in it.
  shown->richText = false;
  shown->raycastTarget = false;
  dropdown->captionText = shown;
  UiKit::Label(box->gameObject(), "Arrow", {318, 0, 40, 68}, 28, GamePalette::kIdle,
               UiKit::kMenuText, "v");
  // The open list is at most 8 items of 72 high, so 576 before further languages have to be
  // scrolled to.
  dropdown->itemHeight = 72;
  dropdown->maxVisibleItems = 8;
  dropdown->listColor = GamePalette::kCard;
  dropdown->itemTextColor = GamePalette::kInk;
  dropdown->selectedColor = GamePalette::kCardShade;
  auto* language = box->gameObject().AddComponent<LanguageDropdown>();
  language->dropDown = dropdown;
  language->background1 = &closed->gameObject();
  language->background2 = &open->gameObject();
  // This row covers only the language line; SwitchRow gives the three lines below their own.
  auto* row = c.AddComponent<MirroredRow>();
  row->Set({&menu.iSpeak->gameObject(), &box->gameObject()}, 660);
  // The rows are 60 high and 66 apart, so the last one ends at 292 inside the 300 high card. A
  // fourth row would need a taller card and would push the cards below it down.
  menu.soundEffects = SwitchRow<SoundToggle>(c, "SoundEffects", 100, 660);
  menu.music = SwitchRow<MusicToggle>(c, "Music", 166, 660);
  menu.vibrations = SwitchRow<VibrationToggle>(c, "Vibrations", 232, 660);
}

// Builds the read-only summary of the game settings as three lines, titles from 24 to 324 and
// values right-aligned from 330 to 636. SettingsInfo holds the six texts; the ProfileMenu is not
// involved.
void BuildSummaryCard(engine::GameObject& root) {
  engine::UiImage* card =
      MenuWidgets::Card(root, "SettingsInfo", {30, 1006, 660, 140}, GamePalette::kCard, 40);
  engine::GameObject& c = card->gameObject();
  auto* info = c.AddComponent<SettingsInfo>();
  info->settings = Caption(c, "Settings", {24, 8, 300, 42}, 30, GamePalette::kIdleDeep);
  info->difficulty =
      Caption(c, "Difficulty", {330, 8, 306, 42}, 28, GamePalette::kInk, TextAlign::MiddleRight);
  info->gameModeTitle = Caption(c, "GameModeTitle", {24, 52, 300, 38}, 26, GamePalette::kInkSoft);
  info->gameMode =
      Caption(c, "GameMode", {330, 52, 306, 38}, 26, GamePalette::kInk, TextAlign::MiddleRight);
  info->canculationTypeTitle =
      Caption(c, "CalculationTypeTitle", {24, 92, 300, 38}, 26, GamePalette::kInkSoft);
  info->mathSymbols =
      Caption(c, "MathSymbols", {330, 92, 306, 38}, 30, GamePalette::kInk, TextAlign::MiddleRight);
  info->mathSymbols->style = engine::kStyleBold;
  // Each title and its value change sides in a right-to-left language.
  const std::pair<engine::Text*, engine::Text*> rows[] = {
      {info->settings.get(), info->difficulty.get()},
      {info->gameModeTitle.get(), info->gameMode.get()},
      {info->canculationTypeTitle.get(), info->mathSymbols.get()}};
  for (const auto& [title, value] : rows) {
    // The component goes on the title, so that the three lines of this card are mirrored
    // independently of each other.
    auto* row = title->gameObject().AddComponent<MirroredRow>();
    row->Set({&title->gameObject(), &value->gameObject()}, 660);
  }
}

// Builds the bottom row of three buttons, 212 wide with gaps of 12: 30 to 242, 254 to 466 and 478
// to 690.
void BuildLinks(engine::GameObject& root, ProfileMenu& menu) {
  engine::Button* rate =
      WideButton(root, "RateUsButton", {30, 1164, 212, 92}, GamePalette::kTime, 28);
  // The same caption is held by both RateUsButton and ProfileMenu, so a change to how either
  // writes it affects the other.
  rate->gameObject().AddComponent<RateUsButton>()->text = CaptionOf(*rate);
  menu.rateUs = CaptionOf(*rate);
  engine::Button* privacy =
      WideButton(root, "PrivacyPolicyButton", {254, 1164, 212, 92}, GamePalette::kIdleDeep, 24);
  // The address is read at the click, not while building, so a configuration value that arrives or
  // changes later is still used.
  privacy->onClick.ConnectPersistent([] { OpenLink(GameConfig::REMOTE_PP_URL()); });
  menu.privacyPolicy = CaptionOf(*privacy);
  engine::Button* terms =
      WideButton(root, "TermOfUseButton", {478, 1164, 212, 92}, GamePalette::kIdleDeep, 24);
  terms->onClick.ConnectPersistent([] { OpenLink(GameConfig::REMOTE_TOU_URL()); });
  menu.termOfUse = CaptionOf(*terms);
}

}  // namespace

// Builds the whole screen under the popup name that the close button later hides, so both must use
// the same constant. The cards are stacked with gaps of 18: 176 to 476, 494 to 670, 688 to 988,
// 1006 to 1146, then the links from 1164. Changing one height means moving those below it.
engine::GameObject* BuildSettings(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(SettingsButton::kPopupName, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  root->AddComponent<engine::Popup>();
  engine::UiImage* field = root->AddComponent<engine::UiImage>();
  field->SetColor(GamePalette::kBackgroundTop);
  field->gradientTo = GamePalette::kBackgroundBottom;
  // Must exist before the cards are built, because their builders write captions into it.
  auto* menu = root->AddComponent<ProfileMenu>();
  engine::Text* title = ProfileWidgets::TopBar(
      *root, "CloseButton", [&e] { engine::Popups::Of(e).Hide(SettingsButton::kPopupName); });
  title->gameObject().AddComponent<TermLabel>()->term = "settings";
  engine::UiImage* flag =
      engine::ui::CreateImage(*root, "LanguageFlag", {606, 74, 84, 56}, engine::colors::kWhite);
  flag->preserveAspect = true;
  flag->gameObject().AddComponent<LanguageFlag>()->flag = flag;
  BuildIdentityCard(*root, *menu);
  BuildPictureCard(*root, *menu);
  BuildSoundCard(*root, *menu);
  BuildSummaryCard(*root);
  BuildLinks(*root, *menu);
  // The chooser comes last, after the cards it has to cover.
  BuildAvatarGrid(*root, *menu);
  return root;
}

// ---- The sharing popup ------------------------------------------------------------------------

namespace {

// Puts the share caption on the button each time the popup shows.
class SharingPopup : public engine::Component {
 public:
  engine::Ref<CopyButton> copy;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::Text> identity;

  // Both texts are set at each showing rather than once in BuildSharing, so a nickname changed
  // since the last time appears here. Missing references are skipped.
  void OnEnable() override {
    if (CopyButton* c = copy.get()) c->ApplyText(label.get());
    if (engine::Text* t = identity.get()) {
      // A nickname is the player's own text, so it is shown as typed and not read as markup.
      t->richText = false;
      // A nickname of "Anna" with the id 42 gives "Anna#42".
      t->text = PlayerData::LoadNickName() + "#" + std::to_string(PlayerData::UniqueId());
    }
  }
};

}  // namespace

engine::GameObject* BuildSharing(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(kSharingPopup, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  root->AddComponent<engine::Popup>();
  root->AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);
  // A tap beside the card closes it.
  root->AddComponent<engine::Button>()->onClick.ConnectPersistent(
      [&e] { engine::Popups::Of(e).Hide(kSharingPopup); });
  engine::UiImage* card =
      MenuWidgets::Card(*root, "Card", {60, 560, 600, 330}, GamePalette::kCard, 44);
  card->outlineWidth = 6;
  card->outlineColor = GamePalette::kIdle;
  engine::GameObject& c = card->gameObject();
  card->gameObject().AddComponent<engine::Button>();  // taps on the card stay on it
  auto* sharing = root->AddComponent<SharingPopup>();
  // The CopyButton sits on the root, not on the visible button as on the settings screen, so the
  // share button's handler has to call Share() on it.
  sharing->copy = root->AddComponent<CopyButton>();
  sharing->identity =
      Caption(c, "Identity", {30, 30, 540, 70}, 40, GamePalette::kInk, TextAlign::MiddleCenter);
  sharing->identity->style = engine::kStyleBold;
  engine::Button* share =
      WideButton(c, "ShareButton", {60, 130, 480, 110}, GamePalette::kTrue, 40, "Return");
  sharing->label = CaptionOf(*share);
  engine::Ref<CopyButton> copy = sharing->copy;
  share->onClick.ConnectPersistent([copy] {
    if (CopyButton* b = copy.get()) b->Share();
  });
  engine::Button* close = MenuWidgets::Button(c, "CloseButton", {250, 256, 100, 56}, "x",
                                              GamePalette::kFalse, 30, "Escape");
  close->onClick.ConnectPersistent([&e] { engine::Popups::Of(e).Hide(kSharingPopup); });
  return root;
}

// ---- The avatar chooser window ----------------------------------------------------------------

engine::GameObject* BuildAvatarTab(engine::Engine& e, engine::GameObject* parent) {
  // Unlike the other two roots, this one gets no Popup component; its Done button closes it by
  // deactivating the root.
  engine::GameObject* root = e.CreateObject(kAvatarTab, parent);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  auto* tabs = root->AddComponent<Tabs>();
  engine::UiImage* dim = root->AddComponent<engine::UiImage>();
  dim->SetColor(GamePalette::kBackdrop);
  // The full-screen button around the window is handed to Tabs, which is responsible for closing
  // on it; no handler is connected here.
  tabs->closeArea = root->AddComponent<engine::Button>();
  engine::UiImage* card =
      MenuWidgets::Card(*root, "Window", {60, 150, 600, 980}, GamePalette::kCard, 44);
  card->outlineWidth = 6;
  card->outlineColor = GamePalette::kIdle;
  engine::GameObject& c = card->gameObject();
  c.AddComponent<engine::Button>();  // taps on the window stay on it
  tabs->previewImage = RoundPicture(c, "Preview", {210, 30, 180, 180});
  engine::Ref<Tabs> self(tabs);
  // Builds one tab button. The first parameter only carries the component type: callers pass a
  // typed null pointer, which is never dereferenced, and the type is recovered with decltype.
  // `index` is the position of the panel to show in `tabs->panels`.
  const auto tab = [&](auto* button, const std::string& name, float x, int index) {
    engine::Button* face = WideButton(c, name, {x, 240, 250, 84}, GamePalette::kIdle, 30);
    auto* t = face->gameObject().AddComponent<std::remove_pointer_t<decltype(button)>>();
    t->text = CaptionOf(*face);
    t->index = index;
    t->activeSprite = GamePalette::kIdle;
    t->inactiveSprite = GamePalette::kCardShade;
    t->activeColor = GamePalette::kOnDark;
    t->inactiveColor = GamePalette::kInkSoft;
    // Drops the gradient of the button's face so that a plain active or inactive colour can show.
    if (auto* image = face->GetComponent<engine::UiImage>()) image->gradientTo.reset();
    t->onSelect = [self](int i) {
      if (Tabs* w = self.get()) w->SetPanel(i);
    };
    tabs->buttons.emplace_back(t);
  };
  // The indices 0 and 1 must keep to the order of the `panels` list below, drawings first and own
  // pictures second.
  tab(static_cast<CharacterButton*>(nullptr), "CharacterButton", 40, 0);
  tab(static_cast<PictureButton*>(nullptr), "PictureButton", 310, 1);

  // The drawings: a tap passes the drawing's name on.
  engine::GameObject* characters =
      engine::ui::CreatePanel(c, "CharacterPanel", {45, 350, 510, 510});
  auto* grid = characters->AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {150, 150};
  grid->cellSpacing = {30, 30};
  grid->columns = 3;
  const std::vector<std::string>& names = AvatarDrawings::Names();
  const std::vector<engine::Image>& drawings = PlayerData::LoadAllDefaultAvatars();
  // Names and drawings are paired by position, and the loop stops at the shorter list: 9 names
  // with 8 drawings give 8 pictures. Both lists must therefore keep the same order, or a tap would
  // pass on the wrong name.
  for (size_t i = 0; i < names.size() && i < drawings.size(); ++i) {
    engine::UiImage* picture = engine::ui::CreateImage(*characters, "Drawing" + std::to_string(i),
                                                       {0, 0, 150, 150}, engine::colors::kWhite);
    picture->shape = engine::ImageShape::Circle;
    // Each picture gets its own copy of the image, so it does not depend on the loaded list
    // staying in place.
    picture->SetPixels(std::make_shared<const engine::Image>(drawings[i]));
    // The handler keeps its own copy of the name, since the loop has ended long before a tap.
    const std::string name = names[i];
    picture->gameObject().AddComponent<engine::Button>()->onClick.ConnectPersistent([self, name] {
      if (Tabs* w = self.get()) w->HandleChangedAvatar(AvatarChoice(name));
    });
  }
  // An own photo: the gallery and the camera hand their cropped picture on.
  engine::GameObject* pictures = engine::ui::CreatePanel(c, "PicturePanel", {45, 350, 510, 510});
  // Both photo buttons get a copy of this function, so a photo takes the same path through Tabs as
  // a drawing, only with a picture in the AvatarChoice instead of a name. On the settings screen
  // the same two components are left without `onPicture`.
  const auto handOn = [self](PicturePtr picture) {
    if (Tabs* w = self.get()) w->HandleChangedAvatar(AvatarChoice(std::move(picture)));
  };
  engine::Button* gallery =
      WideButton(*pictures, "GalleryButton", {55, 90, 400, 120}, GamePalette::kIdle, 36);
  gallery->gameObject().AddComponent<GalleryButton>()->onPicture = handOn;
  CaptionOf(*gallery)->gameObject().AddComponent<TermLabel>()->term = "Text_tab_title_picture";
  engine::Button* camera =
      WideButton(*pictures, "TakeCameraButton", {55, 260, 400, 120}, GamePalette::kTime, 36);
  camera->gameObject().AddComponent<TakeCameraButton>()->onPicture = handOn;
  CaptionOf(*camera)->gameObject().AddComponent<TermLabel>()->term = "take_photo";
  tabs->panels = {characters, pictures};

  engine::Button* done =
      WideButton(c, "DoneButton", {150, 870, 300, 90}, GamePalette::kTrue, 36, "Return");
  CaptionOf(*done)->gameObject().AddComponent<TermLabel>()->term = "Text_desc_button_confirm";
  // Choices are passed on as soon as they are made, so this button only hides the window and has
  // nothing to save.
  done->onClick.ConnectPersistent([self] {
    if (Tabs* w = self.get()) w->gameObject().SetActive(false);
  });
  return root;
}

// ---- The popup host's panel parts --------------------------------------------------------------

namespace {

// Fills the part that edits name and picture, laid out for a width of 548. It resembles the
// identity card but uses ProfileEditor, whose minimum name length is 3 instead of 4 and whose
// results are read by the host through IProfileEdits.
void FillProfileEditor(engine::GameObject& part) {
  auto* editor = part.AddComponent<ProfileEditor>();
  editor->avatar = RoundPicture(part, "Avatar", {0, 0, 160, 160});
  engine::Button* edit =
      MenuWidgets::Button(part, "EditImageButton", {112, 110, 60, 60}, "+", GamePalette::kTime, 36);
  if (auto* face = edit->GetComponent<engine::UiImage>()) face->shape = engine::ImageShape::Circle;
  editor->editImageButton = edit;
  // Replaces the field's default with the constant BuildAvatarTab names its root by, so the editor
  // and the window agree on one name.
  editor->avatarTab = kAvatarTab;
  engine::InputField* field =
      engine::ui::CreateInputField(part, "NameField", {190, 20, 358, 80}, "");
  if (auto* face = field->GetComponent<engine::UiImage>()) {
    face->SetColor(GamePalette::kCardShade);
    face->outlineColor = GamePalette::kIdle;
    face->cornerRadius = 24;
  }
  field->SetCharacterLimit(24);
  field->textComponent->SetColor(GamePalette::kInk);
  field->placeholder->style = engine::kStyleNormal;
  editor->playerNameField = field;
  engine::Text* message =
      UiKit::Label(part, "ValidCheck", {190, 108, 358, 80}, 24, GamePalette::kFalseDeep,
                   {.align = TextAlign::UpperLeft, .shrinkTo = 0, .wrap = false});
  message->wrap = true;
  editor->validCheck = message;
}

// Fills the part that steps through the languages: an arrow at each end, 0 to 80 and 468 to 548,
// with the flag and the name between them.
void FillLanguage(engine::GameObject& part) {
  auto* switcher = part.AddComponent<LanguageSwitcher>();
  switcher->prevButton = MenuWidgets::Button(part, "PrevLanguage", {0, 25, 80, 80}, "<",
                                             GamePalette::kIdle, 40, "Left");
  switcher->nextButton = MenuWidgets::Button(part, "NextLanguage", {468, 25, 80, 80}, ">",
                                             GamePalette::kIdle, 40, "Right");
  engine::UiImage* flag =
      engine::ui::CreateImage(part, "Flag", {100, 29, 108, 72}, engine::colors::kWhite);
  flag->preserveAspect = true;
  switcher->flagIcon = flag;
  switcher->languageName = Caption(part, "LanguageName", {220, 20, 236, 90}, 34, GamePalette::kInk);
  // Between the arrows, the flag and the name change sides in a right-to-left language.
  auto* row = part.AddComponent<MirroredRow>();
  // The arrows are left out of the row on purpose, so they keep their places and still match their
  // Left and Right keys.
  row->Set({&flag->gameObject(), &switcher->languageName->gameObject()}, 548);
}

// Fills the part with the three switches, 64 apart. There is no ProfileMenu on this panel, so each
// caption gets a TermLabel to supply its text.
void FillSounds(engine::GameObject& part) {
  SwitchRow<SoundToggle>(part, "SoundEffects", 0, 548)
      ->gameObject()
      .AddComponent<TermLabel>()
      ->term = "sound_effects";
  SwitchRow<MusicToggle>(part, "Music", 64, 548)->gameObject().AddComponent<TermLabel>()->term =
      "music";
  SwitchRow<VibrationToggle>(part, "Vibrations", 128, 548)
      ->gameObject()
      .AddComponent<TermLabel>()
      ->term = "vibrations";
}

}  // namespace

// Can be called repeatedly: a part is filled only while it lacks its marker component, so a second
// call adds no duplicates. The search includes inactive children, so a hidden part also counts as
// filled. A null part is skipped without affecting the others.
void FillPanelParts(engine::GameObject* nameEdit, engine::GameObject* language,
                    engine::GameObject* sounds) {
  if (engine::GameObject* part = nameEdit;
      part && !part->GetComponentInChildren<ProfileEditor>(true)) {
    FillProfileEditor(*part);
  }
  if (engine::GameObject* part = language;
      part && !part->GetComponentInChildren<LanguageSwitcher>(true)) {
    FillLanguage(*part);
  }
  // SoundToggle stands for all three switches here, as FillSounds adds them together.
  if (engine::GameObject* part = sounds; part && !part->GetComponentInChildren<SoundToggle>(true)) {
    FillSounds(*part);
  }
}

}  // namespace ProfileScreens
