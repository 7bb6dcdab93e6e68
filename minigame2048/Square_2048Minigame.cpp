/*
 * Drives one board tile: its face, its digits, its size, and its two animations, the slide to a
 * cell and the growth after a spawn. Both animations are tweens kept as handles, so they can be
 * queried or jumped to their end. A slide finishes by handing the tile to the board through
 * SaveSquareAfterMove, so the board takes it over on arrival and not when the slide starts.
 */
#include "minigame2048/Square_2048Minigame.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "minigame2048/Grid_2048Minigame.h"

namespace {

// Small values are dark on light faces; from 8 up the faces are deep and the digits white.
constexpr engine::Color kDarkDigits{70, 52, 120, 255};
constexpr engine::Color kLightDigits{255, 255, 255, 255};
constexpr float kAppearDelay = 2 * 0.04f;
constexpr float kAppearSeconds = 0.3f;

}  // namespace

void Square_2048Minigame::SetValue(int v) {
  value = v;
  engine::UiImage* face = squareBackground.get();
  engine::Text* label = valueText.get();
  // Anything below 1 is an empty cell. Returning here also keeps zero and negative values away
  // from log2.
  if (v < 1) {
    if (face) {
      face->SetColor(emptyColor);
      face->gradientTo.reset();
    }
    if (label) label->text.clear();
    return;
  }
  engine::Color colour = emptyColor;
  if (!bgColor.empty()) {
    // The exponent picks the face: 8 gives 3. With five colours 64 gives 6 % 5 = 1, so large
    // values start the palette again.
    const int power = static_cast<int>(std::floor(std::log2(static_cast<double>(v))));
    colour = bgColor[static_cast<size_t>(power) % bgColor.size()];
  }
  if (face) {
    face->SetColor(colour);
    face->gradientTo = engine::Lerp(colour, engine::colors::kBlack, 0.12f);
  }
  if (label) {
    label->text = std::to_string(v);
    // Dark digits on light faces, white ones on deep faces.
    const int light = 299 * colour.r + 587 * colour.g + 114 * colour.b;
    // The weights add up to 1000, so the limit is a brightness of 170 out of 255. White scores
    // 255000 and gets dark digits; alpha is not counted.
    label->SetColor(light > 170000 ? kDarkDigits : kLightDigits);
  }
}

void Square_2048Minigame::SetSize(engine::Vec2 size) {
  fullSize_ = size;
  growth_ = 1;
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->sizeDelta = size;
}

engine::Vec2 Square_2048Minigame::GetSize() const {
  const auto* rect = GetComponent<engine::RectTransform>();
  return rect ? rect->sizeDelta : engine::Vec2{};
}

void Square_2048Minigame::MoveToDestination(Grid_2048Minigame& board, engine::Vec2 position,
                                            engine::Vec2 cell) {
  // The slide time counts tile widths of the board, not of this tile: a tile still growing
  // would otherwise divide by its small (or zero) width.
  const engine::Vec3 from = transform().localPosition;
  const float distance = std::hypot(position.x - from.x, position.y - from.y);
  const float width = board.squareSize.x > 0 ? board.squareSize.x : 1.0f;
  // With squares 100 wide, a slide of 300 takes 0.04 * 3 = 0.12 s.
  const float seconds = timeMovePerSquare * distance / width;
  // Board and tile are held as Refs because either may be gone when the slide ends; the arrival is
  // then skipped.
  engine::Ref<Grid_2048Minigame> target(&board);
  engine::Ref<Square_2048Minigame> self(this);
  move_ = engine()
              .Tweens()
              .Move(gameObject(), {position.x, position.y, from.z}, seconds)
              .SetEase(engine::Ease::Linear)
              .OnComplete([target, self, cell] {
                Grid_2048Minigame* grid = target.get();
                Square_2048Minigame* square = self.get();
                if (grid && square) grid->SaveSquareAfterMove(*square, cell);
              });
}

void Square_2048Minigame::OnCreate(engine::Vec2 size) {
  SetSize(size);
  // SetSize has just applied the full size and a growth of 1, so both are zeroed after it, not
  // before.
  growth_ = 0;
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->sizeDelta = {0, 0};
  engine::Ref<Square_2048Minigame> self(this);
  // Once the tile is gone the getter answers 1, the tween's own end value.
  grow_ = engine()
              .Tweens()
              .Float(
                  *this, [self] { return self ? self->growth_ : 1.0f; },
                  [self](float t) {
                    Square_2048Minigame* square = self.get();
                    if (!square) return;
                    square->growth_ = t;
                    if (auto* rect = square->GetComponent<engine::RectTransform>()) {
                      rect->sizeDelta = square->fullSize_ * t;
                    }
                  },
                  1.0f, kAppearSeconds)
              .SetDelay(kAppearDelay);
}

void Square_2048Minigame::DestroySelf(float delta) {
  engine::GameObject* object = &gameObject();
  if (delta <= 0) {
    engine().Destroy(object);
    return;
  }
  // The object may be destroyed in another way during the wait, so the callback checks a Ref.
  engine::Ref<engine::GameObject> ref(object);
  engine().Scheduler().Delay(
      delta,
      [ref] {
        if (engine::GameObject* o = ref.get()) o->engine().Destroy(o);
      },
      {}, this);
}

void Square_2048Minigame::FinishAnimations() {
  // The appearance first: an arrival may replace this tile, which ends its tweens anyway.
  if (grow_.IsActive()) grow_.Kill(true);
  if (move_.IsActive()) move_.Kill(true);
}

bool Square_2048Minigame::IsAnimating() const {
  return move_.IsActive() || grow_.IsActive();
}

void Square_2048Minigame::OnDestroy() {
  // The slide is bound to the game object and the growth to this component, so ending both takes
  // two calls.
  engine().Tweens().Kill(gameObject());
  engine().Tweens().Kill(*this);
}
