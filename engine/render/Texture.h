#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/Geometry.h"

struct SDL_Texture;

namespace engine {

// A picture uploaded to a Renderer. Held through TexturePtr; a texture that outlives its
// renderer becomes an empty shell (Valid() false) instead of dangling.
class Texture : public std::enable_shared_from_this<Texture> {
 public:
  Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Valid() const { return texture_ != nullptr && !alive_.expired(); }
  SDL_Texture* Native() const { return Valid() ? texture_ : nullptr; }
  // Where the picture is fully opaque: a band of whole rows and a band of whole columns (in
  // texture pixels; empty when none). A picture without alpha is opaque all over.
  const PixelRect& OpaqueRows() const { return opaqueRows_; }
  const PixelRect& OpaqueColumns() const { return opaqueColumns_; }
  void SetOpaqueBands(const PixelRect& rows, const PixelRect& columns) {
    opaqueRows_ = rows;
    opaqueColumns_ = columns;
  }
  // A shared handle on this texture (empty when it is not held by a TexturePtr).
  std::shared_ptr<const Texture> Holder() const { return weak_from_this().lock(); }
  // Counts changes of the pixels of a texture drawn into again (0 for those never changed).
  uint64_t Version() const { return version_; }
  void Touch() { ++version_; }
  // Unique for the process's lifetime (never reused, unlike addresses).
  uint64_t Id() const { return id_; }

 private:
  SDL_Texture* texture_;
  int width_;
  int height_;
  std::weak_ptr<void> alive_;
  uint64_t id_;
  uint64_t version_ = 0;
  PixelRect opaqueRows_;
  PixelRect opaqueColumns_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
