/*
 * Applies the start settings, picks the font for a language and answers the remote-configuration
 * getters. The fonts sit in a table held as a service of the running engine and created on first
 * use, so a replaced entry or a cached font ends with that engine. Each remote getter asks the
 * installed reader first and falls back to the built-in default of the same key.
 */
#include "core/GameConfig.h"

#include <array>
#include <cmath>

#include "core/GameLinks.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/RemoteConfigDefaults.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/text/FontTable.h"

namespace {

constexpr const char* kDefaultFontResource = "Fonts/Lalezar-Regular";

// The font table of one engine: an entry per language and the cache of the current one.
struct FontTable {
  // Indexed by the language id's number; FontFor and SetFontEntry check the range before they
  // index.
  std::array<GameFont, LanguageEnums::kLanguageCount> entries;
  // The language code cachedFont was built for; empty means that the cache must be rebuilt.
  std::string cachedCode;
  GameFont cachedFont;
  GameFont english{kDefaultFontResource, false};
  GameFont numberShare{"Fonts/ERASBD", false};

  // The resource paths are fixed here, but each legacy flag comes from the engine's font table, so
  // the two member initialisers above are overwritten with resolved fonts.
  FontTable() {
    using L = LanguageEnums::LanguageId;
    // Whether a font needs the legacy Hindi glyphs is a property of the installed font file.
    auto font = [](const char* resource) {
      return GameFont{resource, engine::FontTable::Default().Resolve(resource).legacyEncoded};
    };
    english = font(kDefaultFontResource);
    numberShare = font("Fonts/ERASBD");
    // Fills every slot first, so a language without a set call below keeps the default font rather
    // than an empty path.
    for (auto& entry : entries) entry = english;
    auto set = [this, &font](L id, const char* resource) {
      entries[static_cast<size_t>(id)] = font(resource);
    };
    set(L::Thai, "Fonts/paaymaay_regular");
    set(L::Japanese, "Fonts/SawarabiGothic-Regular");
    set(L::Korean, "Fonts/UnJamoDotum");
    set(L::Russian, "Fonts/Kramola");
    set(L::Chinese, "Fonts/BENMO");
    set(L::Hindi, "Fonts/KrutiBold");
    set(L::Arabic, "Fonts/Amiri-Regular");
    set(L::Persian, "Fonts/FreeFarsi-Bold");
  }
};

// Needs a running engine, since GameServices::Engine aborts without one. The table is read back
// from the engine after being stored, so first and later calls return the same object.
FontTable& Fonts() {
  engine::Engine& e = GameServices::Engine();
  if (FontTable* table = e.Service<FontTable>()) return *table;
  e.SetService<FontTable>(std::make_shared<FontTable>());
  return *e.Service<FontTable>();
}

// Compares keys exactly and returns null for a key that is not in the defaults.
const RemoteConfigDefault* FindDefault(std::string_view key) {
  for (const RemoteConfigDefault& entry : GameRemoteConfigDefaults()) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// The default is looked up only when no reader is installed or the reader has no value for the
// key. The key must then be in the defaults with a float value, because std::get throws on another
// type. The string and bool versions below follow the same pattern.
float RemoteNumber(std::string_view key) {
  if (const IRemoteConfigValues* values = GameServices::RemoteValues()) {
    if (std::optional<double> value = values->GetNumber(key)) return static_cast<float>(*value);
  }
  return std::get<float>(FindDefault(key)->value);
}

std::string RemoteString(std::string_view key) {
  if (const IRemoteConfigValues* values = GameServices::RemoteValues()) {
    if (std::optional<std::string> value = values->GetString(key)) return *value;
  }
  return std::get<std::string>(FindDefault(key)->value);
}

bool RemoteBool(std::string_view key) {
  if (const IRemoteConfigValues* values = GameServices::RemoteValues()) {
    if (std::optional<bool> value = values->GetBool(key)) return *value;
  }
  return std::get<bool>(FindDefault(key)->value);
}

}  // namespace

void GameConfig::ApplyStartSettings(engine::Engine& engine) {
  engine::Log::Debug("[GameCongfig] Loading config");
  engine::AppSettings& settings = engine.Settings();
  settings.multiTouchEnabled = false;
  settings.runInBackground = true;
  settings.targetFrameRate = 60;
  // The copies are read back from the engine's settings rather than repeated as constants, so the
  // log lines below show what the engine holds.
  multiTouchEnabled = settings.multiTouchEnabled;
  runInBackground = settings.runInBackground;
  targetFrameRate = settings.targetFrameRate;
  engine::Log::Debugf("[GameCongfig] Run in background: {}", runInBackground);
  engine::Log::Debugf("[GameCongfig] Target frame rate: {}", targetFrameRate);
  engine::Log::Debugf("[GameCongfig] Multi touch: {}", multiTouchEnabled);
  const auto& screen = GameServices::Device().screen;
  if (screen) {
    const auto area = screen->SafeArea();
    // Bottom is the top edge plus the height: y 40 and height 700 are logged as Top 40 and Bottom
    // 740.
    engine::Log::Debugf("[GameCongfig] Safe area ({}, {}, {}, {}) Top: {} Bottom: {}", area.x,
                        area.y, area.w, area.h, area.y, area.y + area.h);
    RecordScreenDpi(screen->Dpi());
  } else {
    // Zero is refused by RecordScreenDpi, so a device without a screen service ends up with 160
    // and a warning.
    RecordScreenDpi(0);
  }
}

void GameConfig::RecordScreenDpi(float reported) {
  // The finite test is needed besides the comparison: NaN <= 0 is false, so NaN would otherwise be
  // stored as the density.
  if (!std::isfinite(reported) || reported <= 0) {
    engine::Log::Warningf("[GameCongfig] The screen reports {} dpi, using 160", reported);
    SCREEN_DPI = 160.0f;
    return;
  }
  SCREEN_DPI = reported;
}

// An id outside the table gets the English font instead of an error.
GameFont GameConfig::FontFor(LanguageEnums::LanguageId id) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= LanguageEnums::kLanguageCount) return Fonts().english;
  return Fonts().entries[static_cast<size_t>(index)];
}

// The table is searched first so that a legacy flag set through SetFontEntry wins over the one
// resolved from the font file. If several languages share the path, the first entry counts.
GameFont GameConfig::FontOfResource(const std::string& resource) {
  for (const GameFont& entry : Fonts().entries) {
    if (entry.resource == resource) return entry;
  }
  return GameFont{resource, engine::FontTable::Default().Resolve(resource).legacyEncoded};
}

void GameConfig::SetFontEntry(LanguageEnums::LanguageId id, GameFont font) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= LanguageEnums::kLanguageCount) return;
  FontTable& table = Fonts();
  table.entries[static_cast<size_t>(index)] = std::move(font);
  // The language code has not changed, so without this DefaultFont would go on returning the font
  // cached before the replacement.
  table.cachedCode.clear();
}

GameFont GameConfig::GetFont() {
  return FontFor(LanguageEnums::GetLanguageId(GameText::CurrentLanguageCode()));
}

// Returns a reference to the cache itself, so a caller that keeps it sees the font change when a
// later call rebuilds it. Copy the font if it must stay the same across a language change.
const GameFont& GameConfig::DefaultFont() {
  FontTable& table = Fonts();
  const std::string& code = GameText::CurrentLanguageCode();
  if (table.cachedCode.empty() || table.cachedCode != code) {
    table.cachedCode = code;
    table.cachedFont = GetFont();
  }
  return table.cachedFont;
}

// The text layer draws rich text with the same font files, so a rich-text font is the font.
const GameFont& GameConfig::GetCurrentRichFont() {
  return DefaultFont();
}
// Held apart from the per-language entries: SetFontEntry changes what FontFor returns for a
// language but never this font.
const GameFont& GameConfig::EnglishFont() {
  return Fonts().english;
}
const GameFont& GameConfig::RichEnglishFont() {
  return Fonts().english;
}
GameFont GameConfig::NumberShareFont() {
  return Fonts().numberShare;
}
const GameFont& GameConfig::NumberShareRichFont() {
  return Fonts().numberShare;
}

// A fixed link, unlike the two store addresses below, which are read from the remote
// configuration.
std::string GameConfig::StoreURL() {
  return std::string(GameLinks::kStoreShortLink);
}

float GameConfig::REMOTE_INTERSTITIAL_AD_FREQUENCY() {
  return RemoteNumber("INTERSTITIAL_AD_FREQUENCY");
}
float GameConfig::REMOTE_ONLINE_MEET_BOT_TIME() {
  return RemoteNumber("ONLINE_MEET_BOT_TIME");
}
float GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME() {
  return RemoteNumber("ONLINE_GOTOINGAME_TIME");
}
// The lookup uses the string below, not the method's name, so that string is what has to match the
// key in the defaults.
float GameConfig::REMOTE_ONLINE_WAITING_FOR_OPPONENT_DISCONNECTED_TIME() {
  return RemoteNumber("ONLINE_WAITING_FOR_OPPONENT_DISCONNTECTED_TIME");
}
std::string GameConfig::REMOTE_ANDROID_URL() {
  return RemoteString("ANDROID_URL");
}
std::string GameConfig::REMOTE_IOS_URL() {
  return RemoteString("IOS_URL");
}
std::string GameConfig::REMOTE_COMPANY_URL() {
  return RemoteString("COMPANY_URL");
}
std::string GameConfig::REMOTE_FIXED_REGION() {
  return RemoteString("FIXED_REGION");
}
bool GameConfig::REMOTE_ONLINE_IS_BOT_FIRST() {
  return RemoteBool("ONLINE_IS_BOT_FIRST");
}
std::string GameConfig::REMOTE_PP_URL() {
  return RemoteString("PRIVACY_POLICY_URL");
}
std::string GameConfig::REMOTE_TOU_URL() {
  return RemoteString("TERM_OF_USE_URL");
}
