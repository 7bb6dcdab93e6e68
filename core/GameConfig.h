#pragma once

#include <string>

#include "core/LanguageEnums.h"

namespace engine {
class Engine;
}

// A font of the game's font table: its resource path (the text layer maps it to an installed
// file) and whether it is legacy-encoded (draws Hindi only after the glyph conversion).
struct GameFont {
  std::string resource;
  bool legacyEncoded = false;

  bool operator==(const GameFont&) const = default;
};

// The game's run-time configuration: the settings applied at start, the screen density, the
// font of each language, the store link and the typed getters of the remote configuration.
class GameConfig {
 public:
  // The screen's dots per inch, set by the start hook (0 until then).
  static inline float SCREEN_DPI = 0.0f;
  // Shows the mascot animations of the match screens.
  static inline bool IsBrain = true;
  // During an online match, this many seconds without a word from the services (a few of the
  // connection's one-second pings) count as a lost connection.
  static inline float onlineSilenceTimeout = 5.0f;

  // What the start hook asked of the engine, as it resulted (the engine's settings are what
  // the main loop and the input layer read).
  static inline bool multiTouchEnabled = true;
  static inline bool runInBackground = false;
  static inline int targetFrameRate = -1;

  // The start hook run after the first screen has loaded.
  static void ApplyStartSettings(engine::Engine& engine);
  // Records the density the platform reports; 0, negative or non-finite values become 160.
  static void RecordScreenDpi(float reported);

  // The font of the current language, rebuilt only after a language change.
  static const GameFont& DefaultFont();
  static const GameFont& GetCurrentRichFont();
  // The font of the current language, looked up afresh.
  static GameFont GetFont();
  static const GameFont& EnglishFont();
  static const GameFont& RichEnglishFont();
  static GameFont NumberShareFont();
  static const GameFont& NumberShareRichFont();
  // The font table's entry of a language (every language not listed uses the default font).
  static GameFont FontFor(LanguageEnums::LanguageId id);
  // The font of a resource path: the font table's entry that names it, else the resource as
  // the text layer has it.
  static GameFont FontOfResource(const std::string& resource);
  // Replaces a language's entry of the current engine's font table.
  static void SetFontEntry(LanguageEnums::LanguageId id, GameFont font);

  static std::string StoreURL();

  // Remote configuration (the fetched and activated value, else the default).
  static float REMOTE_INTERSTITIAL_AD_FREQUENCY();
  static float REMOTE_ONLINE_MEET_BOT_TIME();
  static float REMOTE_ONLINE_GOTOINGAME_TIME();
  static float REMOTE_ONLINE_WAITING_FOR_OPPONENT_DISCONNECTED_TIME();
  static std::string REMOTE_ANDROID_URL();
  static std::string REMOTE_IOS_URL();
  static std::string REMOTE_COMPANY_URL();
  static std::string REMOTE_FIXED_REGION();
  static bool REMOTE_ONLINE_IS_BOT_FIRST();
  static std::string REMOTE_PP_URL();
  static std::string REMOTE_TOU_URL();
};
