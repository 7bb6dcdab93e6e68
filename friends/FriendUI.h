#pragma once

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
class InputField;
class Text;
class UiImage;
}  // namespace engine

// One row of a friend list: the player's name and id, its card, and the buttons its relation
// allows (challenge a friend, ask a stranger, answer a request).
class PlayerFriendListItem : public engine::Component {
 public:
  void OnEnable() override;
  // Rows are filled before their buttons are set: wired again once they first run.
  void Start() override { OnEnable(); }

  void SetInformation(const std::string& identity, ItemTypePlayerEnum type, PlayerStateEnum state);
  void AddFriend();
  void AcceptInvitationFriend();
  void RefuseInvitationFriend();
  void ChallengeFriend();
  void RemoveFriend();
  void ShowDetail();

  engine::Ref<engine::Button> detailButton;
  engine::Ref<engine::Text> nameLabel, idLabel;
  std::shared_ptr<PlayerDetail> _thisDetail;
  engine::Ref<engine::GameObject> friendGroup, strangerGroup, invitationGroup;
  engine::Ref<engine::Button> challengeButton, challengeSentButton;
  engine::Ref<engine::Button> addButton, sentAddButton;
  engine::Ref<engine::Button> acceptButton, refuseButton;
  engine::Ref<engine::Text> challengeTitle, sentTitle, acceptTitle, refuseTitle;

 private:
  void SetButtons();
  std::vector<std::pair<engine::Ref<engine::Button>, engine::ScopedConnection>> listeners_;
};

// A red dot shown exactly while the player holds received friend requests.
class FriendNotificationIcon : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Refresh();

  engine::Ref<engine::GameObject> redDot;

 private:
  engine::ScopedConnection handle_;
};

// The friends screen: friends online and offline, received requests, and a search over the
// directory of players. Every list is read from the friend service once its data is ready and
// rebuilt from scratch.
class FriendUI : public engine::Component {
 public:
  enum class FriendScene { Friend = 0, Invitation = 1, Search = 2 };
  using Rows = std::vector<engine::Ref<engine::GameObject>>;

  static constexpr double kPollSeconds = 0.5;
  // The loading indicator and the refresh button turn by this many degrees per period.
  static constexpr float kSpinDegrees = -110.0f;
  static constexpr double kSpinPeriod = 0.6;
  static constexpr int kRefreshTurns = 10;
  // Terms of the error text (no back-end connection) and the warning text (empty search).
  static constexpr const char* kDisconnectedTerm = "Text_desc_disconnected";
  static constexpr const char* kNoPlayerTerm = "Text_desc_player_notfound";

  static FriendUI* Instance() { return instance_.get(); }
  // Builds scene 17's screen.
  static void BuildScene(engine::Engine& engine);
  // The badge text for this many received requests; empty when the badge is hidden.
  static std::string BadgeText(size_t requests);
  // The row template, named `name`, under `holder`.
  static engine::GameObject* BuildRow(engine::GameObject& holder, const std::string& name);
  // Hands the player's id and the store link to the device's share sheet.
  static void Share();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void Reload();
  void SetNumberOfInvitation();
  void GotoFriendScene(FriendScene tab);
  void OnSearchValueChange(const std::string& text);
  void OnSearchBtnClick();
  void OnDeleteSearchClick();
  void OnRefreshStrangerList();
  void GetAllFriend();
  void GetAllOtherInvatations();
  void GetAllSearchResult();

  FriendScene currentScene = FriendScene::Friend;
  Rows onlineRows, offlineRows, searchOtherRows, searchFriendRows, invitationRows;
  std::string searchText;
  engine::Ref<engine::GameObject> friendHolder, invitationHolder, friendPanel, invitationPanel;
  engine::Ref<engine::InputField> searchField;
  engine::Ref<engine::Button> friendButton, invitationButton, searchButton, deleteSearchButton,
      shareButton, refreshButton;
  engine::Ref<engine::Text> badgeNumber, errorText, warningText, titleLabel, friendTitle,
      invitationTitle, searchTitle, inviteText, inviteButtonTitle;
  engine::Ref<engine::GameObject> invitePanel, loading;
  engine::Color activeColor, inactiveColor;

 private:
  engine::Routine RebuildInvitations();
  engine::Routine RebuildFriends();
  engine::Routine RebuildSearch();
  void SetLoading(bool on);
  void ClearTab(FriendScene tab);
  static void ClearRows(Rows& rows);
  engine::GameObject* AddHeader(engine::GameObject& holder, Rows& rows, const std::string& term);
  void AddRow(engine::GameObject& holder, Rows& rows, const std::string& identity,
              ItemTypePlayerEnum type, PlayerStateEnum state);
  // Stacks the holder's rows and headers in list order.
  void Layout(engine::GameObject& holder, std::initializer_list<const Rows*> lists);
  void ShowInvitePanel(bool shown);
  void Paint(engine::Button* button, engine::Color color);

  static inline thread_local engine::Ref<FriendUI> instance_;
  bool wasConnected_ = false;
  bool loadingOn_ = false;
  double refreshSpinLeft_ = 0;
  int rowCounter_ = 0;
  engine::ScopedConnection replyHandle_, otherHandle_, statusHandle_, countHandle_, refreshHandle_,
      failureHandle_, clickHandle_;
};
