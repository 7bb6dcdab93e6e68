#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/EmotionType.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/storage/Image.h"
#include "engine/ui/Graphic.h"

namespace engine {
class UiImage;
}

// A small burst of sparks: each emitted particle flies out from the centre and fades.
class ParticleBurst : public engine::Graphic {
 public:
  static constexpr double kLife = 0.7;

  void Emit(int count);
  int EmittedCount() const { return emitted_; }
  size_t LiveCount() const { return particles_.size(); }

  void Update() override;
  void Draw(engine::UiDrawContext& context, const engine::RectF& rect) override;

 private:
  struct Particle {
    float angle;
    float speed;
    double age;
  };
  std::vector<Particle> particles_;
  int emitted_ = 0;
};

// The bubble that shows one emotion for a few seconds, swinging, then destroys itself.
class EmotionEffect : public engine::Component {
 public:
  using Picture = std::shared_ptr<const engine::Image>;
  using Pictures = std::array<Picture, 2>;  // the plain emotion, its "2" variant

  engine::Ref<engine::Graphic> content;
  engine::Ref<engine::UiImage> emotionRenderer;
  engine::Ref<ParticleBurst> effect;
  Pictures FearSprites, AngerSprites, HappinessSprites, SadnessSprites, ExcitementSprites,
      ProudSprites;

  static constexpr const char* kTemplateName = "EmotionEffect";
  // The bubble's size.
  static constexpr float kWidth = 170;
  static constexpr float kHeight = 176;

  void ShowEmotion(EmotionType type);
  engine::Routine IShowEmotion(EmotionType type);

  // The drawn pictures of every emotion (a face per feeling, in two variants).
  static Pictures DrawnPictures(EmotionType plain);
  // Registers the bubble's template.
  static void RegisterTemplate(engine::Engine& engine);

 private:
  void Swing(float degrees, float seconds);
  void SwingStep(int generation, float from, float to, float seconds);

  int swing_ = 0;
};
