#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class UiImage;
}  // namespace engine

// The 2048 entry's picture in the mode carousel: the saved board of the stored difficulty as a
// preview board, or the default picture of the difficulty while there is no saved board.
class BannerUI_2048Minigame : public engine::Component {
 public:
  static BannerUI_2048Minigame* Instance() { return instance.get(); }

  // One picture per difficulty (the last one serves the difficulties past the list).
  std::vector<engine::Ref<engine::GameObject>> defaultBanner2048;
  engine::Ref<engine::UiImage> gridBackground;
  std::string GridPrefab = "Grid_2048Minigame";
  engine::Ref<engine::GameObject> grid;  // the current preview board

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void LoadBanner();
  // A change of age category or of the operation set (the difficulty switch posts both kinds):
  // each difficulty has its own saved board, so a new difficulty changes the picture.
  void HandleDifficultyMaybeChanged(const std::any& payload);

 private:
  void ShowDefault(bool show);
  int shownDifficulty_ = -1;
  static inline thread_local engine::Ref<BannerUI_2048Minigame> instance;
};
