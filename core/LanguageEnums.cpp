/*
 * Maps between language ids, codes and name terms through two parallel arrays indexed by the
 * numeric id. Searches by code share one exact, linear lookup, and each caller decides what a miss
 * means.
 */
#include "core/LanguageEnums.h"

#include <array>

#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/TableLookup.h"
#include "engine/locale/Localization.h"

namespace LanguageEnums {
namespace {
// The order must match LanguageId, and kNameTerms must keep the same order: index 16 is "en-US"
// here, "english_us" there and American in the enumeration.
const std::array<std::string, kLanguageCount> kCodes = {
    "en", "vi", "id",    "th",    "ms-MY", "ja", "ko",    "es", "de", "fr-FR",
    "it", "ru", "nl-NL", "pt-BR", "zh",    "tr", "en-US", "hi", "ar", "fa"};
const std::array<std::string, kLanguageCount> kNameTerms = {
    "english_uk", "vietnamese", "indonesian", "thai",    "malay",   "japanese", "korean",
    "spanish",    "german",     "french",     "italian", "russian", "dutch",    "portugues",
    "chinese",    "turkish",    "english_us", "hindi",   "arabic",  "farsi"};

// Case and region count, so "en" gives 0, "en-US" gives 16 and "EN" gives -1.
int IndexOf(std::string_view code) {
  for (size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i] == code) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

const std::string& GetLanguageKey(LanguageId id) {
  return TableLookup::TextAt(kCodes, static_cast<int>(id), "Language");
}

const std::string& GetLanguageNameTerm(LanguageId id) {
  return TableLookup::TextAt(kNameTerms, static_cast<int>(id), "Language");
}

// A result of English may mean either "en" or an unknown code; IsKnownCode tells the two apart.
LanguageId GetLanguageId(std::string_view code) {
  const int index = IndexOf(code);
  return index < 0 ? LanguageId::English : static_cast<LanguageId>(index);
}

bool IsKnownCode(std::string_view code) {
  return IndexOf(code) >= 0;
}

std::string GetLanguageSupportDefault() {
  return GameServices::Localization().DeviceLanguage();
}

std::string GetScriptLocalizationLanguage(std::string_view code) {
  const int index = IndexOf(code);
  // Returned as plain text, without going through translation.
  if (index < 0) return "error";
  return GameText::Translate(kNameTerms[static_cast<size_t>(index)], true);
}

}  // namespace LanguageEnums
