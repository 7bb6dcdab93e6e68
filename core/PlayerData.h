#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stack>
#include <string>
#include <vector>

#include "core/AvatarStore.h"
#include "core/EmotionType.h"
#include "core/MatchHandover.h"
#include "core/ModeEnums.h"
#include "core/OperationEnums.h"
#include "core/PlayerSettings.h"
#include "core/PlayerStatistics.h"
#include "core/QuestionEnums.h"
#include "core/ResultModel.h"
#include "core/SceneEnums.h"
#include "engine/storage/Image.h"

// Everything the game keeps about the player on the device, read from and written to the
// preference store and the typed save-file store on every call (no cache), plus the avatar files
// and the process-memory fields that hand a match over from screen to screen.
//
// The one name the game uses for all of it. The parts live in their own classes, all members
// static, so `PlayerData::X` reaches the part that holds X:
//   PlayerSettings    identity, settings, switches, recent invited names (and `Contains`)
//   PlayerStatistics  rating, statistics, scores, 2048 records and their keys
//   AvatarStore       avatar files, drawings and the avatar-changed notification
//   MatchHandover     the hand-over fields: the per-match object and the session object
// A name must stay in one part only, or `PlayerData::X` becomes ambiguous.
class PlayerData : public PlayerSettings,
                   public PlayerStatistics,
                   public AvatarStore,
                   public MatchHandover {
 public:
  // The stored pictures of the share button, 1920 x 1080: "Arts/share" (shared as it is) and
  // "Arts/share_bg" (the background of the rendered result picture). Drawn once and kept.
  static std::shared_ptr<const engine::Image> ShareImage();
  static std::shared_ptr<const engine::Image> ShareImageBg();
};
