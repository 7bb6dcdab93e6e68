/*
 * Gathers static helpers for random values, ids, device queries and time text. Random numbers and
 * default names draw on the engine's seeded source, while GUIDs use the system's random device.
 * Device services may be absent, so each helper that needs one checks it and falls back.
 */
#include "core/SumoraUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"

int SumoraUtils::RandomNumber(int max) {
  return RandomRange(0, max);
}

int SumoraUtils::RandomRange(int low, int high) {
  // Reversed bounds are accepted: RandomRange(5, 2) draws from 2 to 5, and RandomNumber(-3) from
  // -3 to 0.
  if (high < low) std::swap(low, high);
  return GameServices::Engine().Random().Range(low, high);
}

std::string SumoraUtils::GenerateGuid() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::uniform_int_distribution<int> nibble(0, 15);
  std::string guid;
  guid.reserve(36);
  for (int i = 0; i < 32; ++i) {
    // i counts hex digits, not characters. Hyphens before digits 8, 12, 16 and 20 give groups of
    // 8, 4, 4, 4 and 12, so 32 digits and 4 hyphens make the 36 characters reserved.
    if (i == 8 || i == 12 || i == 16 || i == 20) guid.push_back('-');
    int value = nibble(device);
    if (i == 12) value = 4;                  // version 4: random
    // Keeps the low two bits and sets the top one, so the digit is 8, 9, a or b: 13 becomes 8 | 1,
    // which is 9.
    if (i == 16) value = 8 | (value & 0x3);  // the RFC 4122 variant
    guid.push_back(kHex[value]);
  }
  return guid;
}

std::string SumoraUtils::RandomID(int length) {
  const std::string guid = GenerateGuid();
  // A bad length is logged and clamped: 40 gives all 36 characters, -1 an empty string.
  if (length < 0 || length > static_cast<int>(guid.size())) {
    engine::Log::Warningf("[SumoraUtils] RandomID length {} is outside 0 to 36", length);
    length = std::clamp(length, 0, static_cast<int>(guid.size()));
  }
  return guid.substr(0, static_cast<size_t>(length));
}

std::string SumoraUtils::GenerateDefaultPlayerName() {
  const auto& names = GameServices::Device().firstNames;
  if (!names) return "Player";
  return names->Pick([](int low, int high) { return RandomRange(low, high); });
}

bool SumoraUtils::IsNotch() {
  const auto& screen = GameServices::Device().screen;
  return screen && screen->SafeArea().y != 0;
}

float SumoraUtils::ConvertPixelToDP(float pixels, float dpi) {
  // Written as a negated test so that NaN fails it as well as zero, negative and infinite values.
  // At 320 dpi, 100 pixels give 50.
  if (!(std::isfinite(dpi) && dpi > 0)) {
    engine::Log::Warningf("[SumoraUtils] Screen density {} is unusable, using 160", dpi);
    dpi = 160.0f;
  }
  return pixels * 160.0f / dpi;
}

void SumoraUtils::CopyToClipboard(const std::string& text) {
  const auto& clipboard = GameServices::Device().clipboard;
  if (!clipboard || !clipboard->SetText(text)) {
    engine::Log::Warning("[SumoraUtils] The clipboard is not available");
  }
}

std::string SumoraUtils::CurrentLocalDateTimeText() {
  const std::time_t now =
      std::chrono::system_clock::to_time_t(GameServices::Engine().Time().LocalNow());
  std::tm local{};
  // localtime_r would add the offset a second time.
  gmtime_r(&now, &local);  // LocalNow() already carries the local offset
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}
