#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "crosspromotion/ActivityLog.h"
#include "crosspromotion/MoreGame.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Vec.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class PromotionAnimationView;

// The "more games" wall of the start menu: builds the list of the maker's other games from the
// cross-promotion settings, leaves out the games already installed and those without an
// animation, orders the rest by their stored weights and shows them one at a time in a carousel
// that advances by itself while the wall is open. Shows and clicks lower the weights and are
// logged for analytics; a click log notices installs that follow a click. Its references are
// set by the screen's builder.
class CrossPromotionManager : public engine::Component {
 public:
  static constexpr const char* moreGamesFolderPath = "/CrossPromotionAnim/CrossPromotion";
  static constexpr float kOpenSeconds = 0.3f;
  static constexpr float kMoveDelaySeconds = 0.1f;
  static constexpr float kMoveSeconds = 0.5f;
  // How long before the wall moves on the next game's clip is read.
  static constexpr double kReadAheadSeconds = 2.0;

  engine::Ref<engine::Button> BtnClose, BtnGame, BtnNext, BtnPrev, BtnLink;
  engine::Ref<engine::GameObject> NextPos, PrevPos;
  engine::Ref<engine::GameObject> CrossPromotionView;
  engine::Ref<engine::GameObject> AnimView;
  engine::Ref<engine::GameObject> Dots;  // one dot per game, the current one lit
  // Side of a game's animation on the wall, in design pixels.
  float animSize = 300;

  int currentAnimIndex = 0;
  std::vector<ItemPromotionalWall> itemPromotionalWalls;
  engine::Ref<PromotionAnimationView> currSkeletonGraphic;
  engine::Vec3 ViewPos{3.1f, 0, 0};
  MoreGame defaultMoregame;
  std::optional<ActivityLog> activityLog;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void LoadWall();
  void OpenView();
  void CloseView();
  void NextGame();
  void PrevGame();
  bool IsBuilt() const { return built_; }
  bool IsOpen() const;
  bool IsAutoAdvancing() const;

  // The games of the wall, in order (installed and animation-less games left out).
  std::vector<ItemPromotionalWall> GetMoreGameDetails();
  // Whether the entry's animation is usable, as far as known: the clips are read off the main
  // thread, and a clip not read yet counts as not usable.
  bool AnimResourceExist(const ItemPromotionalWall& entry) const;
  bool DefaultHasAnim(const ItemPromotionalWall& entry) const;
  // The store page of a game; the maker's page for "Icon".
  static std::string StoreLink(const ItemPromotionalWall& entry);

 private:
  engine::Routine WaitForSettings();
  engine::Routine FillWhenKnown();
  // Builds the wall from the list (LoadWall once every animation's use is known).
  void FillWall();
  // Whether the entry's animation is usable; none while its clip is still being checked.
  std::optional<bool> AnimResourceKnown(const ItemPromotionalWall& entry) const;
  // Whether that is known for every entry of the list that is not installed (asking starts
  // the checks).
  bool AnimationsKnown() const;
  static std::filesystem::path DownloadedFolder(const ItemPromotionalWall& entry);
  // The folder the entry's clip is shown from: the download's when it loads, else the
  // built-in one.
  std::filesystem::path ClipFolder(const ItemPromotionalWall& entry) const;
  void InitAnim(int index, bool reverse);
  engine::GameObject* InstantiateAnim(const ItemPromotionalWall& entry);
  engine::Vec3 AnimOffset(const ItemPromotionalWall& entry) const;
  void UpdateButtonLitener(const std::string& name, const std::string& link);
  void HandleShowGame(const std::string& name);
  void HandleClickGame(const std::string& name);
  void HandleInstallAfterClick(const std::string& name, int count);
  void AddClickedApp(const std::string& name);
  void StoreActivityLog();
  void StartAutoAdvance();
  void StopAutoAdvance();
  engine::Routine AutoAdvance();
  // Reads the entry's clip on a thread of its own, to be at hand when it is shown.
  void ReadAhead(const ItemPromotionalWall& entry);
  std::vector<engine::Ref<engine::Button>> LockedButtons() const;
  engine::Vec3 ButtonPos() const;
  void BuildDots();
  void RefreshDots();

  bool built_ = false;
  std::optional<CrossPromotionConfig> listConfig_;  // the rules of the list last built
  engine::RoutineHandle autoAdvance_;
  engine::RoutineHandle fill_;
  int linkListener_ = 0;
};
