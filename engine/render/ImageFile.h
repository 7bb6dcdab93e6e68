#pragma once

#include <filesystem>
#include <optional>

#include "engine/render/Image.h"

namespace engine {

// PNG and JPEG pictures on disk, through the engine's one picture codec. Failures are logged
// and reported as false/nullopt; an invalid Image is never written, and a written file
// replaces the old one at once (missing folders are made).
bool SaveImagePng(const Image& image, const std::filesystem::path& path);
std::optional<Image> LoadImageFile(const std::filesystem::path& path);

}  // namespace engine
