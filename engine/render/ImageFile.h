#pragma once

#include <filesystem>
#include <optional>

#include "engine/render/Image.h"

namespace engine {

// PNG and JPEG pictures on disk (SDL2_image). Failures are logged and reported as
// false/nullopt; an invalid Image is never written.
bool SaveImagePng(const Image& image, const std::filesystem::path& path);
std::optional<Image> LoadImageFile(const std::filesystem::path& path);

}  // namespace engine
