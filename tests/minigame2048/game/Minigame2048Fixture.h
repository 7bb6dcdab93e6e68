#pragma once

// The whole game on a fresh engine with the 2048 mode chosen, a saved board to start from, and
// a player's hands on the 2048 screen: drags, keys and taps through the input routing.

#include <string>
#include <vector>

#include "core/PlayerData.h"
#include "engine/ui/Text.h"
#include "match/ModeController.h"
#include "minigame2048/GameController_2048Minigame.h"
#include "minigame2048/Grid_2048Minigame.h"
#include "minigame2048/Minigame2048AdSeams.h"
#include "minigame2048/Square_2048Minigame.h"
#include "tests/match_screens/game/ScreenFixture.h"

namespace minigametest {

using Cells = GridController_2048Minigame::Grid;
inline constexpr int E = GridController_2048Minigame::kEmpty;

// The saved-board text of a square grid given row by row.
inline std::string StateOf(const Cells& rows, int score) {
  const size_t n = rows.size();
  std::string text = "{\"stateString\":[";
  for (size_t c = 0; c < n; ++c) {
    for (size_t r = 0; r < n; ++r) text += std::to_string(rows[r][c]) + ",";
  }
  return text + std::to_string(score) + "," + std::to_string(n) + "]}";
}

class Minigame2048Test : public screentest::ScreenTest {
 protected:
  Minigame2048Test() {
    // The screens start without the advertising layer the boot installed; a test installs the
    // calls it looks at.
    Minigame2048AdSeams::Of(Engine()) = {};
    SetMode(QuestionEnums::Type::Minigame2048);
  }

  void SetMode(QuestionEnums::Type type) {
    ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
    ModeController::Instance().SetCurrentQuestionType(type);
  }
  // Stores a board for the difficulty of its side (3 to 6) and makes that difficulty current.
  void SaveBoard(const Cells& rows, int score = 0) {
    PlayerData::SaveDifficulty(static_cast<int>(rows.size()) - 3);
    PlayerData::SaveState2048(StateOf(rows, score));
  }
  // Loads the 2048 screen as the navigation would, which records it as the current scene.
  void Open() {
    PlayerData::CurrentScene = SceneEnums::SceneID::SceneTrainingMinigame2048;
    Load(SceneEnums::SceneID::SceneTrainingMinigame2048);
  }

  GameController_2048Minigame* Flow() { return GameController_2048Minigame::Instance(); }
  Grid_2048Minigame* Board() { return Flow() ? Flow()->grid.get() : nullptr; }
  const Cells& BoardCells() { return Board()->gridController->GetGrid(); }
  std::string Text(const std::string& name) {
    engine::GameObject* o = Engine().FindObject(name);
    auto* label = o ? o->GetComponent<engine::Text>() : nullptr;
    return label ? label->text : "<none>";
  }
  bool Active(const std::string& name) {
    engine::GameObject* o = Engine().FindObject(name, true);
    return o && o->activeInHierarchy();
  }

  void Pointer(engine::InputEventType type, engine::PointF at) {
    engine::InputEvent e;
    e.type = type;
    e.button = 1;
    e.pressed = type != engine::InputEventType::PointerUp;
    e.position = at;
    engine::UiSystem::Of(Engine()).Input().Inject(e);
    Step();
  }
  // A drag from one point to another in `steps` moves, released at the end when asked.
  void Drag(engine::PointF from, engine::PointF to, int steps = 4, bool release = true) {
    Pointer(engine::InputEventType::PointerDown, from);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      Pointer(engine::InputEventType::PointerMove,
              {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    if (release) Pointer(engine::InputEventType::PointerUp, to);
  }
  void Settle() { Seconds(0.6); }

  // The tiles on the screen are exactly the board's: one per occupied cell, with its value,
  // in its cell, at full size, and no stray tile anywhere.
  void ExpectDisplayMatchesBoard() {
    Grid_2048Minigame* board = Board();
    ASSERT_NE(board, nullptr);
    const Cells& cells = BoardCells();
    int occupied = 0;
    for (int i = 0; i < board->row; ++i) {
      for (int j = 0; j < board->column; ++j) {
        SCOPED_TRACE(testing::Message() << "cell " << i << ", " << j);
        const int v = cells[static_cast<size_t>(i)][static_cast<size_t>(j)];
        Square_2048Minigame* shown =
            board->gridDisplay[static_cast<size_t>(i)][static_cast<size_t>(j)].get();
        if (v == E) {
          EXPECT_EQ(shown, nullptr);
          continue;
        }
        ++occupied;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->value, v);
        const engine::Vec2 at = board->GetSquarePosition(i, j);
        EXPECT_FLOAT_EQ(shown->transform().localPosition.x, at.x);
        EXPECT_FLOAT_EQ(shown->transform().localPosition.y, at.y);
        EXPECT_EQ(shown->GetSize(), board->squareSize);
      }
    }
    int tiles = 0;
    for (Square_2048Minigame* s : Engine().FindObjectsOfType<Square_2048Minigame>()) {
      tiles += s->value > 0 && !s->gameObject().IsBeingDestroyed();
    }
    EXPECT_EQ(tiles, occupied);
  }
};

}  // namespace minigametest
