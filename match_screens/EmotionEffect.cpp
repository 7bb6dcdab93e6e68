/*
 * Draws emotion faces in code and shows one in a bubble that pops up, swings, shrinks and destroys
 * itself. RegisterTemplate describes how a bubble is built and hands it the face pairs from
 * DrawnPictures, which renders them once through DrawFace and Sketch. ShowEmotion then starts a
 * routine that picks the pair, sets picture and caption and times the tweens. The swinging runs
 * beside that routine as a chain of tweens, and the counter swing_ tells an outdated chain to
 * stop. The burst keeps and draws its own particles.
 */
#include "match_screens/EmotionEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/text/RichText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"
#include "uikit/HudText.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// ---- The drawn faces ----------------------------------------------------------------------------

// A picture drawn from distance functions, with soft edges.
class Sketch {
 public:
  explicit Sketch(int size) : size_(size) {
    image_.width = image_.height = size;
    image_.rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  }

  // Fills where the distance function (in pixels, negative inside) is below zero.
  template <typename Distance>
  void Fill(engine::Color color, Distance distance) {
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        // Sampling at the pixel centre and clamping 0.5 - d gives a soft edge one pixel wide: d of
        // -0.5 or less covers fully, 0 by half, 0.5 not at all.
        const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
        if (coverage > 0) Blend(x, y, color, coverage);
      }
    }
  }
  void Disc(float cx, float cy, float r, engine::Color color) {
    Fill(color, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
  }
  // A stroke along the arc of a circle between two angles (radians, 0 = right, clockwise).
  void Arc(float cx, float cy, float r, float from, float to, float width, engine::Color color) {
    Fill(color, [=](float x, float y) {
      // atan2 gives -pi to pi, so angles below from are lifted by one turn: for an arc from pi to
      // 2 pi, -pi/2 becomes 3 pi/2 and lies inside. With y pointing down, that is the upper half.
      float a = std::atan2(y - cy, x - cx);
      if (a < from) a += 2 * kPi;
      if (a >= from && a <= to) return std::abs(std::hypot(x - cx, y - cy) - r) - width / 2;
      const auto end = [&](float angle) {
        return std::hypot(x - (cx + r * std::cos(angle)), y - (cy + r * std::sin(angle)));
      };
      // Outside the angles the distance to the nearer end point counts, which rounds both ends of
      // the stroke.
      return std::min(end(from), end(to)) - width / 2;
    });
  }
  void Line(float x0, float y0, float x1, float y1, float width, engine::Color color) {
    Fill(color, [=](float x, float y) {
      const float dx = x1 - x0, dy = y1 - y0;
      // Projects the point onto the line and clamps it to the segment, so the ends come out round.
      // The two end points must differ, since the squared length is the divisor.
      const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
      return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width / 2;
    });
  }
  std::shared_ptr<const engine::Image> Done() {
    // Moves the pixels out, so nothing may be drawn on this sketch afterwards.
    return std::make_shared<const engine::Image>(std::move(image_));
  }

 private:
  void Blend(int x, int y, engine::Color c, float coverage) {
    uint8_t* p =
        &image_
             .rgba[(static_cast<size_t>(y) * static_cast<size_t>(size_) + static_cast<size_t>(x)) *
                   4];
    // Source-over blending with colours that are not premultiplied by alpha; dividing by outA
    // keeps soft edges from darkening. White at half coverage over an empty pixel gives 0.5 for
    // both a and outA, so colour 255 and alpha 127.
    const float a = coverage * static_cast<float>(c.a) / 255.0f;
    const float keep = 1 - a;
    const float outA = a + static_cast<float>(p[3]) / 255.0f * keep;
    if (outA <= 0) return;
    const auto mix = [&](uint8_t src, uint8_t dst) {
      const float v = (static_cast<float>(src) * a +
                       static_cast<float>(dst) * (static_cast<float>(p[3]) / 255.0f) * keep) /
                      outA;
      return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    // Alpha is written last because mix still reads the old p[3] for the three colours.
    p[3] = static_cast<uint8_t>(std::clamp(outA * 255.0f, 0.0f, 255.0f));
  }

  int size_;
  engine::Image image_;
};

constexpr int kFaceSize = 128;

// Paints back to front, each shape over the earlier ones: rim, face, features, then the cheeks of
// the variant. It expects the plain type of a pair; any other value gets the default colour and no
// eyes or mouth. Offsets are fixed pixels around the centre at 64, so a different kFaceSize would
// not scale the features.
EmotionEffect::Picture DrawFace(EmotionType plain, bool variant) {
  Sketch s(kFaceSize);
  const float c = kFaceSize / 2.0f;
  const engine::Color ink = GamePalette::kInk;
  const engine::Color white = engine::colors::kWhite;
  engine::Color face{255, 206, 84, 255};
  switch (plain) {
    case EmotionType::Fear:
      face = {160, 200, 255, 255};
      break;
    case EmotionType::Anger:
      face = {255, 110, 90, 255};
      break;
    case EmotionType::Sadness:
      face = {120, 170, 255, 255};
      break;
    case EmotionType::Excitement:
      face = {255, 160, 60, 255};
      break;
    case EmotionType::Proud:
      face = {190, 140, 255, 255};
      break;
    default:
      break;
  }
  if (variant) face = engine::Lerp(face, engine::colors::kBlack, 0.12f);
  // The darker disc of radius 60 shows as a rim around the face of radius 56. The face sits 2
  // pixels higher, which leaves 2 pixels of rim at the top and 6 at the bottom.
  s.Disc(c, c, c - 4, engine::Lerp(face, engine::colors::kBlack, 0.2f));
  s.Disc(c, c - 2, c - 8, face);
  const float eyeY = c - 12, eyeDx = 22;
  switch (plain) {
    case EmotionType::Fear:
      for (const float side : {-1.0f, 1.0f}) {
        s.Disc(c + side * eyeDx, eyeY, 13, white);
        s.Disc(c + side * eyeDx, eyeY + 2, 5, ink);
      }
      s.Disc(c, c + 28, variant ? 12 : 9, ink);
      break;
    case EmotionType::Anger:
      for (const float side : {-1.0f, 1.0f}) {
        s.Line(c + side * 34, eyeY - 16, c + side * 10, eyeY - 6, 7, ink);
        s.Disc(c + side * eyeDx, eyeY + 4, 7, ink);
      }
      // The arc runs over the top of a circle centred below the mouth, so its ends hang lower than
      // its middle: a frown.
      s.Arc(c, c + 48, 24, -kPi * 0.8f, -kPi * 0.2f, 7, ink);
      break;
    case EmotionType::Happiness:
      for (const float side : {-1.0f, 1.0f}) {
        s.Arc(c + side * eyeDx, eyeY + 4, 10, kPi, 2 * kPi, 6, ink);
      }
      s.Arc(c, c + 6, 28, kPi * 0.15f, kPi * 0.85f, 7, ink);
      break;
    case EmotionType::Sadness:
      for (const float side : {-1.0f, 1.0f}) s.Disc(c + side * eyeDx, eyeY, 7, ink);
      s.Arc(c, c + 50, 24, -kPi * 0.8f, -kPi * 0.2f, 7, ink);
      s.Disc(c + eyeDx + 4, eyeY + 22, variant ? 8 : 6, {90, 170, 255, 255});
      break;
    case EmotionType::Excitement:
      for (const float side : {-1.0f, 1.0f}) {
        s.Disc(c + side * eyeDx, eyeY, 10, white);
        s.Disc(c + side * eyeDx, eyeY, 5, ink);
      }
      s.Fill(ink, [=](float x, float y) {  // an open laugh
        // The larger of two distances gives the intersection of both shapes, here a disc of radius
        // 30 and the half plane below its centre, which leaves the lower half of the disc.
        const float d = std::hypot(x - c, y - (c + 10)) - 30;
        return std::max(d, (c + 10) - y);
      });
      break;
    case EmotionType::Proud:
      for (const float side : {-1.0f, 1.0f}) {
        s.Line(c + side * 32, eyeY, c + side * 12, eyeY, 6, ink);
      }
      s.Arc(c + 8, c + 10, 22, kPi * 0.1f, kPi * 0.6f, 7, ink);
      break;
    default:
      break;
  }
  if (variant) {
    for (const float side : {-1.0f, 1.0f}) {
      s.Disc(c + side * 38, c + 14, 9, {255, 110, 140, 140});
    }
  }
  return s.Done();
}

}  // namespace

// ---- Particles ------------------------------------------------------------------------------

void ParticleBurst::Emit(int count) {
  for (int i = 0; i < count; ++i) {
    const float angle = engine().Random().Range(0.0f, 2 * kPi);
    const float speed = engine().Random().Range(140.0f, 260.0f);
    particles_.push_back({angle, speed, 0});
    ++emitted_;
  }
}

void ParticleBurst::Update() {
  const double dt = engine().Time().deltaTime();
  for (Particle& p : particles_) p.age += dt;
  // Dropping particles at the end of their life also keeps t in Draw below 1, so size and opacity
  // there do not go negative.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= kLife; });
}

void ParticleBurst::Draw(engine::UiDrawContext& context, const engine::RectF& rect) {
  const engine::PointF c = rect.Center();
  for (const Particle& p : particles_) {
    const float t = static_cast<float>(p.age / kLife);
    // The position follows from age, angle and speed alone, so no error builds up from frame to
    // frame. Halfway through its life a particle has size 6.5 and half its opacity.
    const float distance = p.speed * static_cast<float>(p.age);
    const engine::PointF at{c.x + std::cos(p.angle) * distance, c.y + std::sin(p.angle) * distance};
    context.renderer.FillCircle(at, 9 * (1 - t) + 2, DrawColor().WithAlphaFactor(1 - t));
  }
}

// ---- The bubble ------------------------------------------------------------------------------

void EmotionEffect::ShowEmotion(EmotionType type) {
  engine().Scheduler().Start(IShowEmotion(type), {}, this);
}

// The bubble is scaled to nothing for 0.2 seconds, grows for 0.6, starts shrinking at 2.7 and is
// destroyed at 5.2. Because the end destroys the object, a bubble serves a single ShowEmotion
// call.
engine::Routine EmotionEffect::IShowEmotion(EmotionType type) {
  engine::GameObject& bubble = gameObject();
  bubble.transform().localScale = {0, 0, 0};
  Swing(-25, 0.1f);
  co_await engine::Wait(0.2);

  if (ParticleBurst* burst = effect.get()) burst->Emit(1);
  const Pictures* pictures = nullptr;
  const char* caption = nullptr;
  switch (type) {
    case EmotionType::Fear:
    case EmotionType::Fear2:
      pictures = &FearSprites;
      caption = "Fear";
      break;
    case EmotionType::Anger:
    case EmotionType::Anger2:
      pictures = &AngerSprites;
      caption = "Anger";
      break;
    case EmotionType::Happiness:
    case EmotionType::Happiness2:
      pictures = &HappinessSprites;
      caption = "Happiness";
      break;
    case EmotionType::Sadness:
    case EmotionType::Sadness2:
      pictures = &SadnessSprites;
      caption = "Sadness";
      break;
    case EmotionType::Excitement:
    case EmotionType::Excitement2:
      pictures = &ExcitementSprites;
      caption = "Excitement";
      break;
    case EmotionType::Proud:
    case EmotionType::Proud2:
      pictures = &ProudSprites;
      caption = "Proud";
      break;
    // An unlisted type leaves both pointers null: the picture is then made transparent and the
    // caption keeps the text it had.
    default:
      break;
  }
  if (engine::UiImage* image = emotionRenderer.get()) {
    if (pictures) {
      // Each pair is (plain, "2" variant); the variants have odd numbers.
      image->SetPixels((*pictures)[static_cast<size_t>(static_cast<int32_t>(type) % 2)]);
    } else {
      image->SetAlpha(0);
    }
  }
  if (caption) HudText::Set(content, caption);
  engine().Tweens().Scale(bubble, {1, 1, 1}, 0.6f);
  // Takes over from the quick first swing, whose chain ends when it sees the new generation.
  Swing(25, 0.7f);
  co_await engine::Wait(2.5);

  engine().Tweens().Scale(bubble, {0, 0, 0}, 0.6f);
  co_await engine::Wait(2.5);
  engine().Destroy(&bubble);
}

void EmotionEffect::Swing(float degrees, float seconds) {
  const int generation = ++swing_;
  SwingStep(generation, gameObject().transform().localRotation, degrees, seconds);
}

// One swing from one angle to the other with an in-out circular ease, then back again, for as
// long as no newer swing has started.
void EmotionEffect::SwingStep(int generation, float from, float to, float seconds) {
  if (generation != swing_) return;
  auto phase = std::make_shared<float>(0.0f);
  engine::Ref<EmotionEffect> self(this);
  engine()
      .Tweens()
      .Float(
          *this, [phase] { return *phase; },
          [self, phase, generation, from, to](float t) {
            *phase = t;
            EmotionEffect* e = self.get();
            if (!e || generation != e->swing_) return;
            // The tween itself is linear and the easing is applied here: t of 0.25 gives about
            // 0.067, 0.5 gives 0.5 and 0.75 about 0.933.
            const float eased = t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                                         : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
            e->gameObject().transform().localRotation = from + (to - from) * eased;
          },
          1.0f, seconds)
      .SetEase(engine::Ease::Linear)
      .OnComplete([self, generation, from, to, seconds] {
        // Swapping from and to makes the return swing; the check on entry ends the chain once its
        // generation is old.
        if (EmotionEffect* e = self.get()) e->SwingStep(generation, to, from, seconds);
      });
}

EmotionEffect::Pictures EmotionEffect::DrawnPictures(EmotionType plain) {
  // Drawn once: the pictures never change and are shared by every bubble.
  static const std::array<Pictures, 6> kFaces = [] {
    std::array<Pictures, 6> faces;
    for (int i = 0; i < 6; ++i) {
      const auto type = static_cast<EmotionType>(i * 2);
      faces[static_cast<size_t>(i)] = {DrawFace(type, false), DrawFace(type, true)};
    }
    return faces;
  }();
  // Integer division puts both types of a pair on one index, as 4 and 5 both give 2. From 12 on
  // the index is out of range and the result is an empty pair.
  const int index = static_cast<int32_t>(plain) / 2;
  if (index < 0 || index >= 6) return {};
  return kFaces[static_cast<size_t>(index)];
}

void EmotionEffect::RegisterTemplate(engine::Engine& engine) {
  engine.Templates().Register(kTemplateName, [](engine::Engine& e, engine::GameObject* parent) {
    engine::GameObject* root = e.CreateObject(kTemplateName, parent);
    root->AddComponent<engine::RectTransform>()->SetSize(kWidth, kHeight);
    auto* bubble = root->AddComponent<engine::UiImage>();
    bubble->shape = engine::ImageShape::Rounded;
    bubble->cornerRadius = 48;
    bubble->SetColor(GamePalette::kCard);
    bubble->outlineWidth = 6;
    bubble->outlineColor = GamePalette::kIdle;
    bubble->raycastTarget = false;
    auto* effect = root->AddComponent<EmotionEffect>();

    engine::GameObject* sparks = e.CreateObject("Effect", root);
    sparks->AddComponent<engine::RectTransform>()->SetStretch();
    auto* burst = sparks->AddComponent<ParticleBurst>();
    burst->SetColor(GamePalette::kTime);
    burst->raycastTarget = false;
    effect->effect = burst;

    engine::GameObject* face = e.CreateObject("Emotion", root);
    // Centres the 104-wide picture. It ends at 114, and the caption starts 4 units lower at 118.
    face->AddComponent<engine::RectTransform>()->SetTopLeft((kWidth - 104) / 2, 10, 104, 104);
    auto* picture = face->AddComponent<engine::UiImage>();
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    effect->emotionRenderer = picture;

    engine::GameObject* label = e.CreateObject("Content", root);
    label->AddComponent<engine::RectTransform>()->SetTopLeft(8, 118, kWidth - 16, 48);
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->bestFit = true;
    text->maxSize = 30;
    text->wrap = false;
    text->style = engine::kStyleBold;
    text->alignment = engine::TextAlign::MiddleCenter;
    text->SetColor(GamePalette::kInk);
    effect->content = text;

    // The first bubble built pays for drawing all twelve faces; later ones get the stored
    // pictures.
    effect->FearSprites = DrawnPictures(EmotionType::Fear);
    effect->AngerSprites = DrawnPictures(EmotionType::Anger);
    effect->HappinessSprites = DrawnPictures(EmotionType::Happiness);
    effect->SadnessSprites = DrawnPictures(EmotionType::Sadness);
    effect->ExcitementSprites = DrawnPictures(EmotionType::Excitement);
    effect->ProudSprites = DrawnPictures(EmotionType::Proud);
    return root;
  });
}
