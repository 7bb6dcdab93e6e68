#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Image.h"

namespace engine {
class Button;
}

// Small helpers of the "more games" wall.
namespace Utils {

inline constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxTextBytes = 256 * 1024;

// Whether the device reports a network.
bool CheckIfInternet();
// Makes each button of the list not interactable / interactable (gone ones are skipped).
void DisableButtons(const std::vector<engine::Ref<engine::Button>>& buttons);
void EnableButtons(const std::vector<engine::Ref<engine::Button>>& buttons);
// The PNG picture of a file as RGBA pixels, taking the picture's size; none when the file is
// missing, larger than `maxBytes`, not a PNG, or claims more pixels than a wall picture needs.
std::optional<engine::Image> LoadTexture2DFromFile(const std::filesystem::path& path,
                                                   std::size_t maxBytes = kMaxPictureBytes);
// The text of a file; none when it is missing or larger than `maxBytes`.
std::optional<std::string> LoadTextAssetFromFile(const std::filesystem::path& path,
                                                 std::size_t maxBytes = kMaxTextBytes);

}  // namespace Utils
