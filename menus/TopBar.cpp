/*
 * Builds the profile drawer from a full-frame backdrop and a card, then keeps it opening, closing
 * and filled with current data. BuildProfileDrawer creates the objects, hands the labels to
 * ProfileDrawerContent and lets Bind connect the two buttons, which from then on drive Toggle and
 * Hide. Texts are written when the contents are enabled rather than when they are built, so the
 * language, the identity and the id are read afresh. The click handlers that act on a drawer hold
 * a Ref and look it up at each click.
 */
#include "menus/TopBar.h"

#include <string>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "menus/StartMenu.h"
#include "profile/ProfileEditing.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

// ---- Drawer -----------------------------------------------------------------------------------

void Drawer::Bind(engine::Button& toggle, engine::Button& backdrop) {
  animationSeconds = 0.15f;
  hiddenScale = 0.95f;
  engine::Ref<Drawer> self(this);
  // Bind keeps no connection to cut later, so the handler carries a Ref and tests it, instead of a
  // raw pointer that could outlive the drawer.
  toggle.onClick.ConnectPersistent([self] {
    if (Drawer* d = self.get()) d->Toggle();
  });
  backdrop.navigable = false;
  backdrop.onClick.ConnectPersistent([self] {
    if (Drawer* d = self.get()) d->Hide();
  });
}

bool Drawer::OnKeyDown(const engine::InputEvent& key) {
  // False leaves the key unclaimed, so a hidden drawer does not swallow Escape.
  if (!IsVisible() || !engine::SameKey(key.key, "Escape")) return false;
  Hide();
  return true;
}

void Drawer::Toggle() {
  if (IsVisible()) {
    Hide();
  } else {
    // Reordered at every opening, so siblings added since the last one do not stay after the
    // drawer.
    gameObject().SetAsLastSibling();
    Show();
  }
}

// ---- Profile drawer ---------------------------------------------------------------------------

void ProfileDrawerContent::OnEnable() {
  // A right-to-left language reads the card from the right: the identity and the id's caption
  // at the right end, the id itself at the left.
  const bool rtl = GameText::IsRightToLeft();
  // The nickname is the player's own text: shown as typed.
  if (engine::Text* label = identity.get()) {
    // With rich text off, markup typed into a name shows as plain characters.
    label->richText = false;
    label->text = StartMenuDialog::IdentityString();
    label->alignment = rtl ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft;
  }
  // Both labels are 300 wide on the same row, so mirroring only swaps x: the caption covers 30 to
  // 330 and the id 330 to 630, or the reverse. Either way 30 remains at each edge of the 660-wide
  // card.
  const auto place = [](const engine::Ref<engine::Text>& label, float x) {
    if (auto* rect = label.get() ? label->GetComponent<engine::RectTransform>() : nullptr)
      rect->SetTopLeft(x, 76, 300, 44);
  };
  place(idTitle, rtl ? 330 : 30);
  place(idValue, rtl ? 30 : 330);
  if (engine::Text* label = idValue.get())
    label->alignment = rtl ? engine::TextAlign::MiddleLeft : engine::TextAlign::MiddleRight;
  if (engine::Text* label = idTitle.get())
    TextExtension::SetText(label, GameText::Translate("my_player_id", true), engine::kStyleNormal,
                           0, nullptr, true);
  if (engine::Text* label = idValue.get()) {
    // Digits in the English font, kept at the edge the card's layout gives them.
    label->font = GameConfig::EnglishFont().resource;
    label->style = engine::kStyleBold;
    label->text = std::to_string(PlayerData::UniqueId());
  }
  if (engine::Text* label = editTitle.get())
    TextExtension::SetText(label, GameText::Translate("Text_title_popup_editprofile", true),
                           engine::kStyleBold, label->fontSize, nullptr, true);
}

// ---- TopBar -----------------------------------------------------------------------------------

void TopBar::OnEnable() {
  // The drawer opens itself; the bar's own action on the profile button does nothing.
  if (engine::Button* button = profileButton.get()) clickId_ = button->onClick.Connect([] {});
}

// Pairs with the Connect in OnEnable, so switching the bar off and on does not pile up
// connections.
void TopBar::OnDisable() {
  clickId_.Disconnect();
}

Drawer* TopBar::BuildProfileDrawer(engine::GameObject& canvas, engine::Button& profileButton) {
  engine::GameObject* root =
      engine::ui::CreatePanel(canvas, "ProfileDrawer", engine::Canvas::FrameRect());
  // A tap beside the panel closes the drawer; the screen below stays visible.
  engine::UiImage* shade =
      engine::ui::CreateImage(*root, "Backdrop", engine::Canvas::FrameRect(), {10, 8, 30, 90});
  auto* backdrop = shade->gameObject().AddComponent<engine::Button>();

  engine::UiImage* card =
      MenuWidgets::Card(*root, "Panel", {30, 178, 660, 250}, GamePalette::kCard, 36);
  card->outlineWidth = 5;
  card->outlineColor = GamePalette::kIdle;
  engine::GameObject& panel = card->gameObject();
  auto* content = panel.AddComponent<ProfileDrawerContent>();
  // The alignments and positions given here are the left-to-right ones;
  // ProfileDrawerContent::OnEnable sets them again for the current language.
  content->identity =
      UiKit::Label(panel, "Identity", {30, 16, 600, 56}, 36, GamePalette::kInk,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  content->identity->style = engine::kStyleBold;
  // Wrapping is off, so a long name shrinks from 36 towards 18 to fit the 600-wide line.
  content->identity->bestFit = true;
  content->identity->maxSize = 36;
  content->identity->minSize = 18;
  content->idTitle =
      UiKit::Label(panel, "MyPlayerIdText", {30, 76, 300, 44}, 26, GamePalette::kInkSoft,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  content->idValue =
      UiKit::Label(panel, "Id", {330, 76, 300, 44}, 30, GamePalette::kIdle,
                   {.align = engine::TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false});
  // The caption starts empty; OnEnable fills it through editTitle, found below by the child name
  // "Text".
  engine::Button* edit = MenuWidgets::Button(panel, "EditProfileButton", {130, 140, 400, 88}, "",
                                             GamePalette::kIdle, 32);
  edit->gameObject().AddComponent<EditButton>();
  if (engine::GameObject* text = edit->gameObject().Find("Text"))
    content->editTitle = text->GetComponent<engine::Text>();
  // The Drawer component is added further down, after this handler is connected, so the handler
  // keeps the object and asks it for the component at click time.
  engine::Ref<engine::GameObject> drawerObject(root);
  // The profile panel opens over the menu; the drawer has done its job.
  edit->onClick.ConnectPersistent([drawerObject] {
    if (engine::GameObject* o = drawerObject.get())
      if (auto* d = o->GetComponent<Drawer>()) d->Hide(true);
  });

  // Switched off once the labels are assigned, so the drawer starts closed and its first opening
  // finds them all.
  root->SetActive(false);
  auto* drawer = root->AddComponent<Drawer>();
  drawer->Bind(profileButton, *backdrop);
  return drawer;
}
