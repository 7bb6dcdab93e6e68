#pragma once

#include <cstdint>
#include <string>

namespace SceneEnums {

// Id 13 is reserved: no screen uses it and the numbering of 14 to 18 stays as it is.
enum class SceneID : int32_t {
  SceneStartMenu = 0,
  SceneStatistic = 1,
  SceneGameOverOnline = 2,
  SceneGameOverTwoPlayer = 3,
  SceneGameOverTraining = 4,
  SceneGameOverMinigame2048 = 5,
  SceneTrainingTrueFalse = 6,
  SceneTrainingMultipleChoice = 7,
  SceneTrainingMinigame2048 = 8,
  SceneTwoPlayerTrueFalse = 9,
  SceneTwoPlayerMultipleChoice = 10,
  SceneOnlineTrueFalse = 11,
  SceneOnlineMultipleChoice = 12,
  SceneTrainingSelect = 14,
  SceneTwoPlayerSelect = 15,
  SceneOnlineSelect = 16,
  SceneFriend = 17,
  SceneLeaderboard = 18,
};

inline constexpr int kSceneSlots = 19;

// Whether the id names a screen (0 to 18 except the reserved 13).
bool HasScene(SceneID id);
// The scene name that is loaded; empty (with a log line) for 13 and ids out of range.
const std::string& GetSceneString(SceneID id);
// The analytics name; empty (with a log line) for 13 and ids out of range.
const std::string& GetSceneLogString(SceneID id);

}  // namespace SceneEnums
