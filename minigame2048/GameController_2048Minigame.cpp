/*
 * Keeps the play state of the 2048 screen and passes moves, undo and restart on to the board, and
 * goals and scores on to the UI. isPlaying tells whether the board may be undone or restarted, and
 * isWin whether the win popup is settled. A first win stops play until the popup is pressed; a
 * loss stops it for good and posts the end of the game after a delay.
 */
#include "minigame2048/GameController_2048Minigame.h"

#include "core/EventDispatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "minigame2048/Grid_2048Minigame.h"
#include "minigame2048/Training2048MinigameUI.h"

using EventEnums::EventID;

void GameController_2048Minigame::Awake() {
  // The first live controller keeps the place; a later one leaves it alone, and OnDestroy clears
  // it only for its owner.
  if (!instance) instance = engine::Ref<GameController_2048Minigame>(this);
}

void GameController_2048Minigame::Start() {
  isPlaying = true;
  isGetHigher = false;
}

void GameController_2048Minigame::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void GameController_2048Minigame::Update() {
  // Time adds up only while play is stopped and no win has been settled. OnWinPopupPressed
  // measures its lock by it.
  if (!isPlaying && !isWin) cdtime += static_cast<float>(engine().Time().deltaTime());
}

void GameController_2048Minigame::OnWinPopupPressed() {
  // A press counts only after the lock: at 0.4 seconds it is ignored, from 1.0 on it is taken.
  if (isPlaying || isWin || cdtime < kWinPopupLockSeconds) return;
  Grid_2048Minigame* board = grid.get();
  // isPlaying is also false while the undo offer is open, so the board itself is asked whether it
  // is won.
  if (!board || !board->CheckWin()) return;
  isWin = true;
  HidePopup();
  isPlaying = true;
}

void GameController_2048Minigame::MoveGrid(engine::Vec2 direction) {
  if (Grid_2048Minigame* board = grid.get()) board->MoveGrid(direction);
}

bool GameController_2048Minigame::CheckCanUndo() const {
  const Grid_2048Minigame* board = grid.get();
  return board && board->CheckCanUndo();
}

// Undo and restart act on a board in play only: not under the win or lose popup, not while a
// popup holds the game, not once the game is over.
void GameController_2048Minigame::Undo() {
  if (!isPlaying) return;
  if (Grid_2048Minigame* board = grid.get()) board->Undo();
}

void GameController_2048Minigame::Restart() {
  if (!isPlaying) return;
  if (Grid_2048Minigame* board = grid.get()) board->RestartGame();
}

void GameController_2048Minigame::DisplayGoal(int goal) {
  if (Training2048MinigameUI* ui = UIController.get()) ui->DisplayHintGoal(goal);
}

void GameController_2048Minigame::DisplayScore(int score) {
  if (Training2048MinigameUI* ui = UIController.get()) ui->DisplayScore(score);
}

void GameController_2048Minigame::DisplayeHighScore(int score) {
  if (Training2048MinigameUI* ui = UIController.get()) ui->DisplayHighScore(score);
}

void GameController_2048Minigame::OnWin() {
  // Once the player has gone on after a win, further wins neither stop play nor show the popup
  // again.
  if (isWin) return;
  isPlaying = false;
  ShowPopup(true);
}

void GameController_2048Minigame::OnGameOver() {
  // Set on a loss too: it stops the clock in Update and makes OnWin and OnWinPopupPressed return
  // early, so nothing can resume the lost game through the win popup.
  isWin = true;
  isPlaying = false;
  ShowPopup(false);
  // The delayed call goes through a Ref, so it does nothing if the controller is gone by then.
  engine::Ref<GameController_2048Minigame> self(this);
  engine().Scheduler().Delay(
      kResultDelaySeconds,
      [self] {
        if (GameController_2048Minigame* flow = self.get()) flow->GoToResultScene();
      },
      {}, this);
}

void GameController_2048Minigame::GoToResultScene() {
  EventDispatcherExtension::PostEvent(this, EventID::OnEndGame, this);
}

void GameController_2048Minigame::ShowPopup(bool win) {
  // One popup at a time: a move that wins and loses at once ends on the lose popup alone.
  if (engine::GameObject* popup = PopupWin.get()) popup->SetActive(win);
  if (engine::GameObject* popup = PopupLose.get()) popup->SetActive(!win);
}

void GameController_2048Minigame::HidePopup() {
  if (engine::GameObject* popup = PopupWin.get()) popup->SetActive(false);
  if (engine::GameObject* popup = PopupLose.get()) popup->SetActive(false);
}
