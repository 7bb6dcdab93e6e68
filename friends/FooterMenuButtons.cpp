/*
 * Builds the bottom bar and keeps it in step with the active scene, the language and the pending
 * friend invitations. Build puts the parts together on a deactivated bar and then activates it, so
 * OnEnable works on filled references. OnEnable subscribes to the language event and the
 * invitation signal and refreshes everything; OnDisable ends both subscriptions. The refresh
 * methods derive their result afresh from the current state, so they can be called repeatedly and
 * in any order.
 */
#include "friends/FooterMenuButtons.h"

#include <string>

#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "friends/FriendController.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

using S = SceneEnums::SceneID;

// The bar spans 1160 to 1280, and four tabs of 180 fill its width of 720.
constexpr float kBarY = 1160;
constexpr float kBarH = 120;
constexpr float kTabW = 180;
constexpr engine::Color kBar{44, 36, 120, 255};
constexpr engine::Color kActive{255, 214, 102, 255};
constexpr engine::Color kInactive{150, 142, 210, 255};

// Accepts null, so a reference whose object is gone can be passed on through get().
void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

FooterMenuButtons* FooterMenuButtons::Build(engine::GameObject& canvas) {
  engine::UiImage* bar =
      engine::ui::CreateImage(canvas, "FooterMenu", {0, kBarY, 720, kBarH}, kBar);
  engine::GameObject& b = bar->gameObject();
  // Enabled once its parts are in place.
  b.SetActive(false);
  auto* footer = b.AddComponent<FooterMenuButtons>();
  // Ties each tab to the addresses of the footer's fields, so that one loop can create the parts
  // and store them.
  struct TabParts {
    Tab tab;
    const char* name;
    S scene;
    engine::Ref<engine::Button>* button;
    engine::Ref<engine::Text>* caption;
    engine::Ref<engine::GameObject>* active;
    engine::Ref<engine::GameObject>* inactive;
  };
  // Left to right, which is also the order the keyboard's Tab walks them in.
  const TabParts tabs[kTabCount] = {
      {Home, "Home", S::SceneStartMenu, &footer->HomeBtn, &footer->HomeTxt, &footer->HomeActive,
       &footer->HomeDeactive},
      {Friend, "Friend", S::SceneFriend, &footer->FriendBtn, &footer->FriendTxt,
       &footer->FriendActive, &footer->FriendDeactive},
      {Rank, "Rank", S::SceneLeaderboard, &footer->RankBtn, &footer->RankTxt, &footer->RankActive,
       &footer->RankDeactive},
      {Stats, "Stats", S::SceneStatistic, &footer->StatsBtn, &footer->StatsTxt,
       &footer->StatsActive, &footer->StatsDeactive}};
  for (int i = 0; i < kTabCount; ++i) {
    const TabParts& t = tabs[i];
    const float x = static_cast<float>(i) * kTabW;
    engine::Button* button =
        engine::ui::CreateButton(b, std::string(t.name) + "Btn", {x, 0, kTabW, kBarH}, "", kBar);
    engine::GameObject& g = button->gameObject();
    *t.button = button;
    // Indexed by the Tab value, not by the position in the bar: Friend is second from the left, at
    // x = 180, but its highlight goes into slot 2.
    footer->highlights[static_cast<size_t>(t.tab)] =
        &engine::ui::CreateImage(g, "Highlight", {20, 0, kTabW - 40, 8}, kActive)->gameObject();
    // Both pictures share one centred place: 180 / 2 - 24 = 66 leaves 66 on each side of the 48.
    // EnableHighlight shows one and hides the other.
    auto picture = [&](const char* suffix, engine::Color color) {
      engine::UiImage* image = engine::ui::CreateImage(g, std::string(t.name) + suffix,
                                                       {kTabW / 2 - 24, 18, 48, 48}, color);
      image->shape = engine::ImageShape::Circle;
      return &image->gameObject();
    };
    *t.active = picture("Active", kActive);
    *t.inactive = picture("Deactive", kInactive);
    *t.caption = UiKit::Label(g, std::string(t.name) + "Txt", {0, 72, kTabW, 40}, 24,
                              GamePalette::kOnDark, UiKit::kMenuText);
    // Statistics has a button component of its own; the other three tabs share one that is told
    // which scene to use.
    if (t.scene == S::SceneStatistic) {
      g.AddComponent<StatsButton>();
    } else {
      g.AddComponent<NavigateSceneButton>()->scene = t.scene;
    }
  }
  // Runs from x = 104 to 126, across the picture's right edge at 114. It starts hidden, and
  // UpdateNotification decides when it shows.
  engine::UiImage* dot = engine::ui::CreateImage(footer->FriendBtn->gameObject(), "RedDot",
                                                 {kTabW / 2 + 14, 12, 22, 22}, GamePalette::kFalse);
  dot->shape = engine::ImageShape::Circle;
  footer->redDot = &dot->gameObject();
  dot->gameObject().SetActive(false);
  // From here on OnEnable can run. Any earlier, its refreshes would have met empty references and
  // skipped them silently.
  b.SetActive(true);
  return footer;
}

void FooterMenuButtons::OnEnable() {
  EventDispatcherExtension::RegisterListener<&FooterMenuButtons::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
  // Read directly on enabling, because count changes are not heard while the bar is disabled.
  UpdateNotification();
  EnableHighlight();
  engine::Ref<FooterMenuButtons> self(this);
  // The old connection is dropped before a new one is made, so enabling again never leaves two.
  invitationHandle_.Disconnect();
  invitationHandle_ = FriendController::OnInvitationCountChange.Connect([self] {
    if (FooterMenuButtons* me = self.get()) me->UpdateNotification();
  });
  RefreshUI();
}

void FooterMenuButtons::OnDisable() {
  // Names the same method and event as the registration in OnEnable; the two have to be changed
  // together.
  EventDispatcherExtension::RemoveListener<&FooterMenuButtons::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
  invitationHandle_.Disconnect();
}

// Looks at the list itself instead of a passed count. Without a controller the dot is hidden.
void FooterMenuButtons::UpdateNotification() {
  const FriendController* friends = FriendController::Held();
  Show(redDot.get(), friends && !friends->_tempInvitations.empty());
}

// Compares the active scene's name with those of the four tabs. On any other scene no tab is lit
// and all show their inactive picture.
void FooterMenuButtons::EnableHighlight() {
  const std::string active = engine().Scenes().ActiveSceneName();
  auto on = [&](S scene) { return active == SceneEnums::GetSceneString(scene); };
  const bool home = on(S::SceneStartMenu), stats = on(S::SceneStatistic),
             friends = on(S::SceneFriend), rank = on(S::SceneLeaderboard);
  // In the order of Tab, which differs from the order on screen, because the index also selects
  // the highlight.
  const bool lit[kTabCount] = {home, stats, friends, rank};
  for (size_t i = 0; i < highlights.size(); ++i) Show(highlights[i].get(), lit[i]);
  auto pictures = [](const engine::Ref<engine::GameObject>& activePicture,
                     const engine::Ref<engine::GameObject>& inactivePicture, bool current) {
    Show(activePicture.get(), current);
    Show(inactivePicture.get(), !current);
  };
  pictures(HomeActive, HomeDeactive, home);
  pictures(FriendActive, FriendDeactive, friends);
  pictures(RankActive, RankDeactive, rank);
  pictures(StatsActive, StatsDeactive, stats);
}

void FooterMenuButtons::RefreshUI() {
  // A right-to-left language reads the bar from the right: home sits at the right end.
  const bool rtl = GameText::IsRightToLeft();
  // Left to right as in Build, not in the order of Tab.
  const engine::Ref<engine::Button>* order[kTabCount] = {&HomeBtn, &FriendBtn, &RankBtn, &StatsBtn};
  for (int i = 0; i < kTabCount; ++i) {
    engine::Button* button = order[i]->get();
    auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    // Mirrors the position: from right to left, home moves from column 0 to 3, at x = 540, and
    // statistics to column 0. The pictures, highlight and caption are children of the button and
    // move with it.
    const int column = rtl ? kTabCount - 1 - i : i;
    if (rect) rect->SetTopLeft(static_cast<float>(column) * kTabW, 0, kTabW, kBarH);
  }
  MenuWidgets::SetLabel(HomeTxt.get(), GameText::Translate("home", true));
  MenuWidgets::SetLabel(FriendTxt.get(), GameText::Translate("friends", true));
  MenuWidgets::SetLabel(RankTxt.get(), GameText::Translate("ranking", true));
  MenuWidgets::SetLabel(StatsTxt.get(), GameText::Translate("statistic", true));
}

// The payload is not needed, since RefreshUI asks GameText for the direction and the texts.
void FooterMenuButtons::HandleLanguageChanged(const std::any& /*payload*/) {
  RefreshUI();
}
