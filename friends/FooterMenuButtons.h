#pragma once

#include <any>
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The bottom navigation bar: home, friends, ranking and statistics. The tab of the current
// screen is highlighted and shows its active picture; a red dot on the friends tab marks
// received friend requests.
class FooterMenuButtons : public engine::Component {
 public:
  enum Tab { Home = 0, Stats = 1, Friend = 2, Rank = 3, kTabCount = 4 };

  // Builds the bar along the bottom of `canvas`; each tab loads its screen.
  static FooterMenuButtons* Build(engine::GameObject& canvas);

  void OnEnable() override;
  // A bar built with its screen is enabled before that screen counts as the active one: the
  // highlight is set again once it runs.
  void Start() override { EnableHighlight(); }
  void OnDisable() override;

  void UpdateNotification();
  void EnableHighlight();
  void RefreshUI();
  void HandleLanguageChanged(const std::any& payload);

  engine::Ref<engine::GameObject> redDot;
  // One per tab, in the order of Tab.
  std::array<engine::Ref<engine::GameObject>, kTabCount> highlights;
  engine::Ref<engine::Text> HomeTxt, FriendTxt, RankTxt, StatsTxt;
  engine::Ref<engine::Button> HomeBtn, FriendBtn, RankBtn, StatsBtn;
  engine::Ref<engine::GameObject> HomeActive, HomeDeactive, FriendActive, FriendDeactive,
      RankActive, RankDeactive, StatsActive, StatsDeactive;

 private:
  engine::ScopedConnection invitationHandle_;
};
