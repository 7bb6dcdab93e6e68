/*
 * Loads term tables from JSON, looks terms up with a fallback to English, and maps the
 * environment's locale onto a language code. LoadFolder reads the language list first and then
 * hands the remaining .json files to LoadTermFile, which merges into the same per-language tables
 * that AddTerms writes. Lookups go from Translate through the two TryTranslate overloads and leave
 * the tables unchanged. The enabled list and the current language are independent of the tables:
 * setting either neither loads nor checks terms.
 */
#include "engine/locale/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace engine {
namespace {

// The game's languages in the order of their ids; the enabled list until a folder says
// otherwise.
const std::vector<std::string>& DefaultLanguages() {
  static const std::vector<std::string> codes = {
      "en", "vi", "id",    "th",    "ms-MY", "ja", "ko",    "es", "de", "fr-FR",
      "it", "ru", "nl-NL", "pt-BR", "zh",    "tr", "en-US", "hi", "ar", "fa"};
  return codes;
}

// Gives nullopt both for an unreadable file and for JSON that is not an object, so callers can use
// find on the result without checking its type.
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file) {
  const auto text = AtomicFile::ReadText(file);
  if (!text) {
    Log::Warningf("[Localization] Cannot read {}", file.string());
    return std::nullopt;
  }
  // With exceptions off, a syntax error yields a discarded value, which the next check catches.
  auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) {
    Log::Warningf("[Localization] {} is not a JSON object", file.string());
    return std::nullopt;
  }
  return json;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, so bytes above 127 must pass through
  // unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Localization::Localization() : enabled_(DefaultLanguages()), current_(kFallbackLanguage) {}

bool Localization::LoadFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    Log::Warningf("[Localization] No term folder at {}", folder.string());
    return false;
  }
  // Turns true once the language list or one term file has loaded. A missing languages.json is no
  // failure and leaves the enabled list as it was.
  bool any = false;
  if (auto list = std::filesystem::path(folder / "languages.json");
      std::filesystem::exists(list, ec)) {
    if (auto json = ReadJson(list)) {
      const auto it = json->find("languages");
      if (it != json->end() && it->is_array()) {
        std::vector<std::string> codes;
        for (const auto& code : *it) {
          if (code.is_string() && !code.get<std::string>().empty()) {
            codes.push_back(code.get<std::string>());
          } else {
            Log::Warningf("[Localization] Skipping a bad language code in {}", list.string());
          }
        }
        // The list is replaced, not merged; an empty array gives an empty list and still counts as
        // loaded.
        enabled_ = std::move(codes);
        any = true;
      } else {
        Log::Warningf("[Localization] {} has no \"languages\" list", list.string());
      }
    }
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json" &&
        entry.path().filename() != "languages.json") {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified. Sorting makes the result repeatable when two files hold the
  // same code and key: the later path wins.
  std::sort(files.begin(), files.end());
  // The call must stay to the left of ||; the other way round, the first success would stop the
  // remaining files from loading.
  for (const auto& file : files) any = LoadTermFile(file) || any;
  return any;
}

// The language comes from "code" inside the file, not from the file name. Terms that are not texts
// are skipped one by one, and the file still counts as loaded.
bool Localization::LoadTermFile(const std::filesystem::path& file) {
  const auto json = ReadJson(file);
  if (!json) return false;
  const auto code = json->find("code");
  const auto terms = json->find("terms");
  if (code == json->end() || !code->is_string() || code->get<std::string>().empty() ||
      terms == json->end() || !terms->is_object()) {
    Log::Warningf("[Localization] {} needs a \"code\" text and a \"terms\" object", file.string());
    return false;
  }
  // Creates the table on first use and otherwise keeps what it holds, so several files can
  // contribute to one language.
  auto& table = tables_[code->get<std::string>()];
  for (const auto& [key, value] : terms->items()) {
    if (!value.is_string()) {
      Log::Warningf("[Localization] Term \"{}\" of {} is not a text; skipped", key, file.string());
      continue;
    }
    table[key] = value.get<std::string>();
  }
  return true;
}

void Localization::AddTerms(const std::string& code,
                            const std::map<std::string, std::string>& terms) {
  auto& table = tables_[code];
  for (const auto& [key, value] : terms) table[key] = value;
}

void Localization::SetCurrentLanguage(std::string code) {
  if (code.empty()) {
    Log::Warning("[Localization] Empty language code; keeping " + current_);
    return;
  }
  current_ = std::move(code);
}

// Compares only the part before the first separator, in lower case: "AR_eg" gives "ar". Without a
// separator, substr takes the whole code.
bool Localization::IsRightToLeft(std::string_view code) {
  const std::string primary = Lower(code.substr(0, code.find_first_of("-_")));
  return primary == "ar" || primary == "fa";
}

std::optional<std::string> Localization::TryTranslate(std::string_view term,
                                                      std::string_view code) const {
  // The match is exact, with no case folding or dropping of regions: "pt" does not find a table
  // stored as "pt-BR".
  const auto table = tables_.find(std::string(code));
  if (table == tables_.end()) return std::nullopt;
  const auto it = table->second.find(std::string(term));
  if (it == table->second.end()) return std::nullopt;
  return it->second;
}

// The fallback works term by term, so a partly translated language mixes with English. An empty
// translation counts as found and stops the fallback.
std::optional<std::string> Localization::TryTranslate(std::string_view term) const {
  if (auto text = TryTranslate(term, current_)) return text;
  return TryTranslate(term, kFallbackLanguage);
}

std::string Localization::Translate(std::string_view term, const TranslateOptions&) const {
  if (auto text = TryTranslate(term)) return *std::move(text);
  Log::Warningf("[Localization] Missing term \"{}\" ({})", term, current_);
  return std::string(term);
}

std::string Localization::DeviceLanguage(const EnvironmentReader& getenv,
                                         const std::vector<std::string>& known) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv ? getenv(name) : nullptr;
    // An empty variable counts as unset, so LC_ALL="" falls through to LC_MESSAGES.
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // "pt_BR.UTF-8@euro" -> language "pt", region "BR".
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::string language = Lower(locale.substr(0, locale.find_first_of("_-")));
  std::string region;
  if (const size_t sep = locale.find_first_of("_-"); sep != std::string::npos) {
    region = locale.substr(sep + 1);
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const bool letters =
      !language.empty() &&
      std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  // "C.UTF-8" has been cut and lowered to "c" by now. An empty locale fails the letters test and
  // ends here too.
  if (!letters || language == "c" || language == "posix") return std::string(kFallbackLanguage);

  // Tries language and region, then the bare language, then the first known code of that language.
  // With the default list, "ms_SG" misses "ms-SG" and "ms" and ends at "ms-MY". Comparison is
  // case-sensitive, so known codes need the "pt-BR" form.
  if (!region.empty()) {
    const std::string full = language + "-" + region;
    if (std::find(known.begin(), known.end(), full) != known.end()) return full;
  }
  if (std::find(known.begin(), known.end(), language) != known.end()) return language;
  for (const auto& code : known) {
    // The '-' test keeps a longer language code with the same first letters from matching, as
    // "fil" would for "fi"; the size test keeps that index in range.
    if (code.size() > language.size() && code.compare(0, language.size(), language) == 0 &&
        code[language.size()] == '-') {
      return code;
    }
  }
  return language;
}

std::string Localization::DeviceLanguage() const {
  return DeviceLanguage([](const char* name) { return std::getenv(name); }, enabled_);
}

}  // namespace engine
