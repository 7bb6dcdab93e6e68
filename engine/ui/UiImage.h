#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ShapeRaster.h"

namespace engine {

enum class ImageShape { Rectangle, Rounded, Circle };  // Circle: the ellipse in the rectangle
enum class FillMethod { None, Horizontal, Radial };

// A drawn image: a colour (or a two-colour gradient) or a picture tinted by the colour, in a
// plain, rounded or circular shape, optionally outlined, optionally only partly filled (the
// horizontal and radial fills of timers).
class UiImage : public Graphic {
 public:
  ImageShape shape = ImageShape::Rectangle;
  float cornerRadius = 0;
  std::optional<Color> gradientTo;  // vertical gradient from the colour at the top
  float outlineWidth = 0;
  Color outlineColor = colors::kBlack;
  bool fillCenter = true;  // false: only the outline is drawn (a ring or a frame)

  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;          // 0..1
  bool fillFromLeft = true;      // horizontal fill
  bool fillClockwise = true;     // radial fill
  float fillStartDegrees = -90;  // radial fill: 0 = right, -90 = top
  float fillInnerRatio = 0;      // radial fill: > 0 draws a ring
  bool preserveAspect = false;   // pictures keep their proportions, centred
  Flip flip = Flip::None;

  // The picture: a texture, a file (loaded through the renderer's cache), or pixels (uploaded
  // on the first draw). Setting one replaces the others; an empty value clears it.
  void SetTexture(TexturePtr texture);
  void SetFile(std::filesystem::path path);
  void SetPixels(std::shared_ptr<const Image> pixels);
  const std::shared_ptr<const Image>& Pixels() const { return pixels_; }
  bool HasPicture() const { return texture_ || !file_.empty() || pixels_; }

  void Draw(UiDrawContext& context, const RectF& rect) override;
  bool HitTest(const RectF& rect, PointF point) const override;

 private:
  const Texture* ResolveTexture(Renderer& renderer);
  // Curved, shaded and outlined shapes are drawn once into a texture, then copied.
  struct CachedShape {
    ShapeSpec spec;
    TexturePtr texture;
  };
  const Texture* CachedTexture(Renderer& renderer, CachedShape& cache, const ShapeSpec& spec);
  bool DrawCached(Renderer& renderer, const RectF& box, Color color);

  TexturePtr texture_;
  std::filesystem::path file_;
  std::shared_ptr<const Image> pixels_;
  const Renderer* uploadedFor_ = nullptr;
  CachedShape fillCache_;
  CachedShape outlineCache_;
  const Renderer* cacheRenderer_ = nullptr;
};

}  // namespace engine
