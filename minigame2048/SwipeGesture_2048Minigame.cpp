/*
 * Turns drags and key presses into MoveGrid calls with one of the board's four directions. A press
 * stores the start point and sets isSwiping; each drag event measures from that point, and the
 * first one long enough clears the flag and sends the move. Lifting the pointer sends nothing, and
 * no move is sent while the game is not playing.
 */
#include "minigame2048/SwipeGesture_2048Minigame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "minigame2048/GameController_2048Minigame.h"
#include "minigame2048/GridController_2048Minigame.h"
#include "minigame2048/Grid_2048Minigame.h"

namespace {

using Board = GridController_2048Minigame;

// Float noise of the pixel-to-unit conversion must not turn an exact drag into a short one.
constexpr float kDistanceTolerance = 1e-4f;

std::string Lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values other than EOF, so each byte goes in as an
  // unsigned char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

void SwipeGesture_2048Minigame::Start() {
  // In world units, and divided by the row count in Track: with 4 rows a drag needs 2.1 / 4 =
  // 0.525 units, which is 67.2 pixels.
  minDistance = 2.1f;
}

bool SwipeGesture_2048Minigame::Playing() const {
  const GameController_2048Minigame* flow = gamecontroller.get();
  return flow && flow->isPlaying;
}

void SwipeGesture_2048Minigame::Update() {
  // When play stops in the middle of a drag the swipe is dropped, and it takes a new press to
  // start another.
  if (!Playing()) isSwiping = false;
}

engine::Vec2 SwipeGesture_2048Minigame::ToWorld(engine::PointF point) {
  // Screen y grows downwards, hence the minus: pixel (256, 128) becomes (2, -1).
  return {point.x / kPixelsPerWorldUnit, -point.y / kPixelsPerWorldUnit};
}

void SwipeGesture_2048Minigame::OnPointerDown(engine::PointerEventData& event) {
  if (!Playing() || !event.IsPrimary()) {
    isSwiping = false;
    return;
  }
  isSwiping = true;
  lastMousePosition = ToWorld(event.position);
}

void SwipeGesture_2048Minigame::OnPointerUp(engine::PointerEventData& event) {
  isSwiping = false;
  CurrentMousePosition = ToWorld(event.position);
}

void SwipeGesture_2048Minigame::OnBeginDrag(engine::PointerEventData& event) {
  Track(event);
}

void SwipeGesture_2048Minigame::OnDrag(engine::PointerEventData& event) {
  Track(event);
}

void SwipeGesture_2048Minigame::Track(const engine::PointerEventData& event) {
  if (!Playing()) isSwiping = false;
  if (!isSwiping || !event.IsPrimary()) return;
  CurrentMousePosition = ToWorld(event.position);
  GameController_2048Minigame* flow = gamecontroller.get();
  const Grid_2048Minigame* board = flow ? flow->grid.get() : nullptr;
  // Without a board or rows the divisor is 1, so the full minDistance applies.
  const int rows = board && board->row > 0 ? board->row : 1;
  const engine::Vec2 v = CurrentMousePosition - lastMousePosition;
  if (std::hypot(v.x, v.y) + kDistanceTolerance < minDistance / static_cast<float>(rows)) return;
  // Cleared before the move, so the rest of the same drag cannot send a second one.
  isSwiping = false;
  flow->MoveGrid(AnalyseDirection(v));
}

engine::Vec2 SwipeGesture_2048Minigame::AnalyseDirection(engine::Vec2 v) {
  const double a = (v.x == 0 && v.y == 0)
                       ? 0.0
                       : std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * 180.0 /
                             std::numbers::pi;
  // Adding 360 makes negative angles positive: -45 becomes 315, or 3.5 quarters, which rounds to 4
  // and wraps to 0, right. -135 becomes 225, or 2.5 quarters, which rounds to 2, left.
  const double q = std::nearbyint(std::fmod(a + 360.0, 360.0) / 90.0);  // halves to even
  const int d = (static_cast<int>(q) * 90) % 360;
  switch (d) {
    case 0:
      return Board::kRight;
    case 90:
      return Board::kUp;
    case 180:
      return Board::kLeft;
    default:
      return Board::kDown;
  }
}

std::optional<engine::Vec2> SwipeGesture_2048Minigame::KeyDirection(const engine::InputEvent& key) {
  const std::string name = Lower(key.key);
  if (name == "up" || name == "w") return Board::kUp;
  if (name == "down" || name == "s") return Board::kDown;
  if (name == "left" || name == "a") return Board::kLeft;
  if (name == "right" || name == "d") return Board::kRight;
  return std::nullopt;
}

bool SwipeGesture_2048Minigame::OnKeyDown(const engine::InputEvent& key) {
  const std::optional<engine::Vec2> direction = KeyDirection(key);
  if (!direction) return false;
  // A held key moves once; each move is a press of its own.
  if (key.repeat || key.control || key.alt) return true;
  // Playing() has already checked gamecontroller for null. A direction key returns true even when
  // no game is running.
  if (Playing()) gamecontroller->MoveGrid(*direction);
  return true;
}
