#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class SkeletonGraphic;

// The behaviour of the named popup "Connection" that every search for an opponent shows: a
// searching mascot with a status line, a success look, three failure looks, and a give-up
// after 60 seconds open.
class ConnectPlayerPopup : public engine::Component {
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

  // Opens the popup (through the popup package) in its searching look.
  void Show();
  void Hide();
  void PlaySearching();
  void PlaySuccess();
  void PlayFail();
  void PlayFailInvite();
  void PlayFailSearch();
  void SetStatus(const std::string& text);

  Look CurrentLook() const { return look_; }
  // The status term of the current look (empty before any look).
  const std::string& StatusTerm() const { return statusTerm_; }

  // The popup in the current screens, or null.
  static ConnectPlayerPopup* Find();

 private:
  void Play(Look look, const char* animation, bool loop, const char* term, bool hideLoading);
  engine::Routine DelayDisconnect();

  Look look_ = Look::None;
  std::string statusTerm_;
  engine::RoutineHandle giveUp_;
};
