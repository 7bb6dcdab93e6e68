#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Signal.h"
#include "engine/render/Color.h"
#include "friends/PlayerDetail.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Text;
class UiImage;
}  // namespace engine

// One row of the leaderboard: rank (a medal for the top ranks), name, id and rating, and the
// card of the player's relation, opened in the detail popup.
class LeaderboardItem : public engine::Component {
 public:
  // Ranks above this are shown as "...".
  static constexpr int kLastShownRank = 100;

  void OnEnable() override;
  // Rows are made before their button is set: wired again once they first run.
  void Start() override { OnEnable(); }

  void SetInformation(const std::string& identity);
  void SetElo(std::int32_t rating);
  void SetIndex(int rank);
  void ShowDetail();

  std::vector<engine::Ref<engine::GameObject>> medals;  // medal i for rank i + 1
  engine::Ref<engine::Button> detailButton;
  engine::Ref<engine::Text> nameLabel, idLabel, eloLabel, rankLabel;
  engine::Ref<engine::GameObject> rankImage;
  std::string nameID;
  std::int32_t Elo = 0;
  int index = 0;
  std::shared_ptr<PlayerDetail> _thisDetail;

 private:
  engine::ScopedConnection detailListener_;
};

// The rating leaderboard month by month, worldwide or among friends, with the player's own
// row below the list.
class LeaderboardUI : public engine::Component {
 public:
  enum class LeaderBoardScene { WorldWide = 0, Friend = 1 };
  static constexpr int kMaxRows = 15;
  // The own row's rank when the player is not on the page ("...").
  static constexpr int kUnrankedRank = 102;
  static constexpr double kPollSeconds = 0.5;
  // Term of the error text shown while there is no back-end connection.
  static constexpr const char* kDisconnectedTerm = "Text_desc_disconnected";

  static LeaderboardUI* Instance() { return instance_.get(); }
  // Builds scene 18's screen.
  static void BuildScene(engine::Engine& engine);
  // The month label of page k when the device's month is `month` (1-12) of `year`.
  static std::string MonthLabel(int month, int year, int page);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void GotoLeaderboardScene(LeaderBoardScene tab);
  void GetLeaderboardWorldWide(int page);
  void GetLeaderboardNextMonth();
  void GetLeaderboardPrevMonth();
  void GetLeaderboardFriend();

  LeaderBoardScene currentScene = LeaderBoardScene::WorldWide;
  int currentMonthIndex = 0;
  std::vector<engine::Ref<engine::GameObject>> worldWideRows, friendRows;
  engine::Ref<engine::GameObject> worldWideHolder, friendHolder, worldWidePanel, friendPanel;
  engine::Ref<engine::Button> worldWideButton, friendButton, nextMonthButton, prevMonthButton;
  engine::Ref<engine::Text> monthLabel, errorText, titleLabel, worldWideTitle, friendTitle;
  engine::Ref<LeaderboardItem> worldWideOwnRow, friendOwnRow;
  engine::Ref<engine::GameObject> loading;
  engine::Color activeColor, inactiveColor;

 private:
  engine::Routine RebuildWorldWide(int page);
  engine::Routine RebuildFriend();
  void SetLoading(bool on);
  void ClearRows(std::vector<engine::Ref<engine::GameObject>>& rows);
  LeaderboardItem* AddRow(engine::GameObject& holder,
                          std::vector<engine::Ref<engine::GameObject>>& rows);
  void Paint(engine::Button* button, engine::Color color);
  int PageCount() const;
  // `page` held to the months loaded (0 while none are).
  int ClampedPage(int page) const;

  static inline thread_local engine::Ref<LeaderboardUI> instance_;
  bool wasConnected_ = false;
  bool loadingOn_ = false;
  engine::ScopedConnection clickHandle_;
};
