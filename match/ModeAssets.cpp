#include "match/ModeAssets.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace {

using nlohmann::json;

struct Cache {
  std::filesystem::path directory = std::filesystem::path(ARENA_SOURCE_DATA_DIR);
  std::optional<std::vector<AgeCategory>> ageCategories;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// A whole-number field that fits an int; `fallback` when the key is absent.
std::optional<int> IntField(const json& object, const char* key, std::optional<int> fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number_integer()) return std::nullopt;
  const auto value = it->get<long long>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool IsOperand(int value) {
  return value >= 0 && value <= ModeAssets::MAX_OPERAND;
}
bool IsOptionalOperand(int value) {
  return value == -1 || IsOperand(value);
}

std::optional<Profile> ParseProfile(const json& item) {
  if (!item.is_object()) return std::nullopt;
  auto operationId = IntField(item, "operationId", std::nullopt);
  auto min = IntField(item, "min", std::nullopt);
  auto max = IntField(item, "max", std::nullopt);
  auto extra = IntField(item, "extra", -1);
  if (!operationId || !min || !max || !extra) return std::nullopt;
  if (*operationId < 0 || *operationId > 3 || !IsOperand(*min) || !IsOperand(*max) ||
      !IsOptionalOperand(*extra)) {
    return std::nullopt;
  }
  Profile profile{*operationId, *min, *max, *extra, {}};
  if (auto range = item.find("number2Range"); range != item.end()) {
    if (!range->is_array() || range->size() != 2 || !(*range)[0].is_number_integer() ||
        !(*range)[1].is_number_integer()) {
      return std::nullopt;
    }
    const auto x = (*range)[0].get<long long>();
    const auto y = (*range)[1].get<long long>();
    if (!(x == -1 && y == -1) &&
        !(x >= 0 && x <= ModeAssets::MAX_OPERAND && y >= 0 && y <= ModeAssets::MAX_OPERAND)) {
      return std::nullopt;
    }
    profile.number2Range = {static_cast<int>(x), static_cast<int>(y)};
  }
  return profile;
}

bool IsWholeNumberText(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<AgeCategory>> ModeAssets::ParseAgeCategories(std::string_view text) {
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  auto reject = [](std::string_view why) {
    engine::Log::Errorf("[ModeAssets] AgeCategoryContainer rejected: {}", why);
    return std::nullopt;
  };
  if (root.is_discarded() || !root.is_object()) return reject("not a JSON object");
  auto list = root.find("ageCategories");
  if (list == root.end() || !list->is_array()) return reject("no \"ageCategories\" list");
  std::vector<AgeCategory> categories;
  for (const json& item : *list) {
    if (!item.is_object()) return reject("an age category is not an object");
    auto id = item.find("id");
    if (id == item.end() || !id->is_string() || !IsWholeNumberText(id->get<std::string>())) {
      return reject("an age category id is not a whole number");
    }
    auto profiles = item.find("profiles");
    if (profiles == item.end() || !profiles->is_array()) return reject("no \"profiles\" list");
    AgeCategory category{id->get<std::string>(), {}};
    for (const json& entry : *profiles) {
      auto profile = ParseProfile(entry);
      if (!profile) return reject("a profile of category " + category.id + " is unsound");
      category.profiles.push_back(*profile);
    }
    categories.push_back(std::move(category));
  }
  return categories;
}

const std::vector<AgeCategory>& ModeAssets::AgeCategories() {
  Cache& cache = TheCache();
  if (!cache.ageCategories) {
    auto text = ReadResource("AgeCategoryContainer");
    auto parsed = text ? ParseAgeCategories(*text) : std::nullopt;
    cache.ageCategories = parsed ? std::move(*parsed) : std::vector<AgeCategory>{};
  }
  return *cache.ageCategories;
}

void ModeAssets::SetDataDirectory(std::filesystem::path directory) {
  TheCache().directory = std::move(directory);
  ClearCache();
}

std::filesystem::path ModeAssets::DataDirectory() {
  return TheCache().directory;
}

void ModeAssets::ClearCache() {
  TheCache().ageCategories.reset();
}

std::optional<std::string> ModeAssets::ReadResource(std::string_view name) {
  const auto path = TheCache().directory / "modes" / (std::string(name) + ".json");
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    engine::Log::Errorf("[ModeAssets] Cannot read {}", path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
