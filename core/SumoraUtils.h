#pragma once

#include <string>

// Small helpers shared across the game: random numbers and ids, the default player name, the
// notch test, pixel-to-point conversion and the clipboard.
class SumoraUtils {
 public:
  // A whole number from 0 to max, both included (the engine's seeded random source).
  static int RandomNumber(int max);
  // A whole number from low to high, both included (the engine's seeded random source).
  static int RandomRange(int low, int high);
  // The first `length` characters (at most 36) of a new random GUID in its hyphenated,
  // lower-case form. GUIDs come from the system's random device, not from the seeded source,
  // so two games started with the same seed still make different room names.
  static std::string RandomID(int length);
  static std::string GenerateGuid();
  // A random first name from the device's name list.
  static std::string GenerateDefaultPlayerName();
  // Whether the lower edge of the screen's safe area is not 0.
  static bool IsNotch();
  // pixels x 160 / dpi in single precision; a dpi that is not a positive finite number counts
  // as 160 (logged), so nothing divides by zero.
  static float ConvertPixelToDP(float pixels, float dpi);
  static void CopyToClipboard(const std::string& text);
  // The current local date and time as text ("2026-12-27 11:34:54").
  static std::string CurrentLocalDateTimeText();
};
