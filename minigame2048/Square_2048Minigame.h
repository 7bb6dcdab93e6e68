#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Tweens.h"
#include "engine/core/Vec.h"
#include "engine/render/Color.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

class Grid_2048Minigame;

// One tile of the 2048 board view: a rounded face coloured by its value with the value on it.
// A tile without a value (0) is an empty cell's backdrop.
class Square_2048Minigame : public engine::Component {
 public:
  static constexpr const char* kTemplateName = "Square_2048Minigame";

  // Tile faces, picked by the value's power of two modulo their count.
  std::vector<engine::Color> bgColor;
  engine::Color emptyColor{255, 255, 255, 40};
  engine::Ref<engine::UiImage> squareBackground;
  engine::Ref<engine::Text> valueText;
  int value = 0;
  float timeMovePerSquare = 0.04f;

  void SetValue(int v);
  void SetSize(engine::Vec2 size);
  engine::Vec2 GetSize() const;
  // Slides to `position` (the cell's centre), 0.04 s per tile width of the board travelled; on
  // arrival the board takes the tile into `cell`.
  void MoveToDestination(Grid_2048Minigame& board, engine::Vec2 position, engine::Vec2 cell);
  // The appearance of a spawned tile: no size for 0.08 s, then growing to `size` in 0.3 s.
  void OnCreate(engine::Vec2 size);
  // Removes the tile after `delta` seconds (at once for 0).
  void DestroySelf(float delta);
  // Ends a running slide or appearance at its end state (the slide's arrival included).
  void FinishAnimations();
  bool IsAnimating() const;

  void OnDestroy() override;

 private:
  engine::Vec2 fullSize_{};
  float growth_ = 1;
  engine::TweenHandle move_;
  engine::TweenHandle grow_;
};
