#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace LanguageEnums {

enum class LanguageId : int32_t {
  English = 0,
  Vietnamese = 1,
  Indonesian = 2,
  Thai = 3,
  Malay = 4,
  Japanese = 5,
  Korean = 6,
  Spanish = 7,
  German = 8,
  French = 9,
  Italian = 10,
  Russian = 11,
  Dutch = 12,
  Portuguese = 13,
  Chinese = 14,
  Turkish = 15,
  American = 16,
  Hindi = 17,
  Arabic = 18,
  Persian = 19,
};

inline constexpr int kLanguageCount = 20;

// The language code of an id ("en", "ms-MY", ...); empty with a log line when out of range.
const std::string& GetLanguageKey(LanguageId id);
// The term naming the language ("english_uk", ...); empty with a log line when out of range.
const std::string& GetLanguageNameTerm(LanguageId id);
// The first id whose code equals `code` exactly; English when none does.
LanguageId GetLanguageId(std::string_view code);
// Whether some id has exactly this code.
bool IsKnownCode(std::string_view code);
// The device's language code (also when it is none of the twenty).
std::string GetLanguageSupportDefault();
// The translated name of the language with that code; "error" when no code matches.
std::string GetScriptLocalizationLanguage(std::string_view code);

}  // namespace LanguageEnums
