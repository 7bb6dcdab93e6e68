#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "friends/FriendUI.h"
#include "online/PlayWithFriendButton.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The online lobby's popup of the friends who are online, to challenge one of them. It is
// shown and hidden by activating its object; while shown the lobby is on the private room type.
class FriendOnlineSelectPopup : public engine::Component {
 public:
  static constexpr const char* kObjectName = "FriendOnlineSelectPopup";
  // The stored template the online lobby builds the popup from.
  static constexpr const char* kTemplateName = PlayWithFriendButton::kFriendPopupTemplate;

  // Builds the popup, hidden, on top of `canvas`.
  static FriendOnlineSelectPopup* Build(engine::GameObject& canvas);

  void OnEnable() override;
  void OnDisable() override;
  void RefreshUI();
  void Hide();

  engine::Ref<engine::Button> closeButton, shareButton;
  engine::Ref<engine::GameObject> holder, invitePanel;
  engine::Ref<engine::Text> onlineCount, selectTitle, inviteText, inviteButtonTitle;
  FriendUI::Rows rows;

 private:
  bool wired_ = false;
};
