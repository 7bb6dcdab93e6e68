#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/Image.h"

// The game's default avatar drawings, drawn in code (a face on a coloured disc), and the
// `AvatarData` list that indexes them. "Avatars/<name>" names one drawing.
namespace AvatarDrawings {

inline constexpr int kSize = 256;

// Every drawing's name, in the order of the avatar list; the first is the default.
const std::vector<std::string>& Names();
// The drawing of that name, or nothing when no drawing has it.
std::optional<engine::Image> Draw(const std::string& name);

}  // namespace AvatarDrawings

// The avatar list: the drawings indexed by `PlayerData.AvatarIndex`.
struct AvatarData {
  static const std::vector<engine::Image>& avatars();
};
