#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Popup;
class Slider;
class Text;
}  // namespace engine

// The incoming-challenge popup ("InviteRoom"): names the inviter, runs a countdown bar for as
// long as it stays up, and either accepts (online mode with the inviter's question type and
// age band, then the inviter's private room) or refuses (on time-out, on closing, or when the
// player enters a match screen). While it is open no other invitation is taken.
class InviteRoomPopup : public engine::Component {
 public:
  static constexpr const char* kPopupName = "InviteRoom";

  engine::Ref<engine::Slider> timeSlider;
  engine::Ref<engine::Popup> popup;
  engine::Ref<engine::Text> acceptText;
  engine::Ref<engine::Text> description;
  std::string roomName;
  bool isAccept = false;
  bool isRefuse = false;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  void UpdateInfo(const std::string& name, const std::string& room);
  void Accept();
  // Answers the invitation with a refusal, once; nothing when already answered.
  void Refuse();
  void PreventAnotherInvitation();
  void ReactivateInvitation();
};
