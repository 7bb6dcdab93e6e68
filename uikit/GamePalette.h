#pragma once

#include "engine/render/Color.h"

// The colours of the match screens and their popups, in one place so every screen reads as
// one game: a deep violet field, white cards, green for true and right, coral for false and
// wrong, amber for time and the bonus.
namespace GamePalette {

inline constexpr engine::Color kBackgroundTop{54, 46, 140, 255};
inline constexpr engine::Color kBackgroundBottom{28, 24, 84, 255};
inline constexpr engine::Color kCard{255, 255, 255, 255};
inline constexpr engine::Color kCardShade{226, 228, 246, 255};
inline constexpr engine::Color kInk{34, 32, 82, 255};
inline constexpr engine::Color kInkSoft{108, 106, 150, 255};
inline constexpr engine::Color kOnDark{255, 255, 255, 255};
inline constexpr engine::Color kOnDarkSoft{196, 192, 240, 255};

inline constexpr engine::Color kIdle{92, 108, 255, 255};
inline constexpr engine::Color kIdleDeep{64, 76, 214, 255};
inline constexpr engine::Color kTrue{46, 196, 120, 255};
inline constexpr engine::Color kTrueDeep{28, 150, 90, 255};
inline constexpr engine::Color kFalse{255, 92, 98, 255};
inline constexpr engine::Color kFalseDeep{204, 60, 72, 255};
inline constexpr engine::Color kLocked{176, 178, 204, 255};
inline constexpr engine::Color kLockedDeep{140, 142, 170, 255};
inline constexpr engine::Color kTime{255, 193, 69, 255};
inline constexpr engine::Color kTimeDeep{235, 150, 30, 255};
inline constexpr engine::Color kBonus{255, 168, 40, 255};
inline constexpr engine::Color kBonusDeep{222, 110, 20, 255};
inline constexpr engine::Color kBackdrop{10, 8, 30, 170};

}  // namespace GamePalette
