/*
 * Runs the friends screen, with its friend list, search results and received requests, and builds
 * the rows it shares with the online popup. BuildScene makes the widgets, and OnEnable connects
 * them and the FriendController's events. Most events lead to a Rebuild routine, which waits for
 * its data, clears the tab, adds rows and lays them out. Update empties the tab when the back-end
 * connection is lost and opens it again when it returns. A row acts through its PlayerDetail and
 * then updates its buttons or has the screen reloaded.
 */
#include "friends/FriendUI.h"

#include <algorithm>

#include "cloud/BackendController.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/locale/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "friends/DetailFriendPopup.h"
#include "friends/FooterMenuButtons.h"
#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

constexpr float kListX = 60;
constexpr float kListW = 600;
constexpr float kRowH = 72;
constexpr float kHeaderH = 44;
constexpr float kGap = 6;
// The colour the invitation tab is built with, as the friend tab is the one in front at the start.
constexpr engine::Color kTabOff{74, 64, 168, 255};
constexpr engine::Color kHalfWhite{255, 255, 255, 128};

// Compares the whole text, nickname included, where FriendIdentity::SameId compares the id alone.
bool InList(const std::vector<std::string>& list, const std::string& identity) {
  return std::find(list.begin(), list.end(), identity) != list.end();
}

void SetPlain(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) {
    // Markup is switched off before the text is set, so a nickname containing tags is shown letter
    // by letter.
    t->richText = false;
    t->text = text;
  }
}

// Accepts null, so callers can pass a Ref's object without testing it.
void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Gives the object that carries a component, or null once the component is gone; made to be passed
// straight to Show.
template <typename T>
engine::GameObject* ObjectOf(const engine::Ref<T>& ref) {
  T* component = ref.get();
  return component ? &component->gameObject() : nullptr;
}

engine::Text* Caption(engine::Button* button) {
  engine::GameObject* text = button ? button->gameObject().Find("Text") : nullptr;
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

void Flat(engine::Button* button) {
  // Without the second gradient colour the image is filled with its one base colour, the one Paint
  // changes on the tabs.
  if (auto* image = button ? button->GetComponent<engine::UiImage>() : nullptr)
    image->gradientTo.reset();
}

// The owner of the row's rows, to reload after an answer.
void ReloadScreen() {
  // Rows also appear in the online popup, where no FriendUI need exist; then there is nothing to
  // reload.
  if (FriendUI* ui = FriendUI::Instance()) ui->Reload();
}

}  // namespace

// ---- Row template ------------------------------------------------------------------------------

// The row template: its face is the detail button; name, id and the three button groups on
// top.
engine::GameObject* FriendUI::BuildRow(engine::GameObject& holder, const std::string& name) {
  // The row is made at the top left of the holder. The caller places it, here through Layout and
  // in the popup through SetTopLeft.
  engine::Button* face =
      MenuWidgets::Button(holder, name, {0, 0, kListW, kRowH}, "", GamePalette::kCard, 24);
  if (auto* image = face->GetComponent<engine::UiImage>()) {
    image->gradientTo.reset();
    image->cornerRadius = 18;
  }
  engine::GameObject& row = face->gameObject();
  auto* item = row.AddComponent<PlayerFriendListItem>();
  item->detailButton = face;
  item->nameLabel =
      UiKit::Label(row, "NameLabel", {20, 4, 330, 40}, 28, GamePalette::kInk,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  item->nameLabel->style = engine::kStyleBold;
  item->idLabel =
      UiKit::Label(row, "IdLabel", {20, 40, 330, 28}, 20, GamePalette::kInkSoft,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  // The three groups take up the same place at the right of the row, so no more than one may be
  // visible; SetButtons sees to that.
  auto group = [&](const char* groupName) {
    return engine::ui::CreatePanel(row, groupName, {360, 0, 240, kRowH});
  };
  auto button = [](engine::GameObject& parent, const char* buttonName, engine::RectF rect,
                   engine::Color color) {
    engine::Button* b = MenuWidgets::Button(parent, buttonName, rect, "", color, 22);
    Flat(b);
    return b;
  };
  engine::GameObject* friends = group("FriendGroup");
  item->friendGroup = friends;
  // The two challenge buttons have the same rectangle and stand for two states of one action, as
  // do the two add buttons below. SetButtons shows the one that fits the state.
  item->challengeButton =
      button(*friends, "ChallengeButton", {84, 12, 148, 48}, GamePalette::kIdle);
  item->challengeSentButton =
      button(*friends, "ChallengeSentButton", {84, 12, 148, 48}, GamePalette::kInkSoft);
  item->challengeTitle = Caption(item->challengeButton.get());
  item->sentTitle = Caption(item->challengeSentButton.get());
  engine::GameObject* strangers = group("StrangerGroup");
  item->strangerGroup = strangers;
  item->addButton = button(*strangers, "AddButton", {84, 12, 148, 48}, GamePalette::kTrue);
  item->sentAddButton =
      button(*strangers, "SentAddButton", {84, 12, 148, 48}, GamePalette::kInkSoft);
  engine::GameObject* invitations = group("InvitationGroup");
  item->invitationGroup = invitations;
  item->acceptButton = button(*invitations, "AcceptButton", {8, 12, 110, 48}, GamePalette::kTrue);
  item->refuseButton =
      button(*invitations, "RefuseButton", {124, 12, 110, 48}, GamePalette::kFalse);
  // Captions are built empty. OnEnable writes the translated texts into the labels kept here.
  item->acceptTitle = Caption(item->acceptButton.get());
  item->refuseTitle = Caption(item->refuseButton.get());
  return &row;
}

// ---- PlayerFriendListItem ----------------------------------------------------------------------

void PlayerFriendListItem::OnEnable() {
  if (!_thisDetail) {
    // The starting value is an offline friend, for which SetButtons hides all three groups, so the
    // row shows no button until SetInformation describes a player.
    _thisDetail = std::make_shared<PlayerDetail>();
    _thisDetail->SetType(ItemTypePlayerEnum::Friend);
    _thisDetail->SetState(PlayerStateEnum::Offline);
  }
  listeners_.clear();  // disconnects them
  engine::Ref<PlayerFriendListItem> self(this);
  // Connects one button to one member function and keeps the handle with it in listeners_. The two
  // "sent" buttons are not wired: they show a state and do nothing.
  auto wire = [&](const engine::Ref<engine::Button>& button,
                  void (PlayerFriendListItem::*action)()) {
    if (engine::Button* b = button.get()) {
      listeners_.emplace_back(button, b->onClick.Connect([self, action] {
        if (PlayerFriendListItem* me = self.get()) (me->*action)();
      }));
    }
  };
  wire(challengeButton, &PlayerFriendListItem::ChallengeFriend);
  wire(acceptButton, &PlayerFriendListItem::AcceptInvitationFriend);
  wire(refuseButton, &PlayerFriendListItem::RefuseInvitationFriend);
  wire(addButton, &PlayerFriendListItem::AddFriend);
  wire(detailButton, &PlayerFriendListItem::ShowDetail);
  SetButtons();
  MenuWidgets::SetLabel(challengeTitle.get(), GameText::Translate("challenge", true));
  MenuWidgets::SetLabel(sentTitle.get(), GameText::Translate("sent", true));
  MenuWidgets::SetLabel(acceptTitle.get(), GameText::Translate("accept", true));
  MenuWidgets::SetLabel(refuseTitle.get(), GameText::Translate("refuse", true));
  if (engine::Text* t = Caption(addButton.get()))
    MenuWidgets::SetLabel(t, GameText::Translate("add_friend", true));
  if (engine::Text* t = Caption(sentAddButton.get()))
    MenuWidgets::SetLabel(t, GameText::Translate("sent", true));
}

void PlayerFriendListItem::SetInformation(const std::string& identity, ItemTypePlayerEnum type,
                                          PlayerStateEnum state) {
  // The row may be filled in before OnEnable has made the detail, so it is made here when needed.
  if (!_thisDetail) _thisDetail = std::make_shared<PlayerDetail>();
  // Other players' names are their own texts: shown plain, never as markup.
  SetPlain(nameLabel, "");
  SetPlain(idLabel, "");
  if (identity.find('#') != std::string::npos) {
    SetPlain(nameLabel, std::string(FriendIdentity::NickName(identity)));
    // Cuts at the last "#" where the nickname is cut at the first: "Alice#12" gives "Alice" and
    // "#12". A text without "#" goes whole into the name label and leaves the id label empty.
    SetPlain(idLabel, "#" + identity.substr(identity.rfind('#') + 1));
  } else {
    SetPlain(nameLabel, identity);
  }
  _thisDetail->SetName(identity);
  _thisDetail->SetType(type);
  _thisDetail->SetState(state);
  // Must follow the three setters above, as the choice of buttons reads the type and the state
  // from the detail.
  SetButtons();
  if (_thisDetail->state == PlayerStateEnum::Offline) {
    // Dims the row's face, the image on the row object itself, to half opacity for an offline
    // friend.
    if (auto* image = GetComponent<engine::UiImage>()) image->SetColor(kHalfWhite);
  }
}

// Chooses the buttons from the type and state of the detail. All groups are hidden first, so a row
// whose type changed does not keep its old group.
void PlayerFriendListItem::SetButtons() {
  Show(friendGroup.get(), false);
  Show(strangerGroup.get(), false);
  Show(invitationGroup.get(), false);
  if (!_thisDetail) return;
  const PlayerStateEnum state = _thisDetail->state;
  switch (_thisDetail->type) {
    case ItemTypePlayerEnum::Stranger:
      Show(strangerGroup.get(), true);
      // Each button is switched on or off explicitly. A stranger in state SentAddFriend shows the
      // "sent" button and hides the add button; in state Stranger it is the other way round.
      Show(ObjectOf(sentAddButton), state == PlayerStateEnum::SentAddFriend);
      Show(ObjectOf(addButton), state == PlayerStateEnum::Stranger);
      break;
    case ItemTypePlayerEnum::Invitation:
      Show(invitationGroup.get(), true);
      Show(ObjectOf(acceptButton), state == PlayerStateEnum::Invitation);
      Show(ObjectOf(refuseButton), state == PlayerStateEnum::Invitation);
      break;
    case ItemTypePlayerEnum::Friend:
      // An offline friend cannot be challenged, so the whole group stays hidden.
      Show(friendGroup.get(), state != PlayerStateEnum::Offline);
      Show(ObjectOf(challengeSentButton), state == PlayerStateEnum::SentChallenge);
      Show(ObjectOf(challengeButton), state == PlayerStateEnum::Online);
      break;
    case ItemTypePlayerEnum::Me:
      // The player's own entry gets no buttons.
      break;
  }
}

void PlayerFriendListItem::AddFriend() {
  // The row stays in place and just swaps its button, so nothing is reloaded. When the detail
  // reports failure, the add button remains for another try.
  if (_thisDetail && _thisDetail->AddFriend()) {
    _thisDetail->SetState(PlayerStateEnum::SentAddFriend);
    SetButtons();
  }
}

void PlayerFriendListItem::AcceptInvitationFriend() {
  if (_thisDetail && _thisDetail->AcceptInvitationFriend()) {
    // The row goes at once, because the rebuild that ReloadScreen starts may first wait for data.
    // When the detail reports failure, the row and its buttons stay.
    engine::Destroy(&gameObject());
    ReloadScreen();
  }
}

void PlayerFriendListItem::RefuseInvitationFriend() {
  if (_thisDetail && _thisDetail->RefuseInvitationFriend()) {
    engine::Destroy(&gameObject());
    ReloadScreen();
  }
}

void PlayerFriendListItem::ChallengeFriend() {
  // The switch in FriendController turns challenges off for all rows, whatever button is shown.
  if (FriendController::BLOCK_CHALLENGE_FRIEND || !_thisDetail) return;
  _thisDetail->ChallengeFriend();
}

void PlayerFriendListItem::RemoveFriend() {
  if (_thisDetail && _thisDetail->RemoveFriend()) ReloadScreen();
}

void PlayerFriendListItem::ShowDetail() {
  DetailFriendPopup* popup = DetailFriendPopup::Instance();
  // The popup gets the row's own PlayerDetail through the shared pointer, not a copy, so both work
  // on the same state and the detail outlives a rebuilt row.
  if (popup && _thisDetail) popup->ShowPopup(_thisDetail);
}

// ---- FriendNotificationIcon --------------------------------------------------------------------

void FriendNotificationIcon::OnEnable() {
  // The dot is set once from the present list, because the event reports later changes alone.
  Refresh();
  engine::Ref<FriendNotificationIcon> self(this);
  // Drops an earlier connection, so enabling twice without a disable in between leaves one
  // listener.
  handle_.Disconnect();
  handle_ = FriendController::OnInvitationCountChange.Connect([self] {
    if (FriendNotificationIcon* me = self.get()) me->Refresh();
  });
}

void FriendNotificationIcon::OnDisable() {
  handle_.Disconnect();
}

void FriendNotificationIcon::Refresh() {
  const FriendController* friends = FriendController::Held();
  // Without a controller there are no known requests, so the dot is hidden.
  Show(redDot.get(), friends && !friends->_tempInvitations.empty());
}

// ---- FriendUI ----------------------------------------------------------------------------------

std::string FriendUI::BadgeText(size_t requests) {
  // The empty text tells SetNumberOfInvitation to hide the badge. 9 gives "9"; 10 and above give
  // "9+", which fits the small circle.
  if (requests == 0) return {};
  return requests >= 10 ? "9+" : std::to_string(requests);
}

void FriendUI::Share() {
  // The identity is an argument, never part of the format.
  const std::string message =
      engine::Format(GameText::Translate("add_id_on_sumora", true),
                     FriendController::GetPlayerDisplayName(), GameConfig::StoreURL());
  engine::Log::Debug("[FriendUI] Share: " + message);
  const auto& share = GameServices::Device().share;
  // The share service may be absent on a device; then the message is just logged.
  if (!share) {
    engine::Log::Warning("[FriendUI] No share sheet");
    return;
  }
  const engine::ShareResult result = share->ShareText(message, "");
  if (!result.ok) engine::Log::Warning("[FriendUI] Share failed: " + result.message);
}

// Creates the widgets of the screen and stores them in the fields. Captions that need translation
// are left empty here and filled by OnEnable.
void FriendUI::BuildScene(engine::Engine& e) {
  engine::GameObject* canvas = MenuWidgets::Screen(e, "Friends");
  auto* ui = canvas->AddComponent<FriendUI>();
  ui->titleLabel = UiKit::Label(*canvas, "Title", {120, 40, 480, 80}, 52, GamePalette::kOnDark,
                                UiKit::kMenuText);
  ui->titleLabel->style = engine::kStyleBold;
  ui->shareButton =
      MenuWidgets::Button(*canvas, "ShareButton", {612, 48, 68, 68}, "+", GamePalette::kTrue, 36);
  ui->friendButton = MenuWidgets::Button(*canvas, "FriendButton", {60, 140, 290, 78}, "",
                                         GamePalette::kIdle, 30, "1");
  ui->invitationButton =
      MenuWidgets::Button(*canvas, "InvitationButton", {370, 140, 290, 78}, "", kTabOff, 30, "2");
  Flat(ui->friendButton.get());
  Flat(ui->invitationButton.get());
  // The tab captions are children of the buttons, so they are looked up after the buttons exist.
  ui->friendTitle = Caption(ui->friendButton.get());
  ui->invitationTitle = Caption(ui->invitationButton.get());
  engine::UiImage* badge =
      engine::ui::CreateImage(*canvas, "Badge", {630, 124, 44, 44}, GamePalette::kFalse);
  badge->shape = engine::ImageShape::Circle;
  // The number label must stay a direct child of the circle: SetNumberOfInvitation reaches the
  // badge through the label's parent.
  ui->badgeNumber = UiKit::Label(badge->gameObject(), "Count", {0, 0, 44, 44}, 22,
                                 GamePalette::kOnDark, UiKit::kMenuText);
  ui->badgeNumber->style = engine::kStyleBold;
  badge->gameObject().SetActive(false);

  // The two panels cover the same full frame, and GotoFriendScene shows one of them at a time. The
  // tab buttons lie outside both and stay visible.
  engine::GameObject* friends =
      engine::ui::CreatePanel(*canvas, "FriendPanel", engine::Canvas::FrameRect());
  ui->friendPanel = friends;
  ui->searchTitle =
      UiKit::Label(*friends, "SearchTitle", {60, 234, 600, 36}, 26, GamePalette::kOnDark,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  ui->searchField = engine::ui::CreateInputField(*friends, "SearchField", {60, 272, 400, 64}, "");
  ui->deleteSearchButton = MenuWidgets::Button(*friends, "DeleteSearchButton", {404, 280, 48, 48},
                                               "x", GamePalette::kInkSoft, 26);
  ui->deleteSearchButton->gameObject().SetActive(false);
  ui->searchButton = MenuWidgets::Button(*friends, "SearchButton", {470, 272, 100, 64}, "?",
                                         GamePalette::kIdle, 30, "Return");
  ui->refreshButton = MenuWidgets::Button(*friends, "RefreshButton", {586, 272, 74, 64}, "@",
                                          GamePalette::kTime, 30);
  // The lists end above the bottom bar and scroll when they outgrow it.
  ui->friendHolder =
      MenuWidgets::ScrollList(*friends, "List", "Holder", {kListX, 352, kListW, 792});
  engine::GameObject* invitations =
      engine::ui::CreatePanel(*canvas, "InvitationPanel", engine::Canvas::FrameRect());
  ui->invitationPanel = invitations;
  ui->invitationHolder =
      MenuWidgets::ScrollList(*invitations, "List", "Holder", {kListX, 240, kListW, 904});
  invitations->SetActive(false);

  // The invitation card hangs on the canvas, not in a tab panel, because the friend tab and the
  // invitation tab both show it when they have no rows.
  engine::UiImage* invite =
      MenuWidgets::Card(*canvas, "InvitePanel", {60, 700, 600, 260}, GamePalette::kCard);
  ui->invitePanel = &invite->gameObject();
  ui->inviteText = UiKit::Label(invite->gameObject(), "InviteText", {20, 16, 560, 120}, 30,
                                GamePalette::kInk, UiKit::kMenuText);
  engine::Button* inviteButton = MenuWidgets::Button(
      invite->gameObject(), "InviteButton", {150, 150, 300, 80}, "", GamePalette::kTrue, 30);
  ui->inviteButtonTitle = Caption(inviteButton);
  // This button is not kept in a field, so its click is connected here, once, and not in OnEnable
  // with the others.
  inviteButton->onClick.Connect([] { FriendUI::Share(); });
  invite->gameObject().SetActive(false);

  ui->warningText = UiKit::Label(*canvas, "WarningText", {60, 980, 600, 90}, 28,
                                 GamePalette::kOnDark, UiKit::kMenuText);
  ui->warningText->gameObject().SetActive(false);
  // The error text and the spinner share the middle of the screen. They do not get in each other's
  // way, as Update stops the spinner while it shows the connection error.
  ui->errorText = UiKit::Label(*canvas, "ErrorText", {60, 600, 600, 80}, 32, GamePalette::kFalse,
                               UiKit::kMenuText);
  engine::UiImage* spinner =
      engine::ui::CreateImage(*canvas, "Loading", {320, 600, 80, 80}, GamePalette::kTime);
  spinner->shape = engine::ImageShape::Rounded;
  spinner->cornerRadius = 18;
  ui->loading = &spinner->gameObject();
  spinner->gameObject().SetActive(false);
  FooterMenuButtons::Build(*canvas);
  DetailFriendPopup::Build(*canvas);
}

void FriendUI::Awake() {
  // A second screen removes itself and leaves the first one registered.
  if (instance_.get() && instance_.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = engine::Ref<FriendUI>(this);
}

void FriendUI::OnDestroy() {
  // The test matters for a duplicate destroyed by Awake: its end must not clear the reference to
  // the registered screen.
  if (instance_.get() == this) instance_ = {};
}

void FriendUI::OnEnable() {
  // Both controllers are set up before the events are connected and before the first Reload reads
  // their data.
  BackendController::Instance().Init();
  FriendController::Instance().Init();
  engine::Ref<FriendUI> self(this);
  // Turns a member function without arguments into a callback that does nothing once the screen is
  // gone.
  auto call = [self](void (FriendUI::*action)()) {
    return [self, action] {
      if (FriendUI* me = self.get()) (me->*action)();
    };
  };
  // These events belong to other classes and outlive the screen, so each handle is kept and
  // disconnected in OnDisable.
  replyHandle_ = FriendController::OnReplyInvitationCome.Connect([self](const std::string&) {
    if (FriendUI* me = self.get()) me->Reload();
  });
  otherHandle_ = FriendController::OnOtherInvitationCome.Connect([self](const std::string&) {
    if (FriendUI* me = self.get()) {
      // Rebuilds the request list even when another tab is in front; Reload then takes care of the
      // tab in view.
      me->GetAllOtherInvatations();
      me->Reload();
    }
  });
  // A friend came or went: the list in view is rebuilt (the search results while searching,
  // so a presence change does not replace them with the friend list).
  statusHandle_ = FriendController::OnStatusFriendChange.Connect([self](const std::string&) {
    if (FriendUI* me = self.get()) {
      if (me->currentScene == FriendScene::Search && !me->searchText.empty())
        me->GetAllSearchResult();
      else
        me->GetAllFriend();
    }
  });
  countHandle_ =
      FriendController::OnInvitationCountChange.Connect(call(&FriendUI::SetNumberOfInvitation));
  refreshHandle_ = FriendController::OnRefresh.Connect(call(&FriendUI::Reload));
  failureHandle_ = FriendController::OnGetDataFailure.Connect([self](BackendApiType kind) {
    // The names follow the order of the BackendApiType enumerators, so a new enumerator needs a
    // name at the same position. The index test below ignores a value past the end.
    static constexpr const char* kNames[] = {"Elo",          "Search", "Friend", "OtherInvitation",
                                             "MyInvitation", "Login"};
    const auto index = static_cast<size_t>(kind);
    if (FriendUI* me = self.get(); me && index < std::size(kNames))
      SetPlain(me->errorText, kNames[index]);
  });
  clickHandle_ = DetailFriendPopup::HandleWhenAnyButtonClick.Connect(call(&FriendUI::Reload));

  if (auto* image = friendButton.get() ? friendButton->GetComponent<engine::UiImage>() : nullptr)
    activeColor = image->color();
  if (auto* image =
          invitationButton.get() ? invitationButton->GetComponent<engine::UiImage>() : nullptr)
    inactiveColor = image->color();

  auto wire = [&](const engine::Ref<engine::Button>& button, std::function<void()> action) {
    if (engine::Button* b = button.get()) {
      // OnEnable may run again on the same buttons. Clearing first keeps one handler each, so a
      // click does not act twice; it also drops handlers connected elsewhere.
      b->onClick.DisconnectAll();
      b->onClick.Connect(std::move(action));
    }
  };
  wire(friendButton, [self] {
    if (FriendUI* me = self.get()) me->GotoFriendScene(FriendScene::Friend);
  });
  wire(invitationButton, [self] {
    if (FriendUI* me = self.get()) me->GotoFriendScene(FriendScene::Invitation);
  });
  wire(searchButton, call(&FriendUI::OnSearchBtnClick));
  wire(deleteSearchButton, call(&FriendUI::OnDeleteSearchClick));
  wire(refreshButton, call(&FriendUI::OnRefreshStrangerList));
  wire(shareButton, [] { FriendUI::Share(); });
  if (engine::InputField* field = searchField.get()) {
    field->onValueChanged.DisconnectAll();
    field->onValueChanged.Connect([self](const std::string& text) {
      if (FriendUI* me = self.get()) me->OnSearchValueChange(text);
    });
  }

  MenuWidgets::SetLabel(titleLabel.get(), GameText::Translate("friends", true));
  MenuWidgets::SetLabel(friendTitle.get(), GameText::Translate("friends", true));
  MenuWidgets::SetLabel(invitationTitle.get(), GameText::Translate("invitations", true));
  MenuWidgets::SetLabel(searchTitle.get(), GameText::Translate("search", true));
  MenuWidgets::SetLabel(inviteText.get(),
                        GameText::Translate("not_seeing_your_friends_here?", true) + "\n" +
                            GameText::Translate("send_them", true));
  MenuWidgets::SetLabel(inviteButtonTitle.get(), GameText::Translate("invite_friend", true));
  Show(ObjectOf(warningText), false);
  // Builds the list for the present tab. The badge is set apart from it, since a reload of the
  // friend tab does not touch the count.
  Reload();
  SetNumberOfInvitation();
}

void FriendUI::OnDisable() {
  // While the screen is disabled no event may start a rebuild; OnEnable connects anew and reloads.
  replyHandle_.Disconnect();
  otherHandle_.Disconnect();
  statusHandle_.Disconnect();
  countHandle_.Disconnect();
  refreshHandle_.Disconnect();
  failureHandle_.Disconnect();
  clickHandle_.Disconnect();
}

void FriendUI::Update() {
  BackendController* backend = BackendController::Held();
  if (backend && backend->isConnected) {
    // The flag makes the return of the connection a single step: the tab is opened again in the
    // first connected frame, not in each one.
    if (!wasConnected_) {
      wasConnected_ = true;
      GotoFriendScene(currentScene);
    }
    if (engine::Text* error = errorText.get()) {
      error->gameObject().SetActive(false);
      error->text.clear();
    }
  } else {
    if (engine::Text* error = errorText.get()) {
      error->gameObject().SetActive(true);
      SetPlain(errorText, GameText::Translate(kDisconnectedTerm, true));
    }
    // The Rebuild routines are owned by this object, so this stops any still waiting for data. A
    // stopped routine no longer reaches its own SetLoading(false), so the spinner is switched off
    // right after.
    engine().Scheduler().KillOwner(this);
    SetLoading(false);
    ShowInvitePanel(false);
    // Search results are rows of the friend tab: they go too.
    ClearTab(currentScene == FriendScene::Invitation ? FriendScene::Invitation
                                                     : FriendScene::Friend);
    wasConnected_ = false;
  }
  const double dt = engine().Time().deltaTime();
  // Degrees per second, shared by the spinner and the refresh button. Multiplying by the frame
  // time keeps the speed independent of the frame rate.
  const auto turn = static_cast<float>(kSpinDegrees / kSpinPeriod);
  if (loadingOn_) {
    if (engine::GameObject* spinner = loading.get())
      spinner->transform().localRotation += turn * static_cast<float>(dt);
  }
  if (refreshSpinLeft_ > 0) {
    // The last step is cut to the time left, so the button turns by the planned angle and no
    // further: with 0.01 s left and a frame of 0.016 s, it turns for 0.01 s.
    const double step = std::min(dt, refreshSpinLeft_);
    refreshSpinLeft_ -= step;
    if (engine::GameObject* button = ObjectOf(refreshButton))
      button->transform().localRotation += turn * static_cast<float>(step);
  }
}

void FriendUI::Paint(engine::Button* button, engine::Color color) {
  if (auto* image = button ? button->GetComponent<engine::UiImage>() : nullptr)
    image->SetColor(color);
}

void FriendUI::GotoFriendScene(FriendScene tab) {
  // Set before any rebuild starts, because the routines compare it at their end to decide whether
  // the invitation card or the warning belongs to the tab in view.
  currentScene = tab;
  if (tab == FriendScene::Invitation) {
    Show(friendPanel.get(), false);
    Show(invitationPanel.get(), true);
    // Hiding a panel does not remove its rows; the rebuild clears and refills the request list.
    GetAllOtherInvatations();
    Paint(friendButton.get(), inactiveColor);
    Paint(invitationButton.get(), activeColor);
  } else if (tab == FriendScene::Friend) {
    Show(friendPanel.get(), true);
    Show(invitationPanel.get(), false);
    // Opening the friend tab ends a search. This empties the field and starts the rebuild of the
    // friend list.
    OnDeleteSearchClick();
    Paint(friendButton.get(), activeColor);
    Paint(invitationButton.get(), inactiveColor);
  }
}

void FriendUI::Reload() {
  FriendController::Instance().ReAdjustTempVariable();
  // In Search neither branch applies, so the results in view stay as they are. The friend tab goes
  // through OnSearchBtnClick, which reads the field again before it chooses a list.
  if (currentScene == FriendScene::Invitation)
    GetAllOtherInvatations();
  else if (currentScene == FriendScene::Friend)
    OnSearchBtnClick();
}

void FriendUI::SetNumberOfInvitation() {
  const FriendController* friends = FriendController::Held();
  const std::string text = BadgeText(friends ? friends->_tempInvitations.size() : 0);
  engine::Text* label = badgeNumber.get();
  // The badge is the label's parent, as built in BuildScene, and has no field of its own.
  engine::GameObject* badge = label ? label->gameObject().parent() : nullptr;
  Show(badge, !text.empty());
  if (!text.empty()) SetPlain(badgeNumber, text);
}

void FriendUI::OnSearchValueChange(const std::string& text) {
  searchText = text;
  if (text.empty()) {
    Show(ObjectOf(deleteSearchButton), false);
    // An empty field means the search is over, and the friend tab starts its own rebuild. With
    // text, the Search scene starts none, so the results are asked for below.
    GotoFriendScene(FriendScene::Friend);
  } else {
    Show(ObjectOf(deleteSearchButton), true);
    GotoFriendScene(FriendScene::Search);
    GetAllSearchResult();
  }
}

void FriendUI::OnSearchBtnClick() {
  // Takes the text from the field itself, as this also runs from Reload, without a change event
  // before it.
  if (engine::InputField* field = searchField.get()) searchText = field->text();
  if (searchText.empty())
    GetAllFriend();
  else
    GetAllSearchResult();
}

void FriendUI::OnDeleteSearchClick() {
  searchText.clear();
  // Must not notify: OnSearchValueChange would open the friend tab for the empty text, which calls
  // this method again.
  if (engine::InputField* field = searchField.get()) field->SetTextWithoutNotify("");
  Show(ObjectOf(deleteSearchButton), false);
  GetAllFriend();
}

void FriendUI::OnRefreshStrangerList() {
  // Stops a turn still running. The time is then set anew, not added to, so repeated clicks
  // restart the turn instead of making it longer.
  refreshSpinLeft_ = 0;
  FriendController::Instance().GetAllPlayers();
  refreshSpinLeft_ = kSpinPeriod * kRefreshTurns;
}

void FriendUI::GetAllFriend() {
  // Just starts the work; the rows appear when the routine has its data. Passing this as the owner
  // lets Update stop the routine when the connection is lost, and the two methods below rely on
  // the same.
  engine().Scheduler().Start(RebuildFriends(), {}, this);
}

void FriendUI::GetAllOtherInvatations() {
  engine().Scheduler().Start(RebuildInvitations(), {}, this);
}

void FriendUI::GetAllSearchResult() {
  engine().Scheduler().Start(RebuildSearch(), {}, this);
}

void FriendUI::SetLoading(bool on) {
  // Called often with the value already set, by Update in each frame without a connection, so the
  // object is touched just on a change.
  if (loadingOn_ == on) return;
  loadingOn_ = on;
  Show(loading.get(), on);
}

void FriendUI::ShowInvitePanel(bool shown) {
  Show(invitePanel.get(), shown);
}

void FriendUI::ClearRows(Rows& rows) {
  for (auto& row : rows) {
    // A row destroyed by its own accept or refuse button leaves a Ref that may give null; such
    // entries are skipped and dropped with the rest.
    if (engine::GameObject* r = row.get()) engine::Destroy(r);
  }
  rows.clear();
}

// Removes the rows of a tab and hides the notices shared by the tabs. The friend tab includes both
// groups of search results, so switching between friends and results leaves no old rows behind.
void FriendUI::ClearTab(FriendScene tab) {
  ShowInvitePanel(false);
  Show(ObjectOf(warningText), false);
  if (tab == FriendScene::Invitation) {
    ClearRows(invitationRows);
    if (engine::GameObject* holder = invitationHolder.get()) MenuWidgets::SetListHeight(*holder, 0);
  } else if (tab == FriendScene::Friend) {
    // The height goes to 0 with the rows; the routine that refills the list sets it again in
    // Layout.
    if (engine::GameObject* holder = friendHolder.get()) MenuWidgets::SetListHeight(*holder, 0);
    ClearRows(onlineRows);
    ClearRows(offlineRows);
    ClearRows(searchOtherRows);
    ClearRows(searchFriendRows);
  }
  // Names are numbered from 1 again for the rebuilt tab.
  if (tab != FriendScene::Search) rowCounter_ = 0;
}

engine::GameObject* FriendUI::AddHeader(engine::GameObject& holder, Rows& rows,
                                        const std::string& term) {
  // Headers and rows draw on one counter, so a group starts as "Header1", "Row2", "Row3". The
  // position is left at the top until Layout places it.
  engine::Text* header = UiKit::Label(
      holder, "Header" + std::to_string(++rowCounter_), {0, 0, kListW, kHeaderH}, 28,
      GamePalette::kOnDark, {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  header->style = engine::kStyleBold;
  MenuWidgets::SetLabel(header, GameText::Translate(term, true));
  rows.emplace_back(&header->gameObject());
  return &header->gameObject();
}

void FriendUI::AddRow(engine::GameObject& holder, Rows& rows, const std::string& identity,
                      ItemTypePlayerEnum type, PlayerStateEnum state) {
  engine::GameObject* row = BuildRow(holder, "Row" + std::to_string(++rowCounter_));
  // The Ref goes into the caller's list, which is what Layout later places and ClearRows destroys;
  // a row missing there would stay on the screen.
  rows.emplace_back(row);
  row->GetComponent<PlayerFriendListItem>()->SetInformation(identity, type, state);
}

// Stacks the lists from top to bottom in the order given. A header and two rows start at 0, 50 and
// 128; y ends at 206, and the height without the last gap is 200.
void FriendUI::Layout(engine::GameObject& holder, std::initializer_list<const Rows*> lists) {
  float y = 0;
  for (const Rows* rows : lists) {
    for (const auto& ref : *rows) {
      engine::GameObject* object = ref.get();
      // A destroyed object may still be reachable through its Ref for a while; counting it would
      // leave a hole in the list.
      if (!object || object->IsBeingDestroyed()) continue;
      // Headers and rows share one list; a row is told apart by its PlayerFriendListItem.
      const float h = object->GetComponent<PlayerFriendListItem>() ? kRowH : kHeaderH;
      if (auto* rect = object->GetComponent<engine::RectTransform>())
        rect->SetTopLeft(0, y, kListW, h);
      y += h + kGap;
    }
  }
  // The rows' extent: no gap after the last one.
  MenuWidgets::SetListHeight(holder, y > 0 ? y - kGap : 0);
}

// Rebuilds the request list. As a routine it gives control back while the data is loading, so the
// screen may have changed tab by the time it goes on.
engine::Routine FriendUI::RebuildInvitations() {
  BackendController* backend = BackendController::Held();
  // Without a connection there is nothing to wait for. Update opens the tab again once the
  // connection is back, which starts a new rebuild.
  if (!backend || !backend->isConnected) co_return;
  SetLoading(true);
  while (!FriendController::Instance().IsBackendDataReady(BackendDataReadyEnum::OtherInvitation))
    co_await engine::Wait(kPollSeconds);
  SetLoading(false);
  // The badge is set after the wait, when the stored requests have been added to the list.
  SetNumberOfInvitation();
  FriendController& friends = FriendController::Instance();
  friends.ReAdjustTempVariable();
  // Old rows stay visible until the data is there. From here to the end nothing waits, so two
  // rebuilds started close together cannot mix their rows: the later one clears what the earlier
  // one built.
  ClearTab(FriendScene::Invitation);
  engine::GameObject* holder = invitationHolder.get();
  if (!holder) co_return;
  AddHeader(*holder, invitationRows, "invitations");
  int added = 0;
  for (const std::string& identity : friends._tempInvitations) {
    AddRow(*holder, invitationRows, identity, ItemTypePlayerEnum::Invitation,
           PlayerStateEnum::Invitation);
    ++added;
  }
  Layout(*holder, {&invitationRows});
  // The player may have left the tab during the wait, and the card is shared by the tabs, so it is
  // shown just when this tab is still in view.
  if (added == 0 && currentScene == FriendScene::Invitation) ShowInvitePanel(true);
}

// Rebuilds the friend list in the same steps as RebuildInvitations, from the online and offline
// lists.
engine::Routine FriendUI::RebuildFriends() {
  BackendController* backend = BackendController::Held();
  if (!backend || !backend->isConnected) co_return;
  SetLoading(true);
  while (!FriendController::Instance().IsBackendDataReady(BackendDataReadyEnum::Friend))
    co_await engine::Wait(kPollSeconds);
  SetLoading(false);
  FriendController& friends = FriendController::Instance();
  friends.ReAdjustTempVariable();
  ClearTab(FriendScene::Friend);
  engine::GameObject* holder = friendHolder.get();
  if (!holder) co_return;
  int added = 0;
  // A group without friends gets no header, so the lists are tested before the header is added.
  if (!friends._tempFriendOnline.empty()) {
    AddHeader(*holder, onlineRows, "online");
    for (const std::string& identity : friends._tempFriendOnline) {
      AddRow(*holder, onlineRows, identity, ItemTypePlayerEnum::Friend, PlayerStateEnum::Online);
      ++added;
    }
  }
  if (!friends._tempFriendOffline.empty()) {
    AddHeader(*holder, offlineRows, "offline");
    for (const std::string& identity : friends._tempFriendOffline) {
      AddRow(*holder, offlineRows, identity, ItemTypePlayerEnum::Friend, PlayerStateEnum::Offline);
      ++added;
    }
  }
  // The online friends come first because their list is named first; the order in which the rows
  // were created does not matter.
  Layout(*holder, {&onlineRows, &offlineRows});
  if (added == 0 && currentScene == FriendScene::Friend) ShowInvitePanel(true);
}

engine::Routine FriendUI::RebuildSearch() {
  BackendController* backend = BackendController::Held();
  if (!backend || !backend->isConnected) co_return;
  SetLoading(true);
  while (!FriendController::Instance().IsBackendDataReady(BackendDataReadyEnum::Search))
    co_await engine::Wait(kPollSeconds);
  SetLoading(false);
  FriendController& friends = FriendController::Instance();
  friends.ReAdjustTempVariable();
  // The text is read after the wait, so a routine started for an earlier text finds results for
  // the one typed last. The results are held in a local list while the rows are built.
  const FriendController::IdentityList results = friends.Search(searchText);
  // Results are shown in the friend tab's holder, so the friend rows have to go as well.
  ClearTab(FriendScene::Friend);
  engine::GameObject* holder = friendHolder.get();
  if (!holder) co_return;
  const std::string own = FriendController::GetPlayerDisplayName();
  // Drops a group's header again when the group got no row.
  auto dropEmpty = [](Rows& rows, engine::GameObject* header, int added) {
    if (added > 0 || !header) return;
    engine::Destroy(header);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [header](const auto& ref) { return ref.get() == header; }),
               rows.end());
  };

  // Friends come first in the results. Each hit is looked up in the online and then the offline
  // list, which also decides the state its row shows.
  engine::GameObject* header = AddHeader(*holder, searchFriendRows, "friends");
  int added = 0;
  for (const std::string& identity : results) {
    if (InList(friends._tempFriendOnline, identity)) {
      AddRow(*holder, searchFriendRows, identity, ItemTypePlayerEnum::Friend,
             PlayerStateEnum::Online);
      ++added;
    } else if (InList(friends._tempFriendOffline, identity)) {
      AddRow(*holder, searchFriendRows, identity, ItemTypePlayerEnum::Friend,
             PlayerStateEnum::Offline);
      ++added;
    }
  }
  dropEmpty(searchFriendRows, header, added);

  // Received requests form the second group, with accept and refuse buttons on the row. It shares
  // searchOtherRows with the third group, so both lie below the friends.
  header = AddHeader(*holder, searchOtherRows, "invitations");
  added = 0;
  for (const std::string& identity : results) {
    if (identity != own && InList(friends._tempInvitations, identity)) {
      AddRow(*holder, searchOtherRows, identity, ItemTypePlayerEnum::Invitation,
             PlayerStateEnum::Invitation);
      ++added;
    }
  }
  dropEmpty(searchOtherRows, header, added);

  header = AddHeader(*holder, searchOtherRows, "other_player");
  added = 0;
  for (const std::string& identity : results) {
    // The last group takes what is left: not the player, not a friend and not someone whose
    // request is waiting.
    if (identity == own || InList(friends._tempFriendOnline, identity) ||
        InList(friends._tempFriendOffline, identity) || InList(friends._tempInvitations, identity))
      continue;
    // A player who was already sent a request gets the "sent" button instead of the add button, so
    // the request is not offered a second time.
    AddRow(*holder, searchOtherRows, identity, ItemTypePlayerEnum::Stranger,
           InList(friends._tempSentAddFriend, identity) ? PlayerStateEnum::SentAddFriend
                                                        : PlayerStateEnum::Stranger);
    ++added;
  }
  if (added == 0 && currentScene == FriendScene::Search) {
    dropEmpty(searchOtherRows, header, added);
    if (engine::Text* warning = warningText.get()) {
      SetPlain(warningText, GameText::Translate(kNoPlayerTerm, true));
      warning->gameObject().SetActive(true);
    }
  }
  // Runs after the empty headers are dropped, so the positions and the list height cover just what
  // remains.
  Layout(*holder, {&searchFriendRows, &searchOtherRows});
}
