#include "engine/render/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

bool SaveImagePng(const Image& image, const std::filesystem::path& path) {
  const bool valid =
      image.width > 0 && image.height > 0 &&
      image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (!valid) {
    Log::Warningf("[Image] Refusing to write an invalid picture to {}", path.string());
    return false;
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  if (!surface) {
    Log::Warningf("[Image] Cannot wrap picture: {}", SDL_GetError());
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Written beside the target and renamed, so a reader never sees half a file.
  const std::filesystem::path temp = path.string() + ".tmp";
  if (IMG_SavePNG(surface.get(), temp.string().c_str()) != 0) {
    Log::Warningf("[Image] Cannot write {}: {}", path.string(), IMG_GetError());
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    Log::Warningf("[Image] Cannot move {} into place: {}", path.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<Image> LoadImageFile(const std::filesystem::path& path) {
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(path.string().c_str()),
                                                                  SDL_FreeSurface);
  if (!loaded) {
    Log::Warningf("[Image] Cannot read {}: {}", path.string(), IMG_GetError());
    return std::nullopt;
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) {
    Log::Warningf("[Image] Cannot convert {}: {}", path.string(), SDL_GetError());
    return std::nullopt;
  }
  Image image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
  SDL_LockSurface(rgba.get());
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba.get());
  return image;
}

}  // namespace engine
