/*
 * Translates scene ids into the names used for loading and for analytics, by indexing two tables
 * of equal length. HasScene lets callers test an id first, without the warning that the name
 * functions log for the reserved one.
 */
#include "core/SceneEnums.h"

#include <array>

#include "core/TableLookup.h"

namespace SceneEnums {
namespace {
// The scene files of 7, 10 and 12 bear plural names ("MultipleChoices").
const std::array<std::string, kSceneSlots> kSceneNames = {
    "SceneStartMenu",
    "SceneStatistic",
    "SceneGameOverOnline",
    "SceneGameOverTwoPlayer",
    "SceneGameOverTraining",
    "SceneGameOverMinigame2048",
    "SceneTrainingTrueFalse",
    "SceneTrainingMultipleChoices",
    "SceneTrainingMinigame2048",
    "SceneTwoPlayerTrueFalse",
    "SceneTwoPlayerMultipleChoices",
    "SceneOnlineTrueFalse",
    "SceneOnlineMultipleChoices",
    "",
    "SceneTrainingSelect",
    "SceneTwoPlayerSelect",
    "SceneOnlineSelect",
    "SceneFriend",
    "SceneLeaderboard",
};
// Same slot order as kSceneNames, but these names stay singular: id 7 loads
// "SceneTrainingMultipleChoices" and is logged as "TrainingMultipleChoice".
const std::array<std::string, kSceneSlots> kLogNames = {
    "StartMenu",
    "Statistic",
    "GameOverOnline",
    "GameOverTwoPlayer",
    "GameOverTraining",
    "GameOverMinigame2048",
    "TrainingTrueFalse",
    "TrainingMultipleChoice",
    "TrainingMinigame2048",
    "TwoPlayerTrueFalse",
    "TwoPlayerMultipleChoice",
    "OnlineTrueFalse",
    "OnlineMultipleChoice",
    "",
    "TrainingSelect",
    "TwoPlayerSelect",
    "OnlineSelect",
    "Friend",
    "Leaderboard",
};
// The empty string in this slot of both tables keeps later ids aligned, so SceneTrainingSelect,
// 14, still finds its own name.
constexpr int kReserved = 13;
}  // namespace

bool HasScene(SceneID id) {
  const int index = static_cast<int>(id);
  return TableLookup::InRange(index, kSceneSlots) && index != kReserved;
}

const std::string& GetSceneString(SceneID id) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  // Caught before the lookup, since 13 lies within the table and would pass a plain range check.
  if (static_cast<int>(id) == kReserved) {
    engine::Log::Warning("[Enums] Scene id 13 is reserved and names no screen");
    return empty;
  }
  return TableLookup::TextAt(kSceneNames, static_cast<int>(id), "Scene");
}

const std::string& GetSceneLogString(SceneID id) {
  static const std::string empty;
  if (static_cast<int>(id) == kReserved) {
    engine::Log::Warning("[Enums] Scene id 13 is reserved and names no screen");
    return empty;
  }
  return TableLookup::TextAt(kLogNames, static_cast<int>(id), "Scene");
}

}  // namespace SceneEnums
