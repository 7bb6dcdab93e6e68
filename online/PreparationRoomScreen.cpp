/*
 * Builds the preparation room's scene in code and wires it to its dialog. Build puts a
 * PreparationController on the canvas and a PreparationDialog on the content group, then lays out
 * two mirrored cards through BuildSide and hands their widgets to the dialog's fields. From then
 * on the dialog changes texts, pictures and visibility, while the layout stays as built here.
 * Positions are in a 720 by 1280 space, with y growing downwards.
 */
#include "online/PreparationRoomScreen.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "online/PreparationController.h"
#include "online/PreparationDialog.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace PreparationRoomScreen {
namespace {

// A card placed at x = 60 ends at 660, leaving the same margin of 60 on both sides of the 720-wide
// group.
constexpr float kCardWidth = 600;
constexpr float kCardHeight = 290;
constexpr float kAvatar = 210;

// Carries the widgets from BuildSide to Build, which copies them into the dialog's references; the
// plain pointers own nothing.
struct Side {
  engine::GameObject* card = nullptr;
  engine::Text* name = nullptr;
  engine::Text* victories = nullptr;
  engine::Text* defeats = nullptr;
  engine::UiImage* avatar = nullptr;
};

// A player's card: the avatar in a ring on one side, the name, victories and defeats on the
// other.
Side BuildSide(engine::GameObject& parent, const std::string& name, float top, bool avatarLeft,
               engine::Color ring) {
  Side side;
  engine::UiImage* card =
      MenuWidgets::Card(parent, name, {60, top, kCardWidth, kCardHeight}, GamePalette::kCard, 40);
  side.card = &card->gameObject();
  // With the avatar on the left it starts at 34 and the text at 34 + 210 + 30 = 274; on the right
  // the avatar starts at 600 - 34 - 210 = 356 and the text at 34.
  const float avatarX = avatarLeft ? 34 : kCardWidth - 34 - kAvatar;
  const float textX = avatarLeft ? 34 + kAvatar + 30 : 34;
  // 98 is the two outer margins of 34 plus the gap of 30. The width is 292, so the text ends at
  // 566 beside a left avatar, or at 326, which is 30 short of a right one.
  const float textW = kCardWidth - kAvatar - 98;
  const auto align = avatarLeft ? engine::TextAlign::MiddleLeft : engine::TextAlign::MiddleRight;

  engine::UiImage* frame = MenuWidgets::Card(*side.card, "AvatarRing",
                                             {avatarX - 8, 32, kAvatar + 16, kAvatar + 16}, ring);
  // The frame is 16 larger than the avatar and starts 8 before it, so the avatar placed at 8, 8
  // inside leaves an even ring. Both rectangles are square, which keeps the circles round.
  frame->shape = engine::ImageShape::Circle;
  engine::UiImage* avatar = engine::ui::CreateImage(frame->gameObject(), "Avatar",
                                                    {8, 8, kAvatar, kAvatar}, GamePalette::kCard);
  avatar->shape = engine::ImageShape::Circle;
  // Player pictures need not be square; their proportions are kept instead of being stretched to
  // the frame.
  avatar->preserveAspect = true;
  avatar->raycastTarget = false;
  side.avatar = avatar;

  side.name = UiKit::Label(*side.card, "Name", {textX, 44, textW, 70}, 44, GamePalette::kInk,
                           {.align = align, .shrinkTo = 0, .wrap = false});
  side.name->style = engine::kStyleBold;
  // Nicknames come from players, so tags in them must not be read as markup.
  side.name->richText = false;
  engine::UiImage* line =
      MenuWidgets::Card(*side.card, "Rule", {textX, 126, textW, 4}, GamePalette::kCardShade, 2);
  line->raycastTarget = false;
  side.victories =
      UiKit::Label(*side.card, "Victories", {textX, 148, textW, 50}, 32, GamePalette::kTrueDeep,
                   {.align = align, .shrinkTo = 0, .wrap = false});
  side.defeats =
      UiKit::Label(*side.card, "Defeats", {textX, 204, textW, 50}, 32, GamePalette::kFalseDeep,
                   {.align = align, .shrinkTo = 0, .wrap = false});
  return side;
}

// Where the opponent's card comes: an empty seat with a question mark while nobody is found.
void BuildEmptySeat(engine::GameObject& parent, float top) {
  // Takes the same rectangle as the opponent's card. The seat is not switched off when someone is
  // found; the dialog only shows or hides the card on top of it.
  engine::UiImage* seat = MenuWidgets::Card(
      parent, "OpponentSeat", {60, top, kCardWidth, kCardHeight}, engine::Color{0, 0, 0, 50}, 40);
  seat->outlineWidth = 4;
  seat->outlineColor = GamePalette::kOnDarkSoft;
  seat->raycastTarget = false;
  // Starts at x = 348, exactly where BuildSide puts the ring of a right-hand avatar (356 - 8), so
  // the card's ring lands on this one.
  engine::UiImage* ring = MenuWidgets::Card(
      seat->gameObject(), "SeatRing",
      {kCardWidth - 34 - kAvatar - 8, 32, kAvatar + 16, kAvatar + 16}, engine::Color{0, 0, 0, 40});
  ring->shape = engine::ImageShape::Circle;
  ring->outlineWidth = 4;
  ring->outlineColor = GamePalette::kOnDarkSoft;
  UiKit::Label(ring->gameObject(), "Unknown", {0, 0, kAvatar + 16, kAvatar + 16}, 110,
               GamePalette::kOnDarkSoft, UiKit::kMenuText, "?")
      ->style = engine::kStyleBold;
}

}  // namespace

void Build(engine::Engine& e) {
  // Lives until Build returns, so the whole scene is created and wired inside this scope.
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "PreparationRoom");
  auto* controller = canvas->AddComponent<PreparationController>();

  // Everything but the background sits in one group the dialog shrinks under a top banner.
  engine::GameObject* content = engine::ui::CreatePanel(*canvas, "Content", {0, 0, 720, 1280});
  // A pivot y of 1 is the bottom edge. PreparationDialog::AdaptBanner relies on it: with another
  // pivot, shrinking the group would also move its lowest controls.
  content->GetComponent<engine::RectTransform>()->SetStretch().pivot = {0.5f, 1.0f};
  auto* dialog = content->AddComponent<PreparationDialog>();
  dialog->content = content;
  dialog->preparationController = controller;

  // Leaving the room leaves the service too.
  MenuWidgets::Button(*content, "HomeButton", {30, 60, 84, 84}, "<", GamePalette::kFalse, 40,
                      "Escape")
      ->gameObject()
      .AddComponent<DisconnectButton>();

  // The player's card covers 190 to 480 and the opponent's 650 to 940. The badge between them runs
  // from 500 to 640, so moving a card or changing kCardHeight means checking these gaps again.
  constexpr float kPlayerTop = 190;
  constexpr float kOpponentTop = 650;
  Side local = BuildSide(*content, "Player", kPlayerTop, true, GamePalette::kIdle);
  dialog->player = local.card;
  dialog->localName = local.name;
  dialog->localVictoryDesc = local.victories;
  dialog->localDefeatDesc = local.defeats;
  dialog->localAvatar = local.avatar;

  // The badge between the two cards.
  engine::UiImage* badge = MenuWidgets::Card(
      *content, "Versus", {290, kPlayerTop + kCardHeight + 20, 140, 140}, GamePalette::kTime);
  badge->shape = engine::ImageShape::Circle;
  badge->outlineWidth = 6;
  badge->outlineColor = GamePalette::kOnDark;
  UiKit::Label(badge->gameObject(), "VersusText", {0, 0, 140, 140}, 56, GamePalette::kOnDark,
               UiKit::kMenuText, "VS")
      ->style = engine::kStyleBold;

  // Built before the opponent's card so that the card lies over it.
  BuildEmptySeat(*content, kOpponentTop);
  // The card is created visible; the dialog's EnableHud hides it until there is an opponent to
  // show.
  Side other = BuildSide(*content, "Opponent", kOpponentTop, false, GamePalette::kFalse);
  dialog->opponent = other.card;
  dialog->opponentNameDesc = other.name;
  dialog->opponentVictoryDesc = other.victories;
  dialog->opponentDefeatDesc = other.defeats;
  dialog->opponentAvatar = other.avatar;

  dialog->networkStatus = UiKit::Label(*content, "NetworkStatus", {40, 980, 640, 70}, 34,
                                       GamePalette::kOnDark, UiKit::kMenuText);

  engine::Button* search = MenuWidgets::Button(*content, "SearchButton", {110, 1090, 500, 120}, "",
                                               GamePalette::kTrue, 40, "Return");
  auto* searchOpponent = search->gameObject().AddComponent<SearchOpponentButton>();
  // The button is made with an empty label, and SearchOpponentButton receives the text component
  // through its own field. Without a child named "Text", both the bold style and this link are
  // skipped.
  if (engine::GameObject* text = search->gameObject().Find("Text")) {
    if (auto* label = text->GetComponent<engine::Text>()) label->style = engine::kStyleBold;
    searchOpponent->text = text->GetComponent<engine::Text>();
  }
  // The dialog switches this whole object on and off, so the button's label goes with it.
  dialog->searchButton = &search->gameObject();
}

// Only hands Build over under kSceneName; no object is created here.
void Register(engine::Engine& e) {
  e.Scenes().Register(kSceneName, Build);
}

}  // namespace PreparationRoomScreen
