/*
 * Draws one UI image as a flat colour, a vertical gradient or a tinted picture, cut to a shape and
 * optionally outlined or partly filled. The three setters leave a single picture source in place,
 * and the texture for it is resolved during drawing, for the renderer in use. Shapes costly to
 * fill directly go through two caches of rasterized pictures: a pair held by the image itself,
 * then a per-thread store shared between images. When a shape cannot be cached, drawing falls back
 * to the renderer's direct fill and stroke calls.
 */
#include "engine/ui/UiImage.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

void UiImage::SetTexture(TexturePtr texture) {
  texture_ = std::move(texture);
  file_.clear();
  pixels_.reset();
  uploadedFor_ = nullptr;
}

void UiImage::SetFile(std::filesystem::path path) {
  texture_.reset();
  pixels_.reset();
  file_ = std::move(path);
  uploadedFor_ = nullptr;
}

// An invalid image is stored as null, so HasPicture() then answers false and the plain colour is
// drawn.
void UiImage::SetPixels(std::shared_ptr<const Image> pixels) {
  texture_.reset();
  file_.clear();
  pixels_ = pixels && pixels->Valid() ? std::move(pixels) : nullptr;
  uploadedFor_ = nullptr;
}

// Loads or uploads at most once per renderer: uploadedFor_ is set even when the load gives
// nothing, so a missing file is not tried again on each draw. The setters null uploadedFor_ to
// force a new attempt, and a texture that has become invalid does the same. A texture given
// through SetTexture() has no source to reload from, so once invalid it resolves to null.
const Texture* UiImage::ResolveTexture(Renderer& renderer) {
  if (uploadedFor_ != &renderer || (texture_ && !texture_->Valid())) {
    if (!file_.empty()) {
      texture_ = renderer.LoadTexture(file_);
    } else if (pixels_) {
      texture_ = renderer.TextureFor(pixels_);
    }
    uploadedFor_ = &renderer;
  }
  return texture_ && texture_->Valid() ? texture_.get() : nullptr;
}

namespace {
// Longest side, in frame pixels, of a shape that is rasterized; larger ones are drawn directly by
// Draw().
constexpr int kMaxCachedSide = 2048;

// Shapes drawn lately, shared by every image on a renderer: the buttons of a screen are mostly
// a few sizes, and a screen loaded again shows the shapes it showed before. Kept up to a budget
// of texture bytes, those drawn longest ago going first; a renderer's entries go with it.
class SharedShapes {
 public:
  // 4 MiB, counted at four bytes a pixel.
  static constexpr size_t kBudget = 4u << 20;

  // Dereferences the stored texture without a null check, which holds because Keep() refuses null
  // textures. An entry whose texture is no longer valid is removed on the way, and a hit renews
  // the entry's place in the eviction order.
  TexturePtr Find(const Renderer& renderer, const ShapeSpec& spec) {
    const auto it = entries_.find(Key(renderer, spec));
    if (it == entries_.end()) return nullptr;
    if (!it->second.texture->Valid()) {
      bytes_ -= it->second.bytes;
      entries_.erase(it);
      return nullptr;
    }
    it->second.lastUse = ++clock_;
    return it->second.texture;
  }

  void Keep(const Renderer& renderer, const ShapeSpec& spec, const TexturePtr& texture) {
    const size_t bytes = static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * 4;
    // One picture may take at most a quarter of the budget, so a large one cannot push out all the
    // small ones: 512x512 is exactly 1 MiB and is kept, 513x512 is not. A refused picture still
    // lives in the cache of the image that made it.
    if (!texture || bytes > kBudget / 4) return;
    // Dead textures go first, so their bytes do not cause live entries to be evicted.
    std::erase_if(entries_, [&](const auto& entry) {
      if (entry.second.texture->Valid()) return false;
      bytes_ -= entry.second.bytes;
      return true;
    });
    // A linear search for the smallest lastUse on each round. The loop ends because an empty store
    // has room for any picture let through above.
    while (bytes_ + bytes > kBudget && !entries_.empty()) {
      auto oldest = entries_.begin();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse) oldest = it;
      }
      bytes_ -= oldest->second.bytes;
      entries_.erase(oldest);
    }
    const std::string key = Key(renderer, spec);
    // Replacing an entry under the same key must first give back its bytes, or they would be
    // counted twice.
    if (const auto it = entries_.find(key); it != entries_.end()) bytes_ -= it->second.bytes;
    entries_[key] = {texture, bytes, ++clock_};
    bytes_ += bytes;
  }

 private:
  struct Entry {
    TexturePtr texture;
    size_t bytes = 0;
    uint64_t lastUse = 0;
  };
  // The renderer's address is part of the key because a texture can only be drawn by the renderer
  // that made it. Colours are packed as RRGGBBAA, so 255, 128, 0, 255 becomes ff8000ff, and a
  // missing bottom colour is written as a dash, which no packed colour can equal.
  static std::string Key(const Renderer& renderer, const ShapeSpec& spec) {
    auto rgba = [](Color c) {
      return (static_cast<uint32_t>(c.r) << 24) | (static_cast<uint32_t>(c.g) << 16) |
             (static_cast<uint32_t>(c.b) << 8) | c.a;
    };
    // Sizes as their bits: only the very same shape is the same picture.
    return fmt::format("{}|{}|{}x{}|{:08x}|{:08x}|{:08x}|{}", static_cast<const void*>(&renderer),
                       static_cast<int>(spec.kind), spec.width, spec.height,
                       std::bit_cast<uint32_t>(spec.radius), std::bit_cast<uint32_t>(spec.outline),
                       rgba(spec.top),
                       spec.bottom ? fmt::format("{:08x}", rgba(*spec.bottom)) : "-");
  }

  std::unordered_map<std::string, Entry> entries_;
  // Sum of the bytes of all entries; each insert and erase has to keep it in step.
  size_t bytes_ = 0;
  // Counts uses rather than time, so a higher lastUse means drawn more recently.
  uint64_t clock_ = 0;
};

// Widgets draw on the thread that owns their engine.
SharedShapes& Shapes() {
  // One store per thread, which is why SharedShapes needs no lock.
  thread_local SharedShapes shapes;
  return shapes;
}

}  // namespace

// Looks in the image's own slot, then in the shared store, and rasterizes only when both miss. A
// slot holds one shape, so an image whose size changes on every frame asks the shared store each
// time.
const Texture* UiImage::CachedTexture(Renderer& renderer, CachedShape& cache,
                                      const ShapeSpec& spec) {
  // Both slots belong to one renderer, so a change of renderer empties them together.
  if (cacheRenderer_ != &renderer) {
    fillCache_ = {};
    outlineCache_ = {};
    cacheRenderer_ = &renderer;
  }
  if (!cache.texture || !cache.texture->Valid() || !(cache.spec == spec)) {
    cache.spec = spec;
    cache.texture = Shapes().Find(renderer, spec);
    if (!cache.texture) {
      cache.texture = renderer.CreateTexture(RasterizeShape(spec));
      Shapes().Keep(renderer, spec, cache.texture);
    }
  }
  return cache.texture && cache.texture->Valid() ? cache.texture.get() : nullptr;
}

bool UiImage::DrawCached(Renderer& r, const RectF& box, Color c) {
  // Drawn once at the size it shows at in the frame, then copied pixel for pixel.
  const float scale = r.ViewScale();
  // The size is rounded to whole pixels: a box 100.4 wide at scale 1.5 gives 150.6, so 151 pixels,
  // shown at 151 / 1.5 = 100.67 units.
  const int w = static_cast<int>(std::lround(box.w * scale));
  const int h = static_cast<int>(std::lround(box.h * scale));
  if (w <= 0 || h <= 0 || w > kMaxCachedSide || h > kMaxCachedSide) return false;
  ShapeSpec spec;
  spec.kind = shape == ImageShape::Circle    ? ShapeSpec::Kind::Ellipse
              : shape == ImageShape::Rounded ? ShapeSpec::Kind::Rounded
                                             : ShapeSpec::Kind::Rectangle;
  spec.width = w;
  spec.height = h;
  spec.radius = cornerRadius * scale;
  // Without a gradient, spec.top keeps its default and the colour comes from the tint, so images
  // of the same size and shape share one picture whatever their colours.
  Color tint = c;
  if (gradientTo) {
    // The gradient's colours are baked in; only the opacity is applied when drawing.
    spec.top = {c.r, c.g, c.b, 255};
    spec.bottom = *gradientTo;
    tint = {255, 255, 255, c.a};
  }
  // At the picture's own pixel size (within half a pixel of the box): a plain copy.
  const RectF shown{box.x, box.y, static_cast<float>(w) / scale, static_cast<float>(h) / scale};
  if (fillCenter) {
    const Texture* fill = CachedTexture(r, fillCache_, spec);
    if (!fill) return false;
    // Blending is switched off only where each pixel is known to be opaque; curved shapes have
    // clear corners. The mode is a property of the texture, which other images may share, so it is
    // set again before each draw.
    const bool opaque = spec.kind == ShapeSpec::Kind::Rectangle && tint.a == 255 &&
                        (!spec.bottom || spec.bottom->a == 255);
    SDL_SetTextureBlendMode(fill->Native(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    r.DrawTexture(*fill, shown, tint);
  }
  if (outlineWidth > 0) {
    // The outline's colour is baked in as well: a tinted copy takes the software renderer's
    // slow path over every pixel of the picture, most of which an outline leaves clear.
    ShapeSpec line = spec;
    // The outline width is part of the spec, which keeps the outline's picture apart from the
    // fill's in the shared store.
    line.outline = outlineWidth * scale;
    line.top = {outlineColor.r, outlineColor.g, outlineColor.b, 255};
    line.bottom.reset();
    if (const Texture* t = CachedTexture(r, outlineCache_, line)) {
      SDL_SetTextureBlendMode(t->Native(), SDL_BLENDMODE_BLEND);
      r.DrawTexture(*t, shown, Color{255, 255, 255, outlineColor.a}.WithAlphaFactor(Alpha()));
    }
  }
  return true;
}

// Fits the box, picks the paint, then tries partial fills, the cached shape and direct drawing in
// that order. A picture that fails to resolve leaves tex null, and the image is drawn as a plain
// colour or gradient instead.
void UiImage::Draw(UiDrawContext& context, const RectF& rect) {
  Renderer& r = context.renderer;
  const Color c = DrawColor();
  const Texture* tex = HasPicture() ? ResolveTexture(r) : nullptr;
  RectF box = rect;
  if (tex && preserveAspect && tex->Width() > 0 && tex->Height() > 0) {
    // The smaller ratio lets the whole picture fit: a 50x50 texture in a 200x100 rectangle gets
    // scale 2, so it is drawn 100x100 and moved 50 to the right.
    const float scale = std::min(rect.w / static_cast<float>(tex->Width()),
                                 rect.h / static_cast<float>(tex->Height()));
    const float w = static_cast<float>(tex->Width()) * scale;
    const float h = static_cast<float>(tex->Height()) * scale;
    box = {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
  }
  Paint paint(c);
  if (tex) {
    paint = Paint::Textured(*tex, c);
  } else if (gradientTo) {
    paint = Paint::VerticalGradient(c, gradientTo->WithAlphaFactor(c.a / 255.0f));
  }
  const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (fillMethod != FillMethod::None && amount <= 0) return;

  if (fillMethod == FillMethod::Radial && amount < 1) {
    r.FillRadial(box, {amount, fillStartDegrees, fillClockwise, fillInnerRatio}, paint);
    return;
  }
  const bool clipped = fillMethod == FillMethod::Horizontal && amount < 1;
  // A partial horizontal fill draws the full shape under a clip, so the shape does not squeeze as
  // the amount falls. Each exit below has to pop this clip.
  if (clipped) r.PushClip(Renderer::HorizontalFillRect(box, amount, fillFromLeft));
  // Plain and rounded rectangles without gradient or outline skip the cache and are filled
  // directly.
  const bool slowShape = shape == ImageShape::Circle || gradientTo || outlineWidth > 0;
  if (!tex && slowShape && DrawCached(r, box, c)) {
    if (clipped) r.PopClip();
    return;
  }
  switch (shape) {
    case ImageShape::Rectangle:
      if (tex && flip != Flip::None) {
        r.DrawTexture(*tex, box, c, flip);
      } else if (fillCenter) {
        r.FillRect(box, paint);
      }
      if (outlineWidth > 0)
        r.StrokeRoundedRect(box, 0, outlineWidth, outlineColor.WithAlphaFactor(Alpha()));
      break;
    case ImageShape::Rounded:
      if (fillCenter) r.FillRoundedRect(box, cornerRadius, paint);
      if (outlineWidth > 0) {
        r.StrokeRoundedRect(box, cornerRadius, outlineWidth, outlineColor.WithAlphaFactor(Alpha()));
      }
      break;
    case ImageShape::Circle:
      if (fillCenter) r.FillEllipse(box, paint);
      if (outlineWidth > 0)
        r.StrokeEllipse(box, outlineWidth, outlineColor.WithAlphaFactor(Alpha()));
      break;
  }
  if (clipped) r.PopClip();
}

// Scales the point so that the ellipse becomes a unit circle. In a 200x100 rectangle at the
// origin, (170, 80) gives 0.7 and 0.6, sum of squares 0.85, a hit; (190, 90) gives 0.9 and 0.8,
// sum 1.45, a miss. Rounded shapes are tested as full rectangles.
bool UiImage::HitTest(const RectF& rect, PointF p) const {
  if (!rect.Contains(p)) return false;
  if (shape != ImageShape::Circle) return true;
  const float rx = rect.w / 2, ry = rect.h / 2;
  if (rx <= 0 || ry <= 0) return false;
  const float nx = (p.x - rect.x - rx) / rx, ny = (p.y - rect.y - ry) / ry;
  return nx * nx + ny * ny <= 1;
}

}  // namespace engine
