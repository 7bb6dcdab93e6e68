/*
 * Shows the friends who are online, for a challenge, and an invitation to share when there are
 * none. Build creates the widgets without their texts; each showing runs OnEnable, which rebuilds
 * the rows from the FriendController's lists, fills in the translated texts and switches the lobby
 * to the private room type. OnDisable switches it back. The rows are the same ones as on the
 * friends screen, made by FriendUI::BuildRow.
 */
#include "friends/FriendOnlineSelectPopup.h"

#include "core/GameText.h"
#include "engine/core/GameObject.h"
#include "engine/locale/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "friends/FriendController.h"
#include "online/OnlineSelectUI.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

constexpr float kRowW = 600;
constexpr float kRowH = 72;
constexpr float kGap = 6;

// Finds a button's label through its child named "Text"; null when the button or the child is
// missing, which callers must allow for.
engine::Text* Caption(engine::Button* button) {
  engine::GameObject* text = button ? button->gameObject().Find("Text") : nullptr;
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

FriendOnlineSelectPopup* FriendOnlineSelectPopup::Build(engine::GameObject& canvas) {
  engine::GameObject* root =
      engine::ui::CreatePanel(canvas, kObjectName, engine::Canvas::FrameRect());
  // Hidden before the component is added: the popup is opened later by activating this object,
  // when the fields below are set.
  root->SetActive(false);
  engine::ui::CreateImage(*root, "Shade", engine::Canvas::FrameRect(), {0, 0, 0, 150});
  engine::UiImage* card = MenuWidgets::Card(*root, "Card", {40, 180, 640, 920}, GamePalette::kCard);
  engine::GameObject& c = card->gameObject();
  auto* popup = root->AddComponent<FriendOnlineSelectPopup>();
  popup->selectTitle =
      UiKit::Label(c, "Title", {80, 20, 480, 70}, 40, GamePalette::kInk, UiKit::kMenuText);
  popup->selectTitle->style = engine::kStyleBold;
  popup->closeButton = MenuWidgets::Button(c, "CloseButton", {560, 20, 64, 64}, "x",
                                           GamePalette::kFalse, 32, "Escape");
  popup->onlineCount = UiKit::Label(c, "OnlineCount", {40, 96, 560, 40}, 26, GamePalette::kInkSoft,
                                    UiKit::kMenuText);
  popup->holder = MenuWidgets::ScrollList(c, "List", "Holder", {20, 150, kRowW, 750});
  engine::GameObject* invite = engine::ui::CreatePanel(c, "InvitePanel", {40, 300, 560, 260});
  popup->invitePanel = invite;
  popup->inviteText = UiKit::Label(*invite, "InviteText", {0, 0, 560, 120}, 30, GamePalette::kInk,
                                   UiKit::kMenuText);
  popup->shareButton =
      MenuWidgets::Button(*invite, "ShareButton", {130, 150, 300, 80}, "", GamePalette::kTrue, 30);
  // The button is built with an empty caption; the label is kept so that OnEnable can write the
  // translated text into it.
  popup->inviteButtonTitle = Caption(popup->shareButton.get());
  return popup;
}

void FriendOnlineSelectPopup::OnEnable() {
  RefreshUI();
  if (!wired_) {
    // OnEnable runs again at each showing, while the buttons stay the same. Without this flag a
    // second showing would connect a second handler, and one click would share twice.
    wired_ = true;
    engine::Ref<FriendOnlineSelectPopup> self(this);
    if (engine::Button* b = closeButton.get())
      b->onClick.Connect([self] {
        if (FriendOnlineSelectPopup* me = self.get()) me->Hide();
      });
    if (engine::Button* b = shareButton.get()) b->onClick.Connect([] { FriendUI::Share(); });
  }
  MenuWidgets::SetLabel(selectTitle.get(), GameText::Translate("select_a_friend", true));
  MenuWidgets::SetLabel(inviteText.get(),
                        GameText::Translate("not_seeing_your_friends_here?", true) + "\n" +
                            GameText::Translate("send_them", true));
  MenuWidgets::SetLabel(inviteButtonTitle.get(), GameText::Translate("invite_friend", true));
  if (OnlineSelectUI* lobby = OnlineSelectUI::Instance()) lobby->ChangeState(RoomType::Private);
}

void FriendOnlineSelectPopup::OnDisable() {
  if (OnlineSelectUI* lobby = OnlineSelectUI::Instance()) lobby->ChangeState(RoomType::Normal);
}

void FriendOnlineSelectPopup::Hide() {
  gameObject().SetActive(false);
}

void FriendOnlineSelectPopup::RefreshUI() {
  // Rows are rebuilt from nothing. A Ref whose row is already gone gives null and is skipped.
  for (auto& row : rows) {
    if (engine::GameObject* r = row.get()) engine::Destroy(r);
  }
  rows.clear();
  FriendController& friends = FriendController::Instance();
  friends.ReAdjustTempVariable();
  engine::GameObject* h = holder.get();
  float y = 0;
  for (const std::string& identity : friends._tempFriendOnline) {
    // Without the holder no row can be built, but the counts and the invitation below are still
    // updated.
    if (!h) break;
    engine::GameObject* row = FriendUI::BuildRow(*h, "Row" + std::to_string(rows.size() + 1));
    if (auto* rect = row->GetComponent<engine::RectTransform>())
      rect->SetTopLeft(0, y, kRowW, kRowH);
    // Rows are 72 + 6 = 78 apart, so the third one starts at 156.
    y += kRowH + kGap;
    rows.emplace_back(row);
    row->GetComponent<PlayerFriendListItem>()->SetInformation(identity, ItemTypePlayerEnum::Friend,
                                                              PlayerStateEnum::Online);
  }
  if (h) MenuWidgets::SetListHeight(*h, y);
  // With 2 friends online and 3 offline the label gets "2" and "5": the second number is the
  // total, not the offline count.
  const size_t online = friends._tempFriendOnline.size();
  const size_t all = online + friends._tempFriendOffline.size();
  if (engine::Text* label = onlineCount.get()) {
    // The counts are arguments of the translated format.
    MenuWidgets::SetLabel(label, engine::Format(GameText::Translate("connected_friends", true),
                                                std::to_string(online), std::to_string(all)));
  }
  // The panel lies over the list area, so it is shown just while the list is empty.
  if (engine::GameObject* panel = invitePanel.get()) panel->SetActive(online == 0);
}
