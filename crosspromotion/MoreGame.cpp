/*
 * Turns the text of the games list into a MoreGame record and back. Parse passes the text to
 * ParseChecked, which reads the version, the English items and the optional config in that order,
 * fetching single values through Int and Text. One fault optional is handed down by reference
 * through the whole parse: a helper that fails sets it and returns a plain default, so a record
 * counts only once the fault has been tested. A refused text ends as an empty result and one log
 * line. ToJson writes the same keys that the parser reads.
 */
#include "crosspromotion/MoreGame.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace MoreGameJson {
namespace {

using Json = nlohmann::json;

// Why a text was refused; the first fault found.
struct Fault {
  std::string what;
};

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 0x7f can be. The blank is the one character allowed here that IsPlainName refuses.
bool GameNameChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '-' || c == ' ';
}

// An absent key is no fault and yields the missing value; a key that is present must be an integer
// within low and high, both included. A JSON null counts as present and is refused, unlike in
// Text.
std::int32_t Int(const Json& object, const char* key, std::int32_t low, std::int32_t high,
                 std::optional<Fault>& fault, std::int32_t missing = 0) {
  const auto it = object.find(key);
  if (it == object.end()) return missing;
  // The parser stores 3 as an integer but 3.0 as a floating-point number, so 3.0 is refused.
  if (!it->is_number_integer()) {
    fault = Fault{std::string(key) + " is not a whole number"};
    return missing;
  }
  // Read as 64 bits so the range test comes before narrowing: 4294967297 is refused here, while a
  // direct read into 32 bits would turn it into 1.
  const auto value = it->get<std::int64_t>();
  if (value < low || value > high) {
    fault = Fault{std::string(key) + " out of range"};
    return missing;
  }
  return static_cast<std::int32_t>(value);
}

// Absent and null are treated alike: a fault when required, otherwise an empty text. An empty
// string in the JSON passes even when required, so callers that need content must test for it.
std::string Text(const Json& object, const char* key, bool required, std::size_t maxLength,
                 std::optional<Fault>& fault) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    if (required) fault = Fault{std::string(key) + " missing"};
    return {};
  }
  if (!it->is_string()) {
    fault = Fault{std::string(key) + " is not a text"};
    return {};
  }
  std::string value = it->get<std::string>();
  // The length is in bytes, so a letter outside ASCII counts two or more in UTF-8.
  if (value.size() > maxLength) {
    fault = Fault{std::string(key) + " too long"};
    return {};
  }
  // The unsigned parameter matters: as a signed char, UTF-8 bytes from 0x80 up would be negative
  // and pass for control characters.
  if (std::any_of(value.begin(), value.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    fault = Fault{std::string(key) + " holds a control character"};
    return {};
  }
  return value;
}

std::optional<ItemPromotionalWall> ParseItem(const Json& json, std::optional<Fault>& fault) {
  if (!json.is_object()) {
    fault = Fault{"an item is not an object"};
    return std::nullopt;
  }
  ItemPromotionalWall item;
  item.name = Text(json, "name", true, kMaxNameLength, fault);
  item.anim = Text(json, "anim", true, kMaxNameLength, fault);
  item.downloadLink = Text(json, "downloadLink", false, 2048, fault);
  item.downloadAndroid = Text(json, "downloadAndroid", true, kMaxPackageLength, fault);
  item.downloadiOS = Text(json, "downloadiOS", false, kMaxPackageLength, fault);
  item.startWeight = Int(json, "startWeight", -kMaxWeight, kMaxWeight, fault);
  // An absent key keeps the default false; a null is refused, since it is not a boolean.
  if (const auto it = json.find("showOnIOS"); it != json.end()) {
    if (it->is_boolean())
      item.showOnIOS = it->get<bool>();
    else
      fault = Fault{"showOnIOS is not true or false"};
  }
  // Tested before the name rules because a refused Text returns an empty string, and the rules
  // below would then replace the real reason with a complaint about the name.
  if (fault) return std::nullopt;
  // The empty test must come first, as front() needs at least one character. Only a leading blank
  // is refused; later ones are allowed.
  const bool nameOk = !item.name.empty() && item.name.front() != ' ' &&
                      std::all_of(item.name.begin(), item.name.end(), [](char c) {
                        return GameNameChar(static_cast<unsigned char>(c));
                      });
  if (!nameOk)
    fault = Fault{"game name is not a plain name"};
  else if (!IsPlainName(item.anim))
    fault = Fault{"animation name is not a plain name"};
  else if (!IsPackageId(item.downloadAndroid))
    fault = Fault{"package id is not a package id"};
  if (fault) return std::nullopt;
  return item;
}

// Absent fields read as 0, so an empty object gives a config full of zeros, which differs from
// having no config.
std::optional<CrossPromotionConfig> ParseConfig(const Json& json, std::optional<Fault>& fault) {
  if (!json.is_object()) {
    fault = Fault{"config is not an object"};
    return std::nullopt;
  }
  CrossPromotionConfig config;
  config.numberOfShownItems =
      Int(json, "numberOfShownItems", 0, static_cast<std::int32_t>(kMaxItems), fault);
  config.showWeightToReduce = Int(json, "showWeightToReduce", 0, kMaxWeight, fault);
  config.clickWeightToReduce = Int(json, "clickWeightToReduce", 0, kMaxWeight, fault);
  config.consecutiveShowTimeToMassReduce =
      Int(json, "consecutiveShowTimeToMassReduce", 0, kMaxShowCount, fault);
  config.consecutiveShowWeightToReduce =
      Int(json, "consecutiveShowWeightToReduce", 0, kMaxWeight, fault);
  if (fault) return std::nullopt;
  return config;
}

std::optional<MoreGame> ParseChecked(std::string_view text, std::optional<Fault>& fault) {
  // Checked before parsing, so an oversized text costs no parsing work.
  if (text.size() > kMaxTextBytes) {
    fault = Fault{"text of " + std::to_string(text.size()) + " bytes is too long"};
    return std::nullopt;
  }
  // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    fault = Fault{"not a JSON object"};
    return std::nullopt;
  }
  MoreGame moreGame;
  // Int would quietly return 0 for an absent version, so its presence is checked separately.
  if (!json.contains("version")) {
    fault = Fault{"version missing"};
    return std::nullopt;
  }
  // A fault set here is not tested at once: ParseItem gives up on it at the first item, and with
  // an empty list the final test catches it.
  moreGame.version = Int(json, "version", INT32_MIN, INT32_MAX, fault);
  const auto english = json.find("English");
  if (english == json.end() || !english->is_object()) {
    fault = Fault{"English missing"};
    return std::nullopt;
  }
  const auto items = english->find("items");
  if (items == english->end() || !items->is_array()) {
    fault = Fault{"English.items is not a list"};
    return std::nullopt;
  }
  if (items->size() > kMaxItems) {
    fault = Fault{std::to_string(items->size()) + " items are too many"};
    return std::nullopt;
  }
  // One bad item refuses the whole list; no shortened list is returned.
  for (const Json& entry : *items) {
    auto item = ParseItem(entry, fault);
    if (!item) return std::nullopt;
    moreGame.English.items.push_back(std::move(*item));
  }
  // A null config counts as none. A refused config also comes back empty, and only the fault
  // tested below tells the two apart.
  if (const auto config = json.find("config"); config != json.end() && !config->is_null()) {
    moreGame.config = ParseConfig(*config, fault);
  }
  if (fault) return std::nullopt;
  return moreGame;
}

}  // namespace

bool IsPlainName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength &&
         std::all_of(name.begin(), name.end(), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           return std::isalnum(u) || c == '_' || c == '-';
         });
}

// "com.example.game" passes and ".game" does not. The empty test guards the call to front().
bool IsPackageId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxPackageLength && id.front() != '.' &&
         std::all_of(id.begin(), id.end(), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           return std::isalnum(u) || c == '_' || c == '.';
         });
}

std::optional<MoreGame> Parse(std::string_view text) {
  std::optional<Fault> fault;
  auto moreGame = ParseChecked(text, fault);
  if (!moreGame) {
    engine::Log::Warning("[CrossPromotion] refusing the games list: " +
                         (fault ? fault->what : std::string("unreadable")));
  }
  return moreGame;
}

// Uses ordered_json so keys keep the order written here; the plain json type would sort them.
// Without rules the config key is left out, which Parse reads back as none.
std::string ToJson(const MoreGame& moreGame) {
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const auto& item : moreGame.English.items) {
    // A braced list in which each entry is a pair starting with a string becomes a JSON object,
    // not an array.
    items.push_back({{"name", item.name},
                     {"anim", item.anim},
                     {"downloadLink", item.downloadLink},
                     {"downloadAndroid", item.downloadAndroid},
                     {"downloadiOS", item.downloadiOS},
                     {"startWeight", item.startWeight},
                     {"showOnIOS", item.showOnIOS}});
  }
  nlohmann::ordered_json json;
  json["version"] = moreGame.version;
  json["English"] = {{"items", std::move(items)}};
  if (moreGame.config) {
    const auto& c = *moreGame.config;
    json["config"] = {{"numberOfShownItems", c.numberOfShownItems},
                      {"showWeightToReduce", c.showWeightToReduce},
                      {"clickWeightToReduce", c.clickWeightToReduce},
                      {"consecutiveShowTimeToMassReduce", c.consecutiveShowTimeToMassReduce},
                      {"consecutiveShowWeightToReduce", c.consecutiveShowWeightToReduce}};
  }
  return json.dump();
}

}  // namespace MoreGameJson
