/*
 * Moves pictures between memory and disk. Saving checks the picture, makes the target folder and
 * hands over to the PNG writer; loading reads the whole file into memory and decodes it from
 * there.
 */
#include "engine/render/ImageFile.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PngCodec.h"

namespace engine {

bool SaveImagePng(const Image& image, const std::filesystem::path& path) {
  if (!image.Valid()) {
    Log::Warningf("[Image] Refusing to write an invalid picture to {}", path.string());
    return false;
  }
  std::error_code ec;
  // This overload reports through ec instead of throwing, so a folder failure leaves the outcome
  // to the write below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  return WritePngFile(path, image);
}

std::optional<Image> LoadImageFile(const std::filesystem::path& path) {
  const auto bytes = AtomicFile::Read(path);
  if (!bytes) {
    Log::Warningf("[Image] Cannot read {}", path.string());
    return std::nullopt;
  }
  // The player's own pictures (screenshots, the gallery): no size limit of ours.
  std::optional<Image> image = DecodeImage(*bytes, ImageLimits::None());
  if (!image) Log::Warningf("[Image] Cannot read {}", path.string());
  return image;
}

}  // namespace engine
