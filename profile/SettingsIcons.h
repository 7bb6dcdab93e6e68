#pragma once

#include <memory>

#include "engine/render/Image.h"

// The drawn icons of the sound, music and vibration buttons: a white glyph, struck through
// while the switch is off.
namespace SettingsIcons {
inline constexpr int kSize = 96;
std::shared_ptr<const engine::Image> Sound(bool on);
std::shared_ptr<const engine::Image> Music(bool on);
std::shared_ptr<const engine::Image> Vibration(bool on);
}  // namespace SettingsIcons
