#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {
class GameObject;
}

class Grid_2048Minigame;
class Training2048MinigameUI;

// The play state of the 2048 screen: playing, paused on the win popup, won and playing on, or
// over. Shows the win and lose popups, and ends the game one second after the board is lost.
class GameController_2048Minigame : public engine::Component {
 public:
  static constexpr double kResultDelaySeconds = 1.0;
  static constexpr double kWinPopupLockSeconds = 1.0;

  // The screen's game flow (the first live one).
  static GameController_2048Minigame* Instance() { return instance.get(); }

  engine::Ref<engine::GameObject> PopupWin;
  engine::Ref<engine::GameObject> PopupLose;
  engine::Ref<Training2048MinigameUI> UIController;
  engine::Ref<Grid_2048Minigame> grid;
  bool isPlaying = false;
  bool isGetHigher = false;
  bool isWin = false;
  float cdtime = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void MoveGrid(engine::Vec2 direction);
  bool CheckCanUndo() const;
  void Undo();
  void Restart();
  void DisplayGoal(int goal);
  void DisplayScore(int score);
  void DisplayeHighScore(int score);
  void OnWin();
  void OnGameOver();
  void GoToResultScene();
  void ShowPopup(bool isWin);
  void HidePopup();
  // A press on the win popup: once it has been up for a second, play goes on.
  void OnWinPopupPressed();

 private:
  static inline thread_local engine::Ref<GameController_2048Minigame> instance;
};
