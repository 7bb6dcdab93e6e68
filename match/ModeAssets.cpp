/*
 * Turns four JSON files into typed lists and keeps them for later calls. Each getter hands its
 * cache slot, resource name and parser to one template, which reads the file on first use. The
 * parsers take plain text and leave the cache alone, so they also work on text from elsewhere. A
 * parser gives up at the first bad value, so a half-filled list never gets out. Changing the
 * folder or clearing the cache empties the slots, and the next getter call reads again.
 */
#include "match/ModeAssets.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace {

using nlohmann::json;

// An empty optional means not read yet, while an empty vector means read with nothing to show. The
// difference keeps a bad file from being read on every call.
struct Cache {
  std::filesystem::path directory = std::filesystem::path(ARENA_SOURCE_DATA_DIR);
  std::optional<std::vector<AgeCategory>> ageCategories;
  std::optional<std::vector<ModeEntity>> modes;
  std::optional<std::vector<QuestionEnums::Type>> questionTypes;
  std::optional<std::vector<OperationEnums::Operation>> operations;
};

// Parses the named resource once and keeps it; an unreadable or rejected file leaves it empty.
template <typename T, typename Parse>
const std::vector<T>& Cached(std::optional<std::vector<T>>& slot, std::string_view name,
                             Parse parse) {
  // The slot is filled even after a failure, so a missing file is logged once and not tried again
  // until the cache is cleared. The returned reference points into the slot and ends with its
  // contents.
  if (!slot) {
    auto text = ModeAssets::ReadResource(name);
    auto parsed = text ? parse(*text) : std::nullopt;
    slot = parsed ? std::move(*parsed) : std::vector<T>{};
  }
  return *slot;
}

// There are three outcomes: an absent key gives the fallback, a JSON boolean gives itself, and
// anything else, such as the number 1, gives nothing, which the caller turns into a rejection.
std::optional<bool> BoolField(const json& object, const char* key, bool fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// An enumeration value held as a whole number from 0 to count - 1.
template <typename Enum>
std::optional<Enum> EnumValue(const json& value, int count) {
  // A value written as 1.0 is refused, because the JSON library holds it as a floating-point
  // number. Reading into long long before the range test keeps 4294967297 from wrapping to 1 in an
  // int. With a count of 3, the values 0 to 2 pass.
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<long long>();
  if (number < 0 || number >= count) return std::nullopt;
  return static_cast<Enum>(number);
}

// The nullopt_t result converts to an empty optional of any type, so each parser can log and leave
// in one return statement.
std::nullopt_t Reject(std::string_view asset, std::string_view why) {
  engine::Log::Errorf("[ModeAssets] {} rejected: {}", asset, why);
  return std::nullopt;
}

// The "list" member of a JSON object, or null.
const json* ListField(const json& root, const char* list) {
  // Text that failed to parse arrives as a discarded value, which is not an object, so callers
  // need no separate check for it. The returned pointer leads into root and is good only while
  // root lives.
  if (!root.is_object()) return nullptr;
  auto it = root.find(list);
  return it != root.end() && it->is_array() ? &*it : nullptr;
}

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// A whole-number field that fits an int; `fallback` when the key is absent.
std::optional<int> IntField(const json& object, const char* key, std::optional<int> fallback) {
  // A fallback of nullopt makes the key required, since absent and malformed then look the same to
  // the caller. With a number as fallback, an empty result means the key was present but wrong.
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number_integer()) return std::nullopt;
  const auto value = it->get<long long>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// The upper bound squared is 16777216, or 2 to the power 24, and a float holds every whole number
// up to there.
bool IsOperand(int value) {
  return value >= 0 && value <= ModeAssets::MAX_OPERAND;
}
// The value -1 is also what ParseProfile uses for an absent "extra", so leaving the key out and
// writing -1 mean the same.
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
  // The range is optional, but once present it must be an array of exactly two whole numbers.
  if (auto range = item.find("number2Range"); range != item.end()) {
    if (!range->is_array() || range->size() != 2 || !(*range)[0].is_number_integer() ||
        !(*range)[1].is_number_integer()) {
      return std::nullopt;
    }
    const auto x = (*range)[0].get<long long>();
    const auto y = (*range)[1].get<long long>();
    // Both ends are -1 or both are operands: -1 with -1 and 2 with 9 pass, -1 with 9 does not. The
    // test runs on the long long values, so the casts below cannot lose anything.
    if (!(x == -1 && y == -1) &&
        !(x >= 0 && x <= ModeAssets::MAX_OPERAND && y >= 0 && y <= ModeAssets::MAX_OPERAND)) {
      return std::nullopt;
    }
    profile.number2Range = {static_cast<int>(x), static_cast<int>(y)};
  }
  return profile;
}

bool IsWholeNumberText(const std::string& text) {
  // Nine digits at most keep the number within a 32-bit int, as 999999999 is below 2147483647. The
  // digit test also refuses signs, spaces and decimal points, while leading zeros pass.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<AgeCategory>> ModeAssets::ParseAgeCategories(std::string_view text) {
  // With exceptions off, broken text gives a discarded value instead of a throw, and that has to
  // be tested before the value is used.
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
    // A missing list rejects the whole file, but an empty one is accepted and gives a category
    // without profiles.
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

std::optional<std::vector<ModeEntity>> ModeAssets::ParseModes(std::string_view text) {
  constexpr std::string_view kAsset = "ModeContainer";
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  const json* list = ListField(root, "modes");
  if (!list) return Reject(kAsset, "no \"modes\" list");
  std::vector<ModeEntity> modes;
  for (const json& item : *list) {
    // The key is checked before it is indexed, because operator[] on a const JSON object requires
    // the key to exist.
    if (!item.is_object() || !item.contains("id")) return Reject(kAsset, "a mode has no id");
    auto id = EnumValue<ModeEnums::Type>(item["id"], 3);
    const json* types = ListField(item, "questionTypeEntities");
    if (!id || !types) return Reject(kAsset, "a mode has no valid id or question types");
    ModeEntity mode{*id, {}};
    for (const json& entry : *types) {
      // The fresh settings supply the fallbacks below, so a key left out of the file keeps the
      // default of the struct.
      QuestionTypeEntity settings;
      if (!entry.is_object() || !entry.contains("type")) return Reject(kAsset, "a type has no id");
      auto type = EnumValue<QuestionEnums::Type>(entry["type"], 3);
      auto count = IntField(entry, "numberOfQuestion", settings.numberOfQuestion);
      auto infiniteQuestion = BoolField(entry, "isInfiniteQuestion", settings.isInfiniteQuestion);
      auto reset = BoolField(entry, "isResetTimeEachQuestion", settings.isResetTimeEachQuestion);
      auto infiniteTime = BoolField(entry, "isInfiniteTime", settings.isInfiniteTime);
      auto time = entry.find("time");
      // Unlike the count, the time may hold a fraction. Both 0 and 3600 are accepted, and an
      // absent time keeps its default.
      const bool timeOk = time == entry.end() || (time->is_number() && time->get<double>() >= 0 &&
                                                  time->get<double>() <= 3600);
      // Everything is checked before anything is copied, so the dereferences below never meet an
      // empty optional.
      if (!type || !count || *count < 0 || !infiniteQuestion || !reset || !infiniteTime ||
          !timeOk) {
        return Reject(kAsset, "unsound settings of a question type");
      }
      settings.type = *type;
      settings.numberOfQuestion = *count;
      if (time != entry.end()) settings.time = time->get<float>();
      settings.isInfiniteQuestion = *infiniteQuestion;
      settings.isResetTimeEachQuestion = *reset;
      settings.isInfiniteTime = *infiniteTime;
      mode.questionTypeEntities.push_back(settings);
    }
    modes.push_back(std::move(mode));
  }
  return modes;
}

std::optional<std::vector<QuestionEnums::Type>> ModeAssets::ParseQuestionTypes(
    std::string_view text) {
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  const json* list = ListField(root, "types");
  if (!list) return Reject("QuestionTypeContainer", "no \"types\" list");
  std::vector<QuestionEnums::Type> types;
  // Entries keep the order of the file, and repeated ones are kept too.
  for (const json& item : *list) {
    auto type = EnumValue<QuestionEnums::Type>(item, 3);
    if (!type) return Reject("QuestionTypeContainer", "a type is not 0 to 2");
    types.push_back(*type);
  }
  return types;
}

std::optional<std::vector<OperationEnums::Operation>> ModeAssets::ParseOperations(
    std::string_view text) {
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  const json* list = ListField(root, "operations");
  if (!list) return Reject("DefaultOperations", "no \"operations\" list");
  std::vector<OperationEnums::Operation> operations;
  for (const json& item : *list) {
    // Each entry is an object with an "operation" member, not a bare number as in the question
    // type list. An absent member and a bad value end in the same rejection.
    auto operation = item.is_object() && item.contains("operation")
                         ? EnumValue<OperationEnums::Operation>(item["operation"],
                                                                OperationEnums::kOperationCount)
                         : std::nullopt;
    if (!operation) return Reject("DefaultOperations", "an operation is not 0 to 3");
    operations.push_back(*operation);
  }
  return operations;
}

const std::vector<AgeCategory>& ModeAssets::AgeCategories() {
  return Cached(TheCache().ageCategories, "AgeCategoryContainer", ParseAgeCategories);
}

const std::vector<ModeEntity>& ModeAssets::Modes() {
  return Cached(TheCache().modes, "ModeContainer", ParseModes);
}

const std::vector<QuestionEnums::Type>& ModeAssets::QuestionTypes() {
  return Cached(TheCache().questionTypes, "QuestionTypeContainer", ParseQuestionTypes);
}

const std::vector<OperationEnums::Operation>& ModeAssets::DefaultOperations() {
  return Cached(TheCache().operations, "DefaultOperations", ParseOperations);
}

bool ModeAssets::SetQuestionTypeTime(ModeEnums::Type mode, QuestionEnums::Type type,
                                     float seconds) {
  // Called for its effect: it fills the slot, so the change lands in the cached list that later
  // Modes calls return. Once the cache is cleared, the time comes from the file again.
  Modes();
  if (!TheCache().modes) return false;
  for (ModeEntity& entity : *TheCache().modes) {
    if (entity.id != mode) continue;
    for (QuestionTypeEntity& settings : entity.questionTypeEntities) {
      if (settings.type != type) continue;
      settings.time = seconds;
      return true;
    }
  }
  return false;
}

void ModeAssets::SetDataDirectory(std::filesystem::path directory) {
  TheCache().directory = std::move(directory);
  // Without this, slots already filled would go on serving the old folder's data.
  ClearCache();
}

std::filesystem::path ModeAssets::DataDirectory() {
  return TheCache().directory;
}

// References and pointers obtained from the getters are invalid after this and must be fetched
// again. The folder setting stays.
void ModeAssets::ClearCache() {
  Cache& cache = TheCache();
  cache.ageCategories.reset();
  cache.modes.reset();
  cache.questionTypes.reset();
  cache.operations.reset();
}

std::optional<std::string> ModeAssets::ReadResource(std::string_view name) {
  const auto path = TheCache().directory / "modes" / (std::string(name) + ".json");
  // An empty file opens normally and gives an empty string, not nullopt; the parser is then the
  // one to reject it.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    engine::Log::Errorf("[ModeAssets] Cannot read {}", path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
