#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"

namespace engine {

class Renderer;

// Sets and draws text: rich-text spans, per-script fonts with fallback faces for characters
// a font lacks (numbers of script fonts in the matching Latin face), HarfBuzz shaping (Arabic
// joins, Devanagari conjuncts), the Unicode bidirectional algorithm with the paragraph
// direction given (arithmetic kept left to right), Unicode line breaking (Thai between
// dictionary words, a word wider than the box cut between clusters), the nine alignments, best
// fit and shrinking a text that does not fit.
//
// Layouts are cached by (text, settings, box), rendered runs by (font, size, style,
// direction, text); runs are rendered white and tinted when drawn, so a colour change costs
// no new texture. Both caches are bounded (least recently used entries go first).
class TextSystem {
 public:
  explicit TextSystem(std::shared_ptr<FontLibrary> fonts = nullptr, size_t textureCapacity = 512,
                      size_t layoutCapacity = 256);
  ~TextSystem();
  TextSystem(const TextSystem&) = delete;
  TextSystem& operator=(const TextSystem&) = delete;

  FontLibrary& Fonts() { return *fonts_; }

  // Lays `text` out in a box of `width` x `height` (0 = unbounded in that direction).
  std::shared_ptr<const TextLayout> Layout(std::string_view text, const TextSettings& settings,
                                           float width, float height);
  // Draws a layout with its box's top-left corner at `origin` (through the renderer's
  // transform, clip and alpha).
  void Draw(Renderer& renderer, const TextLayout& layout, PointF origin);
  // The same, keeping the pictures of the layout's runs in `runs` for the next call with the
  // same layout, renderer and view scale (the caller empties it when one of them changes).
  void Draw(Renderer& renderer, const TextLayout& layout, PointF origin,
            std::vector<TexturePtr>& runs);
  // Lays out and draws in one call.
  void Draw(Renderer& renderer, std::string_view text, const TextSettings& settings,
            const RectF& box);

  size_t CachedTextures() const { return textures_.size(); }
  size_t CachedLayouts() const { return layouts_.size(); }
  void ClearCaches();

 private:
  TextLayout LayoutAtSize(std::string_view text, const TextSettings& settings, float scale,
                          float width, float height);
  TexturePtr RunTexture(Renderer& renderer, const TextRun& run, int pixelSize);

  template <typename V>
  struct Lru {
    std::unordered_map<std::string, std::pair<V, std::list<std::string>::iterator>> map;
    std::list<std::string> order;  // most recent first
    size_t capacity;
    V* Find(const std::string& key);
    void Put(const std::string& key, V value);
    size_t size() const { return map.size(); }
    void clear() {
      map.clear();
      order.clear();
    }
  };

  std::shared_ptr<FontLibrary> fonts_;
  Lru<TexturePtr> textures_;
  Lru<std::shared_ptr<const TextLayout>> layouts_;
  const Renderer* textureOwner_ = nullptr;
};

}  // namespace engine
