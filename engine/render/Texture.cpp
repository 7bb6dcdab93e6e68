#include "engine/render/Texture.h"

#include <SDL.h>

#include <atomic>

namespace engine {

Texture::Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive)
    : texture_(texture), width_(width), height_(height), alive_(std::move(rendererAlive)) {
  static std::atomic<uint64_t> next{1};
  id_ = next++;
}

Texture::~Texture() {
  // A destroyed renderer has already freed its textures.
  if (texture_ && !alive_.expired()) SDL_DestroyTexture(texture_);
}

}  // namespace engine
