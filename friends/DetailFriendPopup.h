#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "friends/PlayerDetail.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The popup of one player's card: name, id, the current month's rating and the buttons the
// relation allows. It lives with its screen (one per screen) and shares the card of the row
// that opened it, so a change made here (request sent) shows in the row too.
class DetailFriendPopup : public engine::Component {
 public:
  static constexpr const char* kObjectName = "DetailFriendPopup";
  // Shown for a player without a rating in the current month.
  static constexpr const char* kNoRating = ".....";

  // The popup of the current screen; null when the screen has none.
  static DetailFriendPopup* Instance() { return instance_.get(); }
  // Raised after any of the popup's actions (the screens reload their lists).
  static inline thread_local engine::Signal<> HandleWhenAnyButtonClick;

  // Builds the popup, hidden, on top of `canvas`.
  static DetailFriendPopup* Build(engine::GameObject& canvas);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Shows the popup for a row's card. The card is shared, not copied: a change made here shows
  // in the row, and a row destroyed by a rebuild while the popup is open leaves the card alive.
  void ShowPopup(std::shared_ptr<PlayerDetail> card);
  void HidePopup();
  bool IsShown() const;
  PlayerDetail* Shown() const { return card_.get(); }

  engine::Ref<engine::GameObject> popupRoot;
  engine::Ref<engine::Text> nameLabel, idLabel, eloLabel;
  engine::Ref<engine::Button> backButton, backgroundButton;
  engine::Ref<engine::GameObject> friendGroup, strangerGroup, invitationGroup;
  engine::Ref<engine::Button> challengeButton, challengeSentButton, removeButton;
  engine::Ref<engine::Button> addButton, sentAddButton;
  engine::Ref<engine::Button> acceptButton, refuseButton;
  engine::Ref<engine::Text> removeTitle, challengeTitle, addTitle, sentAddTitle, acceptTitle,
      refuseTitle;

 private:
  void ShowInformation();
  void ShowButtons();
  void Wire();

  static inline thread_local engine::Ref<DetailFriendPopup> instance_;
  std::shared_ptr<PlayerDetail> card_;
};
