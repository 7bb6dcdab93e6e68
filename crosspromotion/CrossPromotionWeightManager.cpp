/*
 * Keeps one weight per promoted game, loads it from the preferences and writes it back after each
 * change. Awake reads the stored text, and Init must follow with the games list, since it supplies
 * the rules and decides whether the loaded weights stand or are rebuilt. After that ShowGame and
 * ClickGame lower a weight through Find and Reduced and save the whole list with Store. Games are
 * matched by name alone.
 */
#include "crosspromotion/CrossPromotionWeightManager.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "core/GameServices.h"
#include "crosspromotion/CrossPromotionState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

namespace {

constexpr std::size_t kMaxStoredBytes = 64 * 1024;
constexpr std::size_t kMaxStoredWeights = 256;

// a - b, held to the range of the stored whole numbers.
std::int32_t Reduced(std::int32_t a, std::int32_t b) {
  // The subtraction is done in 64 bits, where it cannot overflow, and then clamped: the smallest
  // 32-bit number minus 1 stays the smallest.
  const std::int64_t value = static_cast<std::int64_t>(a) - b;
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

bool IsInt32(const nlohmann::json& json) {
  if (!json.is_number_integer()) return false;
  const auto value = json.get<std::int64_t>();
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::string CrossPromotionWeightWrapper::ToJson() const {
  // The ordered variant writes the keys in the order given here instead of sorting them.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& w : crossPromotionWeights) {
    list.push_back({{"GameName", w.GameName},
                    {"Weight", w.Weight},
                    {"ConsecutiveShownTime", w.ConsecutiveShownTime}});
  }
  nlohmann::ordered_json json;
  json["crossPromotionWeights"] = std::move(list);
  return json.dump();
}

// All or nothing: one entry with a missing or wrongly typed field refuses the whole text, so a
// partly read list never replaces the weights.
std::optional<CrossPromotionWeightWrapper> CrossPromotionWeightWrapper::FromJson(
    std::string_view text) {
  if (text.size() > kMaxStoredBytes) return std::nullopt;
  // Parsing without exceptions returns a discarded value for broken text, including an empty one.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto list = json.find("crossPromotionWeights");
  if (list == json.end() || !list->is_array() || list->size() > kMaxStoredWeights)
    return std::nullopt;
  CrossPromotionWeightWrapper wrapper;
  for (const auto& entry : *list) {
    if (!entry.is_object()) return std::nullopt;
    const auto name = entry.find("GameName");
    const auto weight = entry.find("Weight");
    const auto shown = entry.find("ConsecutiveShownTime");
    if (name == entry.end() || !name->is_string() || weight == entry.end() || !IsInt32(*weight) ||
        shown == entry.end() || !IsInt32(*shown))
      return std::nullopt;
    wrapper.crossPromotionWeights.push_back(
        {name->get<std::string>(), weight->get<std::int32_t>(), shown->get<std::int32_t>()});
  }
  return wrapper;
}

CrossPromotionWeightManager* CrossPromotionWeightManager::Instance(engine::Engine& engine) {
  return CrossPromotionState::Of(engine).weights.get();
}

void CrossPromotionWeightManager::Awake() {
  auto& state = CrossPromotionState::Of(engine());
  if (auto* first = state.weights.get(); first && first != this && !first->IsBeingDestroyed()) {
    duplicate_ = true;
    engine().Destroy(this);
    return;
  }
  state.weights = this;
  const std::string stored = GameServices::Prefs().GetString(kWeightKey);
  auto wrapper = CrossPromotionWeightWrapper::FromJson(stored);
  if (wrapper && !wrapper->crossPromotionWeights.empty()) {
    weights_ = std::move(*wrapper);
    return;
  }
  // Rebuilt from the list at Init, whatever the stored version says: an empty text or an empty
  // list holds no weight, and kept as it is every game would read as unweighted and no show
  // would count.
  if (!stored.empty() && !wrapper) {
    engine::Log::Warning("[CrossPromotion] the stored weights are unreadable; starting afresh");
  }
  // Init tests this flag ahead of the stored version, so the weights are rebuilt even when that
  // version is current.
  storedUnreadable_ = true;
}

void CrossPromotionWeightManager::Init(const MoreGame& moreGame) {
  // Taken before the early return, so changed rules apply even when the weights are kept. A list
  // without rules leaves the present ones in force.
  if (moreGame.config) rules_ = *moreGame.config;
  engine::Preferences& prefs = GameServices::Prefs();
  // Weights are kept only if they were readable, were initialised before and are not older than
  // the list: with version 3 stored, list version 3 keeps them and version 4 rebuilds them.
  if (!storedUnreadable_ && prefs.GetInt(kInitKey, 0) != 0 &&
      prefs.GetInt(kVersionKey, 1) >= moreGame.version)
    return;
  // Cleared so that a later Init goes by the version again and does not wipe the reductions made
  // since.
  storedUnreadable_ = false;
  weights_ = ToCrossPromotionWeights(moreGame);
  Store();
  prefs.SetInt(kInitKey, 1);
  prefs.SetInt(kVersionKey, moreGame.version);
}

// A linear search; with duplicate names the first entry wins, as in Find.
std::int32_t CrossPromotionWeightManager::GetWeight(std::string_view gameName) const {
  for (const auto& w : weights_.crossPromotionWeights)
    if (w.GameName == gameName) return w.Weight;
  return intNull;
}

CrossPromotionWeight* CrossPromotionWeightManager::Find(std::string_view gameName) {
  for (auto& w : weights_.crossPromotionWeights)
    if (w.GameName == gameName) return &w;
  return nullptr;
}

// Example with a show reduction of 1, a limit of 3 and an extra reduction of 10: a weight of 100
// falls to 97 after three shows, and the fourth takes it to 96, then 86, and restarts the count. A
// name without a weight is ignored.
void CrossPromotionWeightManager::ShowGame(std::string_view gameName) {
  CrossPromotionWeight* weight = Find(gameName);
  if (!weight) return;
  weight->Weight = Reduced(weight->Weight, rules_.showWeightToReduce);
  // Subtracting -1 adds one, with the same clamping.
  weight->ConsecutiveShownTime = Reduced(weight->ConsecutiveShownTime, -1);
  // The test is strictly greater, so the extra reduction comes on the show after the limit is
  // reached. Shows of other games in between do not reset the count.
  if (weight->ConsecutiveShownTime > rules_.consecutiveShowTimeToMassReduce) {
    weight->Weight = Reduced(weight->Weight, rules_.consecutiveShowWeightToReduce);
    weight->ConsecutiveShownTime = 0;
  }
  Store();
}

// Leaves the show count alone, so a click does not interrupt a run of shows.
void CrossPromotionWeightManager::ClickGame(std::string_view gameName) {
  CrossPromotionWeight* weight = Find(gameName);
  if (!weight) return;
  weight->Weight = Reduced(weight->Weight, rules_.clickWeightToReduce);
  Store();
}

// Builds from the English items only, each with its start weight and a show count of zero.
CrossPromotionWeightWrapper CrossPromotionWeightManager::ToCrossPromotionWeights(
    const MoreGame& moreGame) {
  CrossPromotionWeightWrapper wrapper;
  for (const auto& item : moreGame.English.items)
    wrapper.crossPromotionWeights.push_back({item.name, item.startWeight, 0});
  return wrapper;
}

void CrossPromotionWeightManager::Store() {
  GameServices::Prefs().SetString(kWeightKey, weights_.ToJson());
}
