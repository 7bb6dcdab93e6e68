/*
 * Builds one player's detail popup hidden under its canvas, then fills it again for each card it
 * is opened with. Build creates the widgets and keeps references to them, and Start sets captions
 * and the two closing clicks. ShowPopup stores the shared card first; ShowInformation, ShowButtons
 * and Wire all read it from there. A click runs the action on the card, then either picks the
 * buttons again or hides the popup, and last raises the signal that screens listen to.
 */
#include "friends/DetailFriendPopup.h"

#include <string>

#include "cloud/BackendController.h"
#include "core/GameText.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

// Children are placed relative to the card, so a row inset by 40 on both sides is kCardW - 80 =
// 520 wide.
constexpr float kCardX = 60;
constexpr float kCardY = 380;
constexpr float kCardW = 600;
constexpr float kCardH = 430;

// Looks up the caption by the child name "Text". A null button, a missing child or a child without
// a text component all give null, which Start skips.
engine::Text* Caption(engine::Button* button) {
  engine::GameObject* text = button ? button->gameObject().Find("Text") : nullptr;
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

// A reference whose object is gone is skipped, so callers need no check of their own.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}
void Show(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.get()) b->gameObject().SetActive(shown);
}

// Names and ids are other players' own texts: always shown as plain text.
void SetPlain(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) {
    t->richText = false;
    t->text = text;
  }
}

}  // namespace

// The order of creation matters: the backdrop comes before the card, and captions are looked up
// only after their buttons exist.
DetailFriendPopup* DetailFriendPopup::Build(engine::GameObject& canvas) {
  engine::GameObject* holder =
      engine::ui::CreatePanel(canvas, kObjectName, engine::Canvas::FrameRect());
  auto* popup = holder->AddComponent<DetailFriendPopup>();
  // Only this child is switched on and off. The holder, which carries the component, stays active
  // while the popup is hidden.
  engine::GameObject* root = engine::ui::CreatePanel(*holder, "Root", engine::Canvas::FrameRect());
  popup->popupRoot = root;
  // Spans the whole frame behind the card; Start makes a click on it close the popup, like the
  // back button.
  engine::Button* background =
      engine::ui::CreateButton(*root, "Background", engine::Canvas::FrameRect(), "",
                               GamePalette::kBackdrop, GamePalette::kOnDark);
  popup->backgroundButton = background;
  if (auto* shade = background->GetComponent<engine::UiImage>())
    shade->shape = engine::ImageShape::Rectangle;
  engine::GameObject& card =
      MenuWidgets::Card(*root, "Card", {kCardX, kCardY, kCardW, kCardH}, GamePalette::kCard, 40)
          ->gameObject();
  popup->nameLabel = UiKit::Label(card, "NameLabel", {40, 60, kCardW - 80, 70}, 48,
                                  GamePalette::kInk, UiKit::kMenuText);
  popup->nameLabel->style = engine::kStyleBold;
  popup->idLabel = UiKit::Label(card, "IdLabel", {40, 130, kCardW - 80, 44}, 32,
                                GamePalette::kInkSoft, UiKit::kMenuText);
  MenuWidgets::Card(card, "RatingBadge", {190, 196, 220, 70}, GamePalette::kTime, 35);
  popup->eloLabel =
      UiKit::Label(card, "EloLabel", {190, 196, 220, 70}, 38, GamePalette::kInk, UiKit::kMenuText);
  popup->eloLabel->style = engine::kStyleBold;
  // The x of 600 - 84 = 516 plus a width of 68 ends at 584, leaving the same 16 to the right edge
  // as to the top.
  popup->backButton = MenuWidgets::Button(card, "BackButton", {kCardW - 84, 16, 68, 68}, "X",
                                          GamePalette::kLocked, 34, "Escape");

  constexpr float kRowY = 300;
  // Half of a row without its gap: (600 - 100) / 2 = 250, so two buttons and a gap of 20 fill the
  // 520 of a group.
  constexpr float kHalf = (kCardW - 100) / 2;
  engine::GameObject* friends =
      engine::ui::CreatePanel(card, "FriendGroup", {40, kRowY, kCardW - 80, 90});
  popup->friendGroup = friends;
  // Shares its rectangle with the sent button below it. ShowButtons makes at most one of the two
  // visible, depending on the card's state.
  popup->challengeButton = MenuWidgets::Button(*friends, "ChallengeButton", {0, 0, kHalf, 90}, "",
                                               GamePalette::kTrue, 32);
  popup->challengeSentButton = MenuWidgets::Button(*friends, "ChallengeSentButton",
                                                   {0, 0, kHalf, 90}, "", GamePalette::kLocked, 32);
  // A child of the card, not of friendGroup, so its x is in card coordinates: 60 + 250 = 310,
  // which is the group's 40 plus one half plus the gap of 20. Hiding the group does not hide it;
  // ShowButtons has to switch it separately.
  popup->removeButton = MenuWidgets::Button(card, "RemoveButton", {60 + kHalf, kRowY, kHalf, 90},
                                            "", GamePalette::kFalse, 28);
  engine::GameObject* strangers =
      engine::ui::CreatePanel(card, "StrangerGroup", {40, kRowY, kCardW - 80, 90});
  popup->strangerGroup = strangers;
  popup->addButton = MenuWidgets::Button(*strangers, "AddButton", {0, 0, kCardW - 80, 90}, "",
                                         GamePalette::kIdle, 34);
  // Covers the same rectangle as AddButton and takes its place once the request is sent.
  popup->sentAddButton = MenuWidgets::Button(*strangers, "SentAddButton", {0, 0, kCardW - 80, 90},
                                             "", GamePalette::kLocked, 34);
  engine::GameObject* invitations =
      engine::ui::CreatePanel(card, "InvitationGroup", {40, kRowY, kCardW - 80, 90});
  popup->invitationGroup = invitations;
  popup->acceptButton = MenuWidgets::Button(*invitations, "AcceptButton", {0, 0, kHalf, 90}, "",
                                            GamePalette::kTrue, 32);
  popup->refuseButton = MenuWidgets::Button(
      *invitations, "RefuseButton", {20 + kHalf, 0, kHalf, 90}, "", GamePalette::kFalse, 32);
  popup->removeTitle = Caption(popup->removeButton.get());
  popup->challengeTitle = Caption(popup->challengeButton.get());
  popup->addTitle = Caption(popup->addButton.get());
  popup->sentAddTitle = Caption(popup->sentAddButton.get());
  popup->acceptTitle = Caption(popup->acceptButton.get());
  popup->refuseTitle = Caption(popup->refuseButton.get());
  // This caption has no field on the popup, so Start cannot reach it and the text is set here.
  if (engine::Text* sent = Caption(popup->challengeSentButton.get()))
    MenuWidgets::SetLabel(sent, GameText::Translate("sent", true));
  root->SetActive(false);
  return popup;
}

void DetailFriendPopup::Awake() {
  instance_ = engine::Ref<DetailFriendPopup>(this);
}

// Clears the shared instance only while it still points here. If the next screen's popup has
// already registered itself, destroying this one must not erase that.
void DetailFriendPopup::OnDestroy() {
  if (instance_.get() == this) instance_ = {};
}

// These two clicks are connected once and do not depend on the card, which is why Wire leaves both
// buttons alone.
void DetailFriendPopup::Start() {
  engine::Ref<DetailFriendPopup> self(this);
  for (engine::Button* b : {backButton.get(), backgroundButton.get()}) {
    if (!b) continue;
    // Captures a checked reference instead of a bare this, so a click arriving after the popup is
    // destroyed does nothing.
    b->onClick.Connect([self] {
      if (DetailFriendPopup* me = self.get()) me->HidePopup();
    });
  }
  const std::pair<engine::Text*, const char*> titles[] = {{removeTitle.get(), "remove_from_friend"},
                                                          {challengeTitle.get(), "challenge"},
                                                          {addTitle.get(), "add_friend"},
                                                          {sentAddTitle.get(), "sent_add_friend"},
                                                          {acceptTitle.get(), "accept"},
                                                          {refuseTitle.get(), "refuse"}};
  for (const auto& [label, term] : titles) {
    if (label) MenuWidgets::SetLabel(label, GameText::Translate(term, true));
  }
}

// Reads the root's own active flag; a root that no longer exists counts as not shown.
bool DetailFriendPopup::IsShown() const {
  const engine::GameObject* root = popupRoot.get();
  return root && root->activeSelf();
}

// Only hides the root. The card is kept, so Shown() still returns the last one after closing.
void DetailFriendPopup::HidePopup() {
  Show(popupRoot, false);
}

// A null card changes nothing: an open popup keeps its current player and a hidden one stays
// hidden.
void DetailFriendPopup::ShowPopup(std::shared_ptr<PlayerDetail> card) {
  if (!card) return;
  Show(popupRoot, true);
  // Must come before the three calls below, which use card_ without checking it.
  card_ = std::move(card);
  ShowInformation();
  ShowButtons();
  Wire();
}

void DetailFriendPopup::ShowInformation() {
  // Cleared first: a card that is no identity must not show the previous player's details.
  SetPlain(nameLabel, "");
  SetPlain(idLabel, "");
  SetPlain(eloLabel, "");
  const std::string& identity = card_->nameID;
  // Without a '#' the three labels stay blank, and even the placeholder rating is not shown.
  if (identity.find('#') == std::string::npos) return;
  SetPlain(nameLabel, std::string(FriendIdentity::NickName(identity)));
  // Cuts at the last '#', so "a#b#12" gives "#12".
  SetPlain(idLabel, "#" + identity.substr(identity.rfind('#') + 1));
  std::string rating = kNoRating;
  if (BackendController* backend = BackendController::Held();
      backend && !backend->ListPlayersElo.empty()) {
    // The rating is looked up by the whole identity in the first entry of the list. No backend, an
    // empty list or no match keeps kNoRating.
    const auto& month = backend->ListPlayersElo.front();
    if (auto it = month.find(identity); it != month.end()) rating = std::to_string(it->second);
  }
  SetPlain(eloLabel, rating);
}

// Hides all groups first, then lets the card's type pick the group and its state pick the buttons
// inside. A friend in state SentChallenge, for example, gets the remove button and the sent button
// but no challenge button. It runs again after a challenge or a friend request to show the new
// state.
void DetailFriendPopup::ShowButtons() {
  for (const auto* group : {&friendGroup, &strangerGroup, &invitationGroup}) Show(*group, false);
  Show(removeButton, false);
  const PlayerStateEnum state = card_->state;
  switch (card_->type) {
    case ItemTypePlayerEnum::Friend:
      Show(removeButton, true);
      Show(friendGroup, true);
      // Both buttons of the pair are set on every pass, so nothing carries over from the previous
      // card. A state matching neither leaves both hidden.
      Show(challengeButton, state == PlayerStateEnum::Online);
      Show(challengeSentButton, state == PlayerStateEnum::SentChallenge);
      break;
    case ItemTypePlayerEnum::Invitation:
      Show(invitationGroup, true);
      Show(acceptButton, state == PlayerStateEnum::Invitation);
      Show(refuseButton, state == PlayerStateEnum::Invitation);
      break;
    case ItemTypePlayerEnum::Stranger:
      Show(strangerGroup, true);
      Show(addButton, state == PlayerStateEnum::Stranger);
      Show(sentAddButton, state == PlayerStateEnum::SentAddFriend);
      break;
    // The player's own card offers no actions.
    case ItemTypePlayerEnum::Me:
      break;
  }
}

void DetailFriendPopup::Wire() {
  for (engine::Button* b : {challengeButton.get(), acceptButton.get(), refuseButton.get(),
                            addButton.get(), removeButton.get()}) {
    // ShowPopup wires again for every card. Without this, opening three cards would leave three
    // handlers, and one click would act on all three players. It also drops listeners that other
    // code attached to these buttons.
    if (b) b->onClick.DisconnectAll();
  }
  engine::Ref<DetailFriendPopup> self(this);
  // Each action works on the card shown when the button was wired.
  std::shared_ptr<PlayerDetail> card = card_;
  // The handler copies the card pointer, which keeps the card alive until the button is wired
  // again or goes away.
  auto wire = [&](const engine::Ref<engine::Button>& button, auto action) {
    if (engine::Button* b = button.get()) {
      b->onClick.Connect([self, card, action] {
        if (DetailFriendPopup* me = self.get()) action(*me, *card);
      });
    }
  };
  wire(challengeButton, [](DetailFriendPopup& me, PlayerDetail& c) {
    // While challenges are blocked the click ends here, with no change to the buttons and no
    // signal.
    if (FriendController::BLOCK_CHALLENGE_FRIEND) return;
    c.ChallengeFriend();
    // The popup stays open, and the buttons are picked again from the state the card has now.
    me.ShowButtons();
    HandleWhenAnyButtonClick.Emit();
  });
  wire(acceptButton, [](DetailFriendPopup& me, PlayerDetail& c) {
    c.AcceptInvitationFriend();
    // Hidden before the signal is raised, so listeners already find the popup closed.
    me.HidePopup();
    HandleWhenAnyButtonClick.Emit();
  });
  wire(refuseButton, [](DetailFriendPopup& me, PlayerDetail& c) {
    c.RefuseInvitationFriend();
    me.HidePopup();
    HandleWhenAnyButtonClick.Emit();
  });
  wire(addButton, [](DetailFriendPopup& me, PlayerDetail& c) {
    c.AddFriend();
    me.ShowButtons();
    HandleWhenAnyButtonClick.Emit();
  });
  wire(removeButton, [](DetailFriendPopup& me, PlayerDetail& c) {
    c.RemoveFriend();
    me.HidePopup();
    // Raised last, as in the other actions: nothing of the popup or the card is used once the
    // listeners have run.
    HandleWhenAnyButtonClick.Emit();
  });
}
