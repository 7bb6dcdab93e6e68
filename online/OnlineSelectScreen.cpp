#include "online/OnlineSelectScreen.h"

#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "match_screens/GamePalette.h"
#include "menus/MenuWidgets.h"
#include "menus/SelectScreenParts.h"
#include "online/OnlineSelectUI.h"
#include "online/PlayWithFriendButton.h"
#include "online/RoomStateHost.h"

namespace OnlineSelectScreen {
namespace {

// A unique id is a non-negative 32-bit number: at most ten digits.
constexpr int kIdDigits = 10;

engine::GameObject* Point(engine::GameObject& parent, const char* name, float x, float y) {
  return engine::ui::CreatePanel(parent, name, {x, y, 0, 0});
}

// The random-opponent button: the search popup, then the connection.
void BuildRandom(engine::GameObject& canvas, OnlineSelectUI& lobby) {
  engine::Button* button = MenuWidgets::Button(canvas, "PlayRandomButton", {60, 830, 600, 110}, "",
                                               GamePalette::kTrue, 40);
  if (engine::GameObject* text = button->gameObject().Find("Text")) {
    lobby.playARandomTitle = text->GetComponent<engine::Text>();
    lobby.playARandomTitle->style = engine::kStyleBold;
  }
  engine::Ref<OnlineSelectUI> self(&lobby);
  button->onClick.AddPersistentListener([self] {
    if (OnlineSelectUI* ui = self.get()) {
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

  engine::Text* title = MenuWidgets::Label(panel, "PlayWithFriendTitle", {30, 14, 580, 52}, "", 36,
                                           GamePalette::kInk);
  title->style = engine::kStyleBold;
  lobby.playWithFriendTitle = title;
  friendButton->playWithFriendTitle = title;

  engine::UiImage* idRow =
      MenuWidgets::Card(panel, "MyIdRow", {30, 74, 580, 52}, GamePalette::kCardShade, 26);
  lobby.myPlayerIDTitle =
      MenuWidgets::Label(idRow->gameObject(), "MyPlayerIdTitle", {20, 0, 300, 52}, "", 26,
                         GamePalette::kInkSoft, engine::TextAlign::MiddleLeft);
  engine::Text* id = MenuWidgets::Label(idRow->gameObject(), "MyPlayerId", {300, 0, 260, 52}, "",
                                        32, GamePalette::kIdleDeep, engine::TextAlign::MiddleRight);
  id->style = engine::kStyleBold;
  lobby.numberID = id;

  // Shown around the field while it is typed in.
  engine::UiImage* area =
      MenuWidgets::Card(panel, "TextArea", {22, 138, 456, 124}, engine::Color{0, 0, 0, 0}, 34);
  area->outlineWidth = 6;
  area->outlineColor = GamePalette::kTime;
  area->gameObject().SetActive(false);
  friendButton->textArea = &area->gameObject();

  engine::InputField* field =
      engine::ui::CreateInputField(panel, "FriendIdField", {30, 146, 440, 108}, "");
  field->SetContentType(engine::ContentType::IntegerNumber);
  field->SetCharacterLimit(kIdDigits);
  field->SetCharFilter(
      [](char32_t c, const std::u32string&, size_t) { return c >= U'0' && c <= U'9'; });
  if (auto* face = field->GetComponent<engine::UiImage>()) {
    face->cornerRadius = 30;
    face->outlineWidth = 3;
    face->outlineColor = GamePalette::kLocked;
  }
  if (engine::Text* text = field->textComponent.get()) {
    text->fontSize = 44;
    text->SetColor(GamePalette::kInk);
    // The typed id starts after the "#" icon, where the placeholder does.
    text->GetComponent<engine::RectTransform>()->SetStretch({96, 4, 16, 4});
  }
  if (engine::Text* hint = field->placeholder.get()) {
    hint->fontSize = 30;
    hint->GetComponent<engine::RectTransform>()->SetStretch({96, 4, 16, 4});
    lobby.enterAFriendIDTitle = hint;
  }
  friendButton->inputField = field;

  // The icon rests at the field's left end, before the id.
  engine::GameObject& fieldObject = field->gameObject();
  friendButton->startPos = Point(fieldObject, "StartPos", 14, 14);
  friendButton->endPos = Point(fieldObject, "EndPos", 440 - 94, 14);
  engine::UiImage* icon =
      MenuWidgets::Card(fieldObject, "PlayIcon", {14, 14, 80, 80}, GamePalette::kIdle, 40);
  icon->shape = engine::ImageShape::Circle;
  icon->raycastTarget = false;
  MenuWidgets::Label(icon->gameObject(), "Glyph", {0, 0, 80, 80}, "#", 40, GamePalette::kOnDark)
      ->style = engine::kStyleBold;
  friendButton->playIcon = &icon->gameObject();

  engine::Button* invite = MenuWidgets::Button(panel, "InviteButton", {486, 146, 124, 108}, ">",
                                               GamePalette::kFalse, 56);
  invite->SetInteractable(false);
  friendButton->inviteButton = invite;
  return &panel;
}

}  // namespace

void Build(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "OnlineSelect");
  using Q = QuestionEnums::Type;
  auto* lobby = SelectScreenParts::BuildCarousel<OnlineSelectUI>(
      *canvas, {{ModeEnums::Type::Online, Q::Boolean}, {ModeEnums::Type::Online, Q::Chronometer}},
      false);
  lobby->host = canvas->AddComponent<RoomStateHost>();
  SelectScreenParts::BuildDifficulty(*canvas, *lobby);
  BuildRandom(*canvas, *lobby);
  BuildFriend(*canvas, *lobby);

  // Everything but the background sits in one group the lobby shrinks under a top banner.
  engine::GameObject* content = engine::ui::CreatePanel(*canvas, "Content", {0, 0, 720, 1280});
  content->GetComponent<engine::RectTransform>()->SetStretch().pivot = {0.5f, 1.0f};
  for (engine::GameObject* child : canvas->children()) {
    if (child != content && child->name() != "Background") child->SetParent(content);
  }
  lobby->content = content;
  // The field lifts the objects listed in its layout out of an on-screen keyboard's way. A
  // desktop has no such keyboard: nothing covers the field, so this layout lists none (lifting
  // the screen would only push the carousel off its top while the player types).
}

void Register(engine::Engine& e) {
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneOnlineSelect), Build);
}

}  // namespace OnlineSelectScreen
