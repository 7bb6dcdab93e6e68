#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "uikit/BasePopup.h"

namespace engine {
class Engine;
class GameObject;
class Text;
}  // namespace engine
class SkeletonGraphic;

// The behaviour of the named popup "Connection" that every search for an opponent shows: a
// searching mascot with a status line, a success look, three failure looks, a give-up after 60
// seconds open and the cancel action. A screen load closes it.
class ConnectPlayerPopup : public BasePopup {
 public:
  static constexpr const char* kPopupName = "Connection";
  static constexpr int kGiveUpSeconds = 60;

  enum class Look { None, Searching, Success, Fail, FailInvite, FailSearch };

  engine::Ref<engine::Text> statusTitle;
  engine::Ref<SkeletonGraphic> searchingBrain;
  engine::Ref<engine::GameObject> loadingAnimation;
  engine::Ref<engine::GameObject> backButton;

  void OnEnable() override;
  void OnDisable() override;

  // Opens the popup on top of the others, in its searching look.
  void Show() override;
  void Hide() override;
  void PlaySearching();
  void PlaySuccess();
  void PlayFail();
  void PlayFailInvite();
  void PlayFailSearch();
  void SetStatus(const std::string& text);
  // Drops the real-time connection.
  void Disconnect();
  // Gives up the search: back to the start menu from any screen but the lobby, the friends and
  // the leaderboard screens; on those the lobby goes back to a random search.
  void CancelConnect();

  Look CurrentLook() const { return look_; }
  // The status term of the current look (empty before any look).
  const std::string& StatusTerm() const { return statusTerm_; }

  // The popup in the current screens, or null.
  static ConnectPlayerPopup* Find();
  // Opens "Connection" and returns its behaviour (null when the popup is not registered).
  static ConnectPlayerPopup* Open(engine::Engine& engine);
  // Opens it for a challenge this player accepted. Outside the online lobby a
  // PrivateRoomConnection joins the room; in the lobby its room state does.
  static ConnectPlayerPopup* OpenPrivate(engine::Engine& engine, const std::string& roomName);

 private:
  void Play(Look look, const char* animation, bool loop, const char* term, bool hideLoading);
  engine::Routine DelayDisconnect();

  Look look_ = Look::None;
  std::string statusTerm_;
  engine::RoutineHandle giveUp_;
  int sceneListener_ = 0;
};
