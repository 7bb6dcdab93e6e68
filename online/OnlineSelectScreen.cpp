/*
 * Builds the lobby in code at fixed coordinates in a 720 by 1280 frame and stores its builders
 * under names. Build makes the lobby component first, because the later steps store labels in its
 * fields and point their buttons at it; the captions left empty here are translated when the lobby
 * starts. The ordinary controls then move into one group that can shrink, while the dialog and the
 * friends popup are added afterwards and stay outside it. The dialog knows its buttons only by
 * template name, so Register has to run before those names can be resolved.
 */
#include "online/OnlineSelectScreen.h"

#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "online/OnlineSelectUI.h"
#include "online/PlayWithFriendButton.h"
#include "online/PreparationRoomScreen.h"
#include "online/RoomStateHost.h"
#include "online/SelectScreenParts.h"
#include "online/SubModeDialog.h"
#include "online/WaitingScreens.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/TermCaption.h"
#include "uikit/UiKit.h"

namespace OnlineSelectScreen {
namespace {

// BuildSubModes hands these names to the dialog and Register stores a factory under each, so both
// sides must keep using the same constants.
constexpr const char* kWaitingRoomTemplate = "SubModeWaitingRoomButton";
constexpr const char* kQuickSearchTemplate = "SubModeQuickSearchButton";
constexpr const char* kVersusRoomTemplate = "SubModeVersusRoomButton";
constexpr const char* kCloseTemplate = "SubModeCloseButton";

// A unique id is a non-negative 32-bit number: at most ten digits.
constexpr int kIdDigits = 10;

// A panel of zero size: only its position matters, as a marker for where the icon rests.
engine::GameObject* Point(engine::GameObject& parent, const char* name, float x, float y) {
  return engine::ui::CreatePanel(parent, name, {x, y, 0, 0});
}

// The random-opponent button: the search popup, then the connection.
void BuildRandom(engine::GameObject& canvas, OnlineSelectUI& lobby) {
  engine::Button* button = MenuWidgets::Button(canvas, "PlayRandomButton", {60, 830, 600, 110}, "",
                                               GamePalette::kTrue, 40);
  // The lobby's Start fills in the translated text but keeps the label's own style and size, so
  // bold has to be set on the label here.
  if (engine::GameObject* text = button->gameObject().Find("Text")) {
    lobby.playARandomTitle = text->GetComponent<engine::Text>();
    lobby.playARandomTitle->style = engine::kStyleBold;
  }
  // The click handler keeps a Ref and tests it at each click, so it does nothing once the lobby is
  // gone.
  engine::Ref<OnlineSelectUI> self(&lobby);
  button->onClick.ConnectPersistent([self] {
    if (OnlineSelectUI* ui = self.get()) {
      // The popup comes first: PlayRandom stores it in the lobby, and the looks the host asks for
      // during the search are played on that stored popup.
      ui->PlayRandom();
      ui->StartNormal();
    }
  });
}

// The challenge card: the caption, the player's own id, the friend's id field with its icon,
// and the invite button.
engine::GameObject* BuildFriend(engine::GameObject& canvas, OnlineSelectUI& lobby) {
  engine::UiImage* card =
      MenuWidgets::Card(canvas, "FriendPanel", {40, 960, 640, 290}, GamePalette::kCard, 40);
  engine::GameObject& panel = card->gameObject();
  auto* friendButton = panel.AddComponent<PlayWithFriendButton>();
  friendButton->onlineSelectUI = &lobby;

  engine::Text* title = UiKit::Label(panel, "PlayWithFriendTitle", {30, 14, 580, 52}, 36,
                                     GamePalette::kInk, UiKit::kMenuText);
  title->style = engine::kStyleBold;
  // One label, two holders: the lobby translates it in Start, and the button component on the
  // panel keeps its own reference.
  lobby.playWithFriendTitle = title;
  friendButton->playWithFriendTitle = title;

  engine::UiImage* idRow =
      MenuWidgets::Card(panel, "MyIdRow", {30, 74, 580, 52}, GamePalette::kCardShade, 26);
  lobby.myPlayerIDTitle = UiKit::Label(
      idRow->gameObject(), "MyPlayerIdTitle", {20, 0, 300, 52}, 26, GamePalette::kInkSoft,
      {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  engine::Text* id =
      UiKit::Label(idRow->gameObject(), "MyPlayerId", {300, 0, 260, 52}, 32, GamePalette::kIdleDeep,
                   {.align = engine::TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false});
  id->style = engine::kStyleBold;
  // The lobby's Start writes the number, reusing the bold style and the size 32 given here.
  lobby.numberID = id;

  // Shown around the field while it is typed in.
  engine::UiImage* area =
      MenuWidgets::Card(panel, "TextArea", {22, 138, 456, 124}, engine::Color{0, 0, 0, 0}, 34);
  // The frame reaches 8 units past the field on every side: the field's x 30 becomes 22 and its
  // width 440 becomes 456. The face is fully transparent, so just the outline is seen, and its
  // right edge at 478 stops 8 short of the invite button at 486.
  area->outlineWidth = 6;
  area->outlineColor = GamePalette::kTime;
  area->gameObject().SetActive(false);
  friendButton->textArea = &area->gameObject();

  engine::InputField* field =
      engine::ui::CreateInputField(panel, "FriendIdField", {30, 146, 440, 108}, "");
  field->SetContentType(engine::ContentType::IntegerNumber);
  // This bounds the length, not the value: 9999999999 has ten digits and still exceeds 32 bits, so
  // a full field does not prove that the id can exist.
  field->SetCharacterLimit(kIdDigits);
  // Admits the ASCII digits alone, so a minus sign or the digits of another script are refused.
  field->SetCharFilter(
      [](char32_t c, const std::u32string&, size_t) { return c >= U'0' && c <= U'9'; });
  if (auto* face = field->GetComponent<engine::UiImage>()) {
    face->cornerRadius = 30;
    face->outlineWidth = 3;
    face->outlineColor = GamePalette::kLocked;
  }
  // Typed text and placeholder share a left inset of 96: the icon starts at 14 and is 80 wide, so
  // it ends at 94 and leaves a gap of 2. Moving or resizing the icon means changing both insets.
  if (engine::Text* text = field->textComponent.get()) {
    text->fontSize = 44;
    text->SetColor(GamePalette::kInk);
    // The typed id starts after the "#" icon, where the placeholder does.
    text->GetComponent<engine::RectTransform>()->SetStretch({96, 4, 16, 4});
  }
  if (engine::Text* hint = field->placeholder.get()) {
    hint->fontSize = 30;
    hint->GetComponent<engine::RectTransform>()->SetStretch({96, 4, 16, 4});
    // The placeholder doubles as the lobby's caption for this field, which is why the field is
    // created with an empty hint.
    lobby.enterAFriendIDTitle = hint;
  }
  friendButton->inputField = field;

  // The icon rests at the field's left end, before the id.
  engine::GameObject& fieldObject = field->gameObject();
  // Both markers are children of the field, so they share the icon's coordinates. The end lies at
  // 440 - 94 = 346; with the icon's width of 80 it finishes at 426, leaving the same margin of 14
  // on the right as on the left.
  friendButton->startPos = Point(fieldObject, "StartPos", 14, 14);
  friendButton->endPos = Point(fieldObject, "EndPos", 440 - 94, 14);
  engine::UiImage* icon =
      MenuWidgets::Card(fieldObject, "PlayIcon", {14, 14, 80, 80}, GamePalette::kIdle, 40);
  icon->shape = engine::ImageShape::Circle;
  // The icon lies over the field, so it must let clicks through to the field below.
  icon->raycastTarget = false;
  UiKit::Label(icon->gameObject(), "Glyph", {0, 0, 80, 80}, 40, GamePalette::kOnDark,
               UiKit::kMenuText, "#")
      ->style = engine::kStyleBold;
  friendButton->playIcon = &icon->gameObject();

  engine::Button* invite = MenuWidgets::Button(panel, "InviteButton", {486, 146, 124, 108}, ">",
                                               GamePalette::kFalse, 56);
  // Nothing has been typed when the screen is built, so there is no id to invite yet.
  invite->SetInteractable(false);
  friendButton->inviteButton = invite;

  // The friends who are online, to challenge one of them from a list.
  engine::Button* online = MenuWidgets::Button(panel, "FriendsOnlineButton", {496, 14, 124, 52}, "",
                                               GamePalette::kTrue, 24, "F");
  // The button is made with an empty text because its caption comes from a term, not from a fixed
  // string.
  if (engine::GameObject* text = online->gameObject().Find("Text"))
    text->AddComponent<TermCaption>()->term = "online";
  engine::Ref<PlayWithFriendButton> challenge(friendButton);
  online->onClick.ConnectPersistent([challenge] {
    if (PlayWithFriendButton* b = challenge.get()) b->OpenFriendConnectedPopup();
  });
  return &panel;
}

// The other ways to meet an opponent, in a dialog over the lobby: the waiting room, a quick
// search with its status, and the versus room that falls back to the computer.
void BuildSubModes(engine::GameObject& canvas, engine::GameObject& content) {
  // The dialog hangs on the canvas and not on the content group, so its shade keeps covering the
  // whole frame when the group shrinks under a banner.
  engine::GameObject* root =
      engine::ui::CreatePanel(canvas, "SubModeDialog", engine::Canvas::FrameRect());
  engine::ui::CreateImage(*root, "Shade", engine::Canvas::FrameRect(), GamePalette::kBackdrop);
  engine::UiImage* card =
      MenuWidgets::Card(*root, "Card", {80, 330, 560, 620}, GamePalette::kCard, 44);
  card->outlineWidth = 6;
  card->outlineColor = GamePalette::kIdle;
  auto* dialog = root->AddComponent<SubModeDialog>();
  dialog->title = UiKit::Label(card->gameObject(), "Title", {30, 24, 500, 70}, 40,
                               GamePalette::kInk, UiKit::kMenuText);
  engine::GameObject* list =
      engine::ui::CreatePanel(card->gameObject(), "List", {40, 110, 480, 490});
  // Four buttons of height 100 with three gaps of 20 take 460 of the list's 490. A fifth would
  // need 580 and run out of the list.
  auto* layout = list->AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 20;
  layout->controlChildWidth = true;
  dialog->parent = list;
  // The field names do not tell where the buttons lead: onlineButton opens the waiting room,
  // offlineButton the quick search and playWithBotButton the versus room.
  dialog->onlineButton = kWaitingRoomTemplate;
  dialog->offlineButton = kQuickSearchTemplate;
  dialog->playWithBotButton = kVersusRoomTemplate;
  dialog->closeButton = kCloseTemplate;
  // Hidden once it is wired; the button below is what shows it.
  root->SetActive(false);

  engine::Button* open = MenuWidgets::Button(content, "MoreWaysButton", {606, 60, 84, 84}, "...",
                                             GamePalette::kIdle, 32, "M");
  engine::Ref<SubModeDialog> ref(dialog);
  open->onClick.ConnectPersistent([ref] {
    if (SubModeDialog* d = ref.get()) {
      // The friends popup is added to the canvas after this dialog, so the dialog has to move to
      // the end of the siblings to be drawn on top.
      d->gameObject().SetAsLastSibling();
      d->EnableHud();
    }
  });
}

// A button of the sub-mode list that loads a screen by its name.
engine::GameObject* SceneButton(engine::Engine& e, engine::GameObject* parent, const char* name,
                                const char* term, const char* scene, engine::Color face) {
  // The click handler outlives this call, so it captures copies: a pointer to the engine and the
  // scene name as a string. The builder passed to TemplateRoot captures by reference instead and
  // is valid only while this function runs.
  engine::Engine* engine = &e;
  const std::string target = scene;
  return MenuWidgets::TemplateRoot(e, parent, [&](engine::GameObject& holder) {
    engine::Button* button = MenuWidgets::Button(holder, name, {0, 0, 480, 100}, "", face, 34);
    if (engine::GameObject* text = button->gameObject().Find("Text"))
      text->AddComponent<TermCaption>()->term = term;
    button->onClick.ConnectPersistent([engine, target] { engine->Scenes().LoadScene(target); });
    return &button->gameObject();
  });
}

}  // namespace

void Build(engine::Engine& e) {
  // Held until Build returns, so the whole screen is put together inside one scope.
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "OnlineSelect");
  using Q = QuestionEnums::Type;
  auto* lobby = SelectScreenParts::BuildCarousel<OnlineSelectUI>(
      *canvas, {{ModeEnums::Type::Online, Q::Boolean}, {ModeEnums::Type::Online, Q::Chronometer}},
      false);
  // The lobby's Awake connects the popup looks through host and gives up when it is null, so this
  // must be set before the lobby wakes. Without a host, PlayRandom would still open its popup but
  // no search would start.
  lobby->host = canvas->AddComponent<RoomStateHost>();
  SelectScreenParts::BuildDifficulty(*canvas, *lobby);
  BuildRandom(*canvas, *lobby);
  BuildFriend(*canvas, *lobby);

  // Everything but the background sits in one group the lobby shrinks under a top banner.
  engine::GameObject* content = engine::ui::CreatePanel(*canvas, "Content", {0, 0, 720, 1280});
  // The pivot is the middle of the bottom edge, so scaling pulls the top down and leaves the
  // bottom in place. A banner of 128 gives a scale of 0.9: the group is then 1152 high and starts
  // at 128.
  content->GetComponent<engine::RectTransform>()->SetStretch().pivot = {0.5f, 1.0f};
  // Runs after the controls exist and before the dialog and the popup do, which keeps those two at
  // full size. The group is itself a child of the canvas and must not become its own parent; the
  // background stays behind so that it still fills the strip under the banner.
  for (engine::GameObject* child : canvas->children()) {
    if (child != content && child->name() != "Background") child->SetParent(content);
  }
  // The lobby scales this group when a banner reports its height; while it is unset, that step
  // does nothing.
  lobby->content = content;
  BuildSubModes(*canvas, *content);
  // Over everything, the popup of the friends who are online.
  if (auto* challenge = canvas->GetComponentInChildren<PlayWithFriendButton>(true))
    challenge->FriendOnlinePopup =
        e.Templates().Has(PlayWithFriendButton::kFriendPopupTemplate)
            ? e.Templates().Instantiate(PlayWithFriendButton::kFriendPopupTemplate, canvas)
            : nullptr;
  // The field lifts the objects listed in its layout out of an on-screen keyboard's way. A
  // desktop has no such keyboard: nothing covers the field, so this layout lists none (lifting
  // the screen would only push the carousel off its top while the player types).
}

// Only stores builders under their names; the screen and the buttons are made later, on request.
// It must run before the scene is loaded by name or the dialog asks for its buttons.
void Register(engine::Engine& e) {
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneOnlineSelect), Build);
  // The three scene buttons go through SceneButton and differ in name, caption term, target scene
  // and colour. The p passed on is the parent the new button is placed under.
  e.Templates().Register(kWaitingRoomTemplate, [](engine::Engine& engine, engine::GameObject* p) {
    return SceneButton(engine, p, "WaitingRoomButton", "Text_title_button_waitingroom",
                       WaitingScreens::kWaitingRoomScene, GamePalette::kTrue);
  });
  e.Templates().Register(kQuickSearchTemplate, [](engine::Engine& engine, engine::GameObject* p) {
    return SceneButton(engine, p, "QuickSearchButton", "Text_title_button_quicksearch",
                       WaitingScreens::kWaitingViewScene, GamePalette::kIdle);
  });
  e.Templates().Register(kVersusRoomTemplate, [](engine::Engine& engine, engine::GameObject* p) {
    return SceneButton(engine, p, "VersusRoomButton", "Text_title_button_versusroom",
                       PreparationRoomScreen::kSceneName, GamePalette::kTime);
  });
  // Unlike the three above, this button loads no screen and gets no click handler here: it carries
  // a CloseButton component instead.
  e.Templates().Register(kCloseTemplate, [](engine::Engine& engine, engine::GameObject* p) {
    return MenuWidgets::TemplateRoot(engine, p, [](engine::GameObject& holder) {
      engine::Button* button = MenuWidgets::Button(holder, "CloseButton", {0, 0, 480, 100}, "",
                                                   GamePalette::kFalse, 34, "Escape");
      auto* close = button->gameObject().AddComponent<CloseButton>();
      // The component receives its label directly; if the button has no child named Text,
      // titleClose is left as it was.
      if (engine::GameObject* text = button->gameObject().Find("Text"))
        close->titleClose = text->GetComponent<engine::Text>();
      return &button->gameObject();
    });
  });
}

}  // namespace OnlineSelectScreen
