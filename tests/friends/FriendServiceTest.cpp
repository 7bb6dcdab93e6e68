#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "FriendWorld.h"
#include "engine/core/Signal.h"

namespace friendtest {
namespace {

using List = std::vector<std::string>;

class FriendService : public FriendWorld {
 protected:
  // An account of the back-end that only shows in the directory.
  void Account(const std::string& id, const std::string& displayName, std::int32_t value) {
    auto client = Login(id, std::make_shared<hosted::ChatCredentials>());
    int answers = 0;
    client->UpdateUserTitleDisplayName(
        displayName, [&](const std::string&) { ++answers; },
        [](const hosted::BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); });
    client->UpdatePlayerStatistics(
        {{FriendController::kPlayerListStatistic, value}}, [&] { ++answers; },
        [](const hosted::BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); });
    for (int i = 0; i < 10 && answers < 2; ++i) client->Service();
    EXPECT_EQ(answers, 2);
  }
  // The "playerList" value the back-end holds for a display name (-1: not listed).
  std::int32_t ListedValue(Peer& reader, const std::string& name) {
    std::int32_t value = -1;
    OnPeerBackend(reader, [&](hosted::BackendClient& b, auto done) {
      b.GetLeaderboard(
          FriendController::kPlayerListStatistic, 0, 100, 0,
          [&, done](const hosted::LeaderboardResult& r) {
            for (const auto& e : r.leaderboard)
              if (e.displayName == name) value = e.statValue;
            done();
          },
          [done](const hosted::BackendErrorInfo&) { done(); });
    });
    return value;
  }
};

// Blank names are left out and do not count; a name without "#" is left out but counts; the
// player's own entry goes above the highest counted value, under its identity.
TEST_F(FriendService, TheDirectoryLoadsAtLoginAndThePlayerPostsItsOwnEntryAboveIt) {
  Account("11", "Ann#11", 10);
  Account("12", " ", 50);
  Account("13", "NoHash", 30);
  Account("14", "Bob#14", 20);
  FriendController& service = StartService();
  EXPECT_EQ(service._tempStrangerAndFriend, (List{"Bob#14", "Ann#11"}));
  EXPECT_EQ(service.maxValuePlayer, 30);
  EXPECT_TRUE(service.isSentRefresh);
  Peer& reader = AddPeer("99");
  ASSERT_TRUE(Until([&] { return ListedValue(reader, "Me#" + myId) == 31; }));
  // The others hear a refresh a little later and reload their directories.
  Wait(FriendController::kRefreshDelaySeconds + 1);
  ASSERT_FALSE(reader.published.empty());
  auto data = Data::FromJson(reader.published.back().second);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->msgType, "9");
  EXPECT_EQ(data->room, FriendController::PlayerList_PublicRoom);
  EXPECT_EQ(data->userId, myId);
}

TEST_F(FriendService, AnEmptyDirectoryPostsTheOwnEntryWithOne) {
  StartService();
  Peer& reader = AddPeer("99");
  ASSERT_TRUE(Until([&] { return ListedValue(reader, "Me#" + myId) == 1; }));
}

TEST_F(FriendService, AnEntryAtTheHighestValueDoesNotOverflow) {
  Account("11", "Ann#11", std::numeric_limits<std::int32_t>::max());
  StartService();
  Peer& reader = AddPeer("99");
  ASSERT_TRUE(Until([&] {
    return ListedValue(reader, "Me#" + myId) == std::numeric_limits<std::int32_t>::max();
  }));
}

TEST_F(FriendService, NothingIsReadyBeforeTheLoginAndEverythingAfter) {
  FriendController& service = FriendController::Instance();
  Pump();
  for (auto kind : {BackendDataReadyEnum::Search, BackendDataReadyEnum::Friend,
                    BackendDataReadyEnum::OtherInvitation, BackendDataReadyEnum::MyInvitation})
    EXPECT_FALSE(service.IsBackendDataReady(kind));
  EXPECT_TRUE(service.IsBackendDataReady(BackendDataReadyEnum::Elo));
  bool called = false;
  service.GetLeaderboard(FriendController::kPlayerListStatistic, 0,
                         [&](const FriendController::LeaderboardPage&) { called = true; });
  Pump();
  EXPECT_FALSE(called) << "no page without the back-end";
  BackendController::Instance();
  ASSERT_TRUE(Until([&] { return service.IsBackendDataReady(BackendDataReadyEnum::Search); }));
  ASSERT_TRUE(Until([&] {
    return service.IsBackendDataReady(BackendDataReadyEnum::Friend) &&
           service.IsBackendDataReady(BackendDataReadyEnum::OtherInvitation) &&
           service.IsBackendDataReady(BackendDataReadyEnum::MyInvitation);
  }));
}

// A service made after the login does not wait for the next one.
TEST_F(FriendService, AServiceMadeAfterTheLoginLoadsAtOnce) {
  BackendController& backend = BackendController::Instance();
  ASSERT_TRUE(Until([&] { return backend.isLogin; }));
  FriendController& service = FriendController::Instance();
  ASSERT_TRUE(Until([&] { return service.IsBackendDataReady(BackendDataReadyEnum::Search); }));
}

TEST_F(FriendService, AFailedPageIsReportedAndItsCallbackNotCalled) {
  FriendController& service = StartService();
  std::vector<BackendApiType> failures;
  engine::ScopedConnection handle =
      FriendController::OnGetDataFailure.Connect([&](BackendApiType t) { failures.push_back(t); });
  bool called = false;
  service.GetLeaderboard(FriendController::kPlayerListStatistic, 5,
                         [&](const FriendController::LeaderboardPage&) { called = true; });
  Pump();
  // The back-end client's own failures come through the same event.
  BackendController::OnGetDataFailure.Emit(BackendApiType::Elo);
  handle.Disconnect();
  EXPECT_FALSE(called);
  EXPECT_EQ(failures, (std::vector<BackendApiType>{BackendApiType::Search, BackendApiType::Elo}));
}

// Every login runs the four loads again; a friend message that came while logged out is
// handled at the next login only, not at every later one.
TEST_F(FriendService, EachLoginReloadsAndMessagesQueuedWhileLoggedOutRunOnce) {
  Peer& ann = AddPeer("21", "Ann");
  FriendController& service = StartService();
  BackendController& backend = BackendController::Instance();
  int directoryLoads = 0;
  engine::ScopedConnection handle =
      FriendController::OnGetAllPlayerComplete.Connect([&](const List&) { ++directoryLoads; });
  const size_t kept = service.CallAfterBackendLogin.Size();
  EXPECT_EQ(kept, 4u);

  auto logOut = [&] {
    HostedServices::Backend().ForceSessionExpiry();
    HostedServices::Backend().GetFriendsList(nullptr, nullptr);
    ASSERT_TRUE(Until([] { return !FriendController::IsBackendLoggedIn(); }));
  };
  logOut();
  Send(ann, CloudMsgEnums::Type::RequestMakeFriend);
  EXPECT_EQ(service._tempInvitations, (List{"Ann#21"}));
  EXPECT_EQ(service.CallAfterBackendLogin.Size(), kept + 1);
  EXPECT_TRUE(UserData(ann, service.myID).empty()) << "not stored while logged out";

  ASSERT_TRUE(Until([&] { return directoryLoads == 1; }));
  EXPECT_EQ(service.CallAfterBackendLogin.Size(), kept);
  ASSERT_TRUE(Until([&] { return UserData(ann, service.myID).count("Ann#21") == 1; }));

  // The player answers meanwhile; the next login must not store the request again.
  service.RefuseInvitationFriend("Ann#21");
  ASSERT_TRUE(Until([&] { return UserData(ann, service.myID).empty(); }));
  logOut();
  ASSERT_TRUE(Until([&] { return directoryLoads == 2; }));
  ASSERT_TRUE(backend.isLogin);
  Wait(1);
  EXPECT_TRUE(UserData(ann, service.myID).empty());
  EXPECT_TRUE(service._tempInvitations.empty());
  handle.Disconnect();
}

// The back-end friend list fills the offline list; the chat's status reports then move each
// friend between online and offline, by exact chat user id.
TEST_F(FriendService, TheFriendListLoadsAndFollowsTheChatStatus) {
  Peer& ann = AddPeer("12", "Ann");
  Peer& bob = AddPeer("123", "Bob");
  FriendController& service = StartService();
  service.AddFriend(ann.Identity());
  service.AddFriend(bob.Identity());
  Pump();
  service.GetAllFriends();
  ASSERT_TRUE(Until([&] { return service._tempFriend.size() == 2; }));
  EXPECT_TRUE(service.IsBackendDataReady(BackendDataReadyEnum::Friend));
  // Both are connected: the status reports of the watched friends arrive at once.
  ASSERT_TRUE(Until([&] { return service._tempFriendOnline.size() == 2; }));
  service.ReAdjustTempVariable();
  EXPECT_TRUE(service._tempFriendOffline.empty());

  std::vector<std::string> changes;
  engine::ScopedConnection handle = FriendController::OnStatusFriendChange.Connect(
      [&](const std::string& change) { changes.push_back(change); });
  ann.chat->Disconnect();
  Pump();
  handle.Disconnect();
  EXPECT_EQ(service._tempFriendOffline, (List{"Ann#12"}));
  EXPECT_EQ(service._tempFriendOnline, (List{"Bob#123"}));
  EXPECT_EQ(changes, (List{"12.0"}));

  // A friend removed on another device is neither offline nor online after the next load.
  HostedServices::Backend().GetFriendsList(
      [&](const std::vector<hosted::FriendInfo>& friends) {
        for (const auto& f : friends)
          if (f.titleDisplayName == bob.Identity())
            HostedServices::Backend().RemoveFriend(f.friendPlayerId, nullptr, nullptr);
      },
      nullptr);
  Pump();
  service.GetAllFriends();
  ASSERT_TRUE(Until([&] { return service._tempFriend.size() == 1; }));
  EXPECT_TRUE(service._tempFriendOnline.empty());
  EXPECT_EQ(service._tempFriendOffline, (List{"Ann#12"}));
}

// The traces name private rooms: they stay local unless a developer publishes them.
TEST_F(FriendService, TracesArePublishedOnTheDebugChannelOnlyWhenAskedFor) {
  FriendController& service = StartService();
  Peer& watcher = AddPeer("77");
  watcher.chat->Subscribe({service.ROOMDEBUG});
  PlayerData::_TempPrivateRoomName = "RoomJoin";
  PlayerData::_TempCreatedPrivateRoom = "RoomMine";
  engine::Log::SetEnabled(true);
  engine::LogCapture log;
  FriendController::ChatPublic("Connect master ");
  Pump();
  EXPECT_TRUE(log.Contains("Connect master , RoomJoin, C: RoomMine"));
  EXPECT_TRUE(watcher.published.empty());

  service.publishDebugTraces = true;
  FriendController::ChatPublic("LeftRoom");
  Pump();
  ASSERT_EQ(watcher.published.size(), 1u);
  EXPECT_EQ(watcher.published[0],
            std::make_pair(service.ROOMDEBUG, std::string("LeftRoom, RoomJoin, C: RoomMine")));
}

}  // namespace
}  // namespace friendtest
