#pragma once

#include <optional>
#include <string_view>

#include "engine/render/Geometry.h"

namespace engine {

// What the game asks of the screen: its density, its safe area and the platform's name.
class ScreenInfo {
 public:
  static constexpr std::string_view kPlatformName = "Linux";
  static constexpr float kDefaultDpi = 160.0f;

  // 160 for a density that is unknown, zero, negative or not finite; else the value.
  static float SanitizeDpi(float raw);
  // The display's density as SDL reports it (NaN when there is no display).
  static float QueryDisplayDpi();

  float Dpi() const { return dpi_; }
  void SetDpi(float raw) { dpi_ = SanitizeDpi(raw); }

  // The window's size in window pixels; the safe area is the whole window unless overridden.
  void SetWindowSize(float width, float height) { window_ = {0, 0, width, height}; }
  RectF SafeArea() const { return safeAreaOverride_ ? *safeAreaOverride_ : window_; }
  void SetSafeAreaOverride(std::optional<RectF> area) { safeAreaOverride_ = area; }

 private:
  float dpi_ = kDefaultDpi;
  RectF window_{0, 0, 405, 720};
  std::optional<RectF> safeAreaOverride_;
};

}  // namespace engine
