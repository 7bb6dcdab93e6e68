#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/input/PointerEvents.h"

class GameController_2048Minigame;

// Turns a drag on the 2048 screen into one move in one of four directions, fired during the
// drag as soon as it is long enough; the arrow keys and W, A, S, D move too.
class SwipeGesture_2048Minigame : public engine::Component,
                                  public engine::IPointerDownHandler,
                                  public engine::IPointerUpHandler,
                                  public engine::IBeginDragHandler,
                                  public engine::IDragHandler,
                                  public engine::IEndDragHandler,
                                  public engine::IKeyHandler {
 public:
  // Design pixels per world unit: the 1280-pixel-high screen is ten units high.
  static constexpr float kPixelsPerWorldUnit = 128;

  engine::Ref<GameController_2048Minigame> gamecontroller;
  bool isSwiping = false;
  engine::Vec2 lastMousePosition{};
  engine::Vec2 CurrentMousePosition{};
  float minDistance = 0;

  void Start() override;
  void Update() override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
  void OnBeginDrag(engine::PointerEventData& event) override;
  void OnDrag(engine::PointerEventData& event) override;
  void OnEndDrag(engine::PointerEventData& /*event*/) override {}
  bool OnKeyDown(const engine::InputEvent& key) override;

  // The move direction of a drag vector in world units (y up): the nearest of the four axes,
  // halfway angles going to the even quarter (45 degrees is right, 135 left).
  static engine::Vec2 AnalyseDirection(engine::Vec2 v);
  // The move a key stands for, if any.
  static std::optional<engine::Vec2> KeyDirection(const engine::InputEvent& key);
  // A screen point in world units (y up).
  static engine::Vec2 ToWorld(engine::PointF point);

 private:
  bool Playing() const;
  void Track(const engine::PointerEventData& event);
};
