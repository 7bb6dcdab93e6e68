#pragma once

#include <optional>
#include <string>

#include "core/BaseButton.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"

namespace engine {
class Button;
class UiImage;
}  // namespace engine

// A button background as the match screens draw it: a face colour fading down to a deeper one,
// with an optional outline.
struct ButtonSprite {
  engine::Color face = engine::colors::kWhite;
  engine::Color deep = engine::colors::kWhite;
  engine::Color outline = engine::colors::kClear;
  float outlineWidth = 0;

  friend bool operator==(const ButtonSprite&, const ButtonSprite&) = default;
  // Paints an image with this background.
  void ApplyTo(engine::UiImage& image) const;
};

// The answer button of every match screen: one per offered number in the multiple-choice form,
// a true and a false button in the true/false form. A tap locks the buttons of the player's
// side, plays the answer sound, shows right or wrong on the button and raises OnDecideResult to
// the master client, which decides the question.
class ResultButton : public BaseButton {
 public:
  enum class SpriteStatus { Idle = 0, Wrong = 1, Correct = 2, Disable = 3 };

  // The true/false glyph (empty in the multiple-choice form) and the offered number.
  engine::Ref<engine::Graphic> value;
  engine::Ref<engine::Graphic> valueText;
  // The outline effect of the offered number.
  engine::Ref<engine::Component> valueTextOutline;
  // The background image the sprites paint.
  engine::Ref<engine::UiImage> background;

  ButtonSprite idleSprite, wrongSprite, correctSprite, disabledSprite;
  ButtonSprite idleBonusSprite, correctBonusSprite, wrongBonusSprite, disableBonusSprite;
  std::string idleCorrectSymbol = "tf_xanh4";
  std::string idleWrongSymbol = "tf_xanh3";
  std::string disableCorrectSymbol = "tf_xam2";
  std::string disableWrongSymbol = "tf_xam1";

  engine::Ref<engine::Button> thisButton;
  engine::Color color = engine::colors::kWhite;  // not used
  bool isV = false;
  bool isChangedColor = false;
  bool isBonus = false;

  bool IsCorrect = false;
  bool IsPlayer2 = false;
  int Result() const { return result_; }

  void Awake() override;
  // The first run only wires the widget's click to the drawing of the answer: a button locked
  // in the frame it was made stays locked, and its glyph stays the one it was drawn with.
  void Start() override;

  void Init(int result, float correctResult, bool isPlayer2);
  void SetBonusUI(bool isActive);
  void RefreshUI() override;
  void Disable() override;
  void Interact() override;
  void ChangeColor();
  void ShowCorrectAnswer();
  void DimOpacity() {}
  std::optional<ButtonSprite> GetSprite(SpriteStatus status) const;
  // No press animation and no button analytics for answer buttons.
  void OnPointerDown(engine::PointerEventData& /*event*/) override {}
  void OnPointerUp(engine::PointerEventData& /*event*/) override {}

  // The rich-text glyph texts of the true/false form.
  static std::string TrueGlyph(const std::string& name);
  static std::string FalseGlyph(const std::string& name);

 private:
  void SetBackground(const ButtonSprite& sprite);
  void SetGlyph(const std::string& text);

  int result_ = 0;
  engine::ScopedConnection clickId_;
};
