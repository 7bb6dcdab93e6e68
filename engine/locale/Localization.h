#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/locale/Format.h"

namespace engine {

// Options of a translation as the game passes them. Our text layer shapes and lays out
// right-to-left text itself, so the right-to-left "fix" is the identity and these options
// change nothing; they exist so callers can state what they ask for.
struct TranslateOptions {
  bool fixRightToLeft = true;
  int maxLineLength = 0;
  bool ignoreNumbers = false;
};

// The localisation package: term tables per language, the enabled languages, the current
// language and the device's language. One instance per engine (no global state).
//
// Term files are "<code>.json" with the form {"code": "en", "terms": {"Term": "Text", ...}};
// "languages.json" in the same folder lists the enabled codes in display order:
// {"languages": ["en", "vi", ...]}.
class Localization {
 public:
  static constexpr std::string_view kFallbackLanguage = "en";

  Localization();

  // Loads languages.json and every term file of `folder`. Files that cannot be read or parsed
  // are skipped with a log line; returns false when nothing could be loaded.
  bool LoadFolder(const std::filesystem::path& folder);
  // Loads one term file; its terms replace those of the same language and key.
  bool LoadTermFile(const std::filesystem::path& file);
  // Adds or replaces terms of a language.
  void AddTerms(const std::string& code, const std::map<std::string, std::string>& terms);

  const std::vector<std::string>& EnabledLanguages() const { return enabled_; }
  void SetEnabledLanguages(std::vector<std::string> codes) { enabled_ = std::move(codes); }

  const std::string& CurrentLanguage() const { return current_; }
  // Any code is accepted; terms it lacks come from English.
  void SetCurrentLanguage(std::string code);

  // Right-to-left languages: Arabic and Persian (with or without a region).
  static bool IsRightToLeft(std::string_view code);
  bool IsCurrentRightToLeft() const { return IsRightToLeft(current_); }

  // The translation of `term` in the current language, else in English; a term found in
  // neither yields the term key itself and a log line.
  std::string Translate(std::string_view term, const TranslateOptions& options = {}) const;
  std::optional<std::string> TryTranslate(std::string_view term) const;
  std::optional<std::string> TryTranslate(std::string_view term, std::string_view code) const;
  bool HasTerm(std::string_view term) const { return TryTranslate(term).has_value(); }

  // Translation of `term` used as a composite format ("{0}") with the given arguments.
  template <typename... Args>
  std::string TranslateFormat(std::string_view term, const Args&... args) const {
    return Format(Translate(term), args...);
  }

  // The package's right-to-left correction: the identity, because the text layer already
  // shapes and orders right-to-left text. Never apply a second fix on top.
  static std::string FixRightToLeft(std::string_view text) { return std::string(text); }

  // The device's language code from the environment (LC_ALL, then LC_MESSAGES, then LANG)
  // mapped onto `known` codes: "pt_BR.UTF-8" -> "pt-BR", "fr_CA" -> "fr-FR" when only "fr-FR"
  // is known, "en_GB" -> "en". A language none of `known` covers yields its bare code ("sv");
  // an unset, "C" or "POSIX" locale yields "en".
  using EnvironmentReader = std::function<const char*(const char*)>;
  static std::string DeviceLanguage(const EnvironmentReader& getenv,
                                    const std::vector<std::string>& known);
  std::string DeviceLanguage() const;

 private:
  std::vector<std::string> enabled_;
  std::string current_;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> tables_;
};

}  // namespace engine
