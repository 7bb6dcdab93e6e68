/*
 * Reads picture and text files under a size cap, reports whether the device has a network, and
 * switches lists of buttons on or off for the wall.
 */
#include "crosspromotion/Utils.h"

#include <system_error>

#include "core/GameServices.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PngCodec.h"
#include "engine/ui/Button.h"

namespace Utils {
namespace {

// A regular file of at most `maxBytes`; false (logged unless missing) otherwise.
bool SmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
  std::error_code ec;
  // A missing path or a directory ends here without a log line, since a file not yet there is an
  // ordinary case.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  // A size that cannot be read counts as too large, and a file of exactly `maxBytes` still passes.
  if (ec || size > maxBytes) {
    engine::Log::Warningf("[CrossPromotion] refusing {}: larger than {} bytes",
                          path.filename().string(), maxBytes);
    return false;
  }
  return true;
}

}  // namespace

bool CheckIfInternet() {
  const auto& network = GameServices::Device().network;
  return network && network->IsReachable();
}

void DisableButtons(const std::vector<engine::Ref<engine::Button>>& buttons) {
  for (const auto& button : buttons)
    if (engine::Button* b = button.get()) b->SetInteractable(false);
}

void EnableButtons(const std::vector<engine::Ref<engine::Button>>& buttons) {
  for (const auto& button : buttons)
    if (engine::Button* b = button.get()) b->SetInteractable(true);
}

std::optional<engine::Image> LoadTexture2DFromFile(const std::filesystem::path& path,
                                                   std::size_t maxBytes) {
  // The size is checked before reading, so an oversized file is not brought into memory.
  if (!SmallFile(path, maxBytes)) return std::nullopt;
  const auto bytes = engine::AtomicFile::Read(path);
  if (!bytes) return std::nullopt;
  // A small PNG can unpack to a huge picture, so the pixels are capped too: 4096 x 1024 is
  // 4,194,304 pixels, about 16 MB as RGBA.
  engine::ImageLimits limits;
  limits.maxSide = 8192;
  limits.maxPixels = 4096ull * 1024ull;
  return engine::DecodePng(*bytes, limits);
}

std::optional<std::string> LoadTextAssetFromFile(const std::filesystem::path& path,
                                                 std::size_t maxBytes) {
  if (!SmallFile(path, maxBytes)) return std::nullopt;
  return engine::AtomicFile::ReadText(path);
}

}  // namespace Utils
