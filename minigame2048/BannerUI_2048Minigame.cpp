/*
 * Shows either a preview of the saved 2048 board or a default picture, depending on the stored
 * difficulty. LoadBanner makes that choice when the banner is enabled and again when an event
 * finds that the difficulty has changed. It remembers the difficulty it last showed, which is what
 * the event handler compares against.
 */
#include "minigame2048/BannerUI_2048Minigame.h"

#include <algorithm>

#include "core/EventDispatcher.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiImage.h"
#include "minigame2048/GridController_2048Minigame.h"

void BannerUI_2048Minigame::Awake() {
  if (!instance) instance = engine::Ref<BannerUI_2048Minigame>(this);
}

void BannerUI_2048Minigame::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void BannerUI_2048Minigame::OnEnable() {
  using EventEnums::EventID;
  EventDispatcherExtension::RegisterListener<&BannerUI_2048Minigame::HandleDifficultyMaybeChanged>(
      this, EventID::OnOperationChanged);
  EventDispatcherExtension::RegisterListener<&BannerUI_2048Minigame::HandleDifficultyMaybeChanged>(
      this, EventID::OnChangedAgeCategory);
  LoadBanner();
}

void BannerUI_2048Minigame::OnDisable() {
  using EventEnums::EventID;
  EventDispatcherExtension::RemoveListener<&BannerUI_2048Minigame::HandleDifficultyMaybeChanged>(
      this, EventID::OnOperationChanged);
  EventDispatcherExtension::RemoveListener<&BannerUI_2048Minigame::HandleDifficultyMaybeChanged>(
      this, EventID::OnChangedAgeCategory);
}

void BannerUI_2048Minigame::HandleDifficultyMaybeChanged(const std::any& /*payload*/) {
  // Both events lead here, so one switch can call this twice. The comparison lets only the first
  // call rebuild the picture.
  if (PlayerData::LoadDifficulty() != shownDifficulty_) LoadBanner();
}

void BannerUI_2048Minigame::ShowDefault(bool show) {
  const int d = PlayerData::LoadDifficulty();
  const int count = static_cast<int>(defaultBanner2048.size());
  // A difficulty past the list takes the last picture: with 3 pictures, 5 becomes 2. The empty
  // list is handled apart because std::clamp needs a lower bound that is not above the upper one.
  const int pick = count == 0 ? -1 : std::clamp(d, 0, count - 1);
  for (int i = 0; i < count; ++i) {
    if (engine::GameObject* picture = defaultBanner2048[static_cast<size_t>(i)].get()) {
      picture->SetActive(show && i == pick);
    }
  }
  // The grid background belongs to the preview board, so it is hidden while a default picture is
  // shown.
  if (engine::UiImage* background = gridBackground.get()) background->SetEnabled(!show);
}

void BannerUI_2048Minigame::LoadBanner() {
  shownDifficulty_ = PlayerData::LoadDifficulty();
  // The old preview goes first, so no path below can leave it beside a new board or a default
  // picture.
  if (engine::GameObject* old = grid.get()) engine().Destroy(old);
  grid.reset();
  // Only a board the preview can show replaces the default picture: an unreadable saved board
  // would otherwise leave an empty preview.
  const std::string saved = PlayerData::LoadState2048();
  // Difficulties 0 to 3 give boards of 3 to 6 cells a side; values outside are clamped, so 7 also
  // gives 6.
  const int side = std::clamp(shownDifficulty_, 0, 3) + 3;
  engine::Random probe(0);
  // A throwaway grid that only tests whether the saved text loads at this size. The preview itself
  // comes from the template.
  GridController_2048Minigame check(side, side, probe);
  if (saved.empty() || !check.LoadGridInformation(saved)) {
    ShowDefault(true);
    return;
  }
  ShowDefault(false);
  if (gameObject().IsBeingDestroyed()) return;
  grid =
      engine::Ref<engine::GameObject>(engine().Templates().Instantiate(GridPrefab, &gameObject()));
}
