#pragma once

#include "core/RealtimeCallbacks.h"
#include "engine/core/Ref.h"

struct GameMessage;

// The mode controllers of the training and two-player screens: they set the mode, switch the
// bot off, run the real-time client offline and show the screen's view when the pre-match
// countdown ends.
class LocalModeController : public RealtimeCallbacks {
 public:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  // Raises OnCountdownCompleted to the master client with the local actor number (for screen
  // bindings; the ready signal normally comes from the screen's countdown effect).
  void SendEvent();

 protected:
  virtual engine::GameObject* View() const = 0;

 private:
  void OnCountDownEnd(const GameMessage& message);
  int countdownListener_ = 0;
};

class TrainingController : public LocalModeController {
 public:
  void Awake() override;
  engine::Ref<engine::GameObject> trainingView;

 protected:
  engine::GameObject* View() const override { return trainingView.get(); }
};

class TwoPlayerController : public LocalModeController {
 public:
  void Awake() override;
  engine::Ref<engine::GameObject> twoPlayerView;

 protected:
  engine::GameObject* View() const override { return twoPlayerView.get(); }
};
