#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Tweens.h"
#include "engine/core/Vec.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace engine
class OnlineSelectUI;

// The lobby's challenge by id: the field where the player types a friend's numeric id and the
// invite button that looks the id up among the players' documents and starts the challenge.
// While the field is being typed in, the listed objects are lifted out of the keyboard's way;
// the invite button is usable while the field holds an id, and pulses once the field is left
// holding one.
class PlayWithFriendButton : public engine::Component {
 public:
  static constexpr float kLiftSeconds = 1.0f;
  static constexpr float kIconSeconds = 0.3f;
  static constexpr float kPulseSeconds = 0.5f;
  static constexpr float kPulseScale = 1.15f;

  engine::Ref<engine::Text> playWithFriendTitle;
  engine::Ref<engine::InputField> inputField;
  engine::Ref<engine::GameObject> playIcon;
  engine::Ref<engine::GameObject> startPos;
  engine::Ref<engine::GameObject> endPos;
  engine::Ref<engine::GameObject> textInput;
  engine::Ref<engine::Button> inviteButton;
  engine::Ref<engine::GameObject> textArea;
  engine::Ref<OnlineSelectUI> onlineSelectUI;
  // The stored template of the popup of the friends who are online (the friends' screens
  // register it), built over the lobby to challenge one of them.
  static constexpr const char* kFriendPopupTemplate = "FriendOnlineSelectPopup";
  // That popup's root (null when no template is registered).
  engine::Ref<engine::GameObject> FriendOnlinePopup;
  std::vector<engine::Ref<engine::GameObject>> objectNeedToMoveWhileKeyboard;
  // Rest positions of the lifted objects, recorded before the first lift.
  std::vector<engine::Vec3> originPosList;
  // How far the objects are lifted: 800 design pixels up (y grows downwards).
  engine::Vec3 endMovePos{0, -800, 0};
  // The id as last committed in the field.
  std::string TempName;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void HandleEndEdit(const std::string& text);
  void HandleValueChanged(const std::string& text);
  void HandleOnSelect();
  void HandleOnDeselect(const std::string& text);
  // Opens the search on the lobby and looks the id up; the result goes out as OnSearchComplete.
  void Search();
  void HandleRefuseMessage(const std::any& data);
  // Shows the popup of the friends who are online.
  void OpenFriendConnectedPopup();

  void MoveUp();
  void MoveDown();
  void MoveLeftIcon();
  void MoveRightIcon();

  bool IsPulsing() const { return pulse_.IsActive(); }

 private:
  void StartPulse(bool outward);
  void StopInviteTweens();
  void SetCaptionAlpha(float alpha);
  void SetInviteInteractable(bool interactable);

  engine::TweenHandle pulse_;
  engine::ScopedConnection refuseSubscription_;
  engine::ScopedConnection selectListener_, deselectListener_, endEditListener_, valueListener_;
  bool listening_ = false;
};
