#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cloud/NetworkControllerChat.h"
#include "core/SceneEnums.h"
#include "engine/script/TestDriver.h"
#include "friends/FriendChallengeHost.h"
#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"
#include "friends/InviteRoomPopup.h"
#include "online/ConnectPlayerPopup.h"
#include "online/OnlineSelectUI.h"
#include "tests/online/game/DuelWorld.h"

namespace friendtest {
namespace {

using onlinetest::BootedSide;
using List = std::vector<std::string>;
using S = SceneEnums::SceneID;

FriendController& Friends() {
  return *FriendController::Held();
}
bool Has(const List& list, const std::string& identity) {
  return std::find(list.begin(), list.end(), identity) != list.end();
}

// Two whole games on every hosted service, each with its friend service signed in to the
// back-end and connected to the chat.
class FriendDuel : public onlinetest::Duel {
 protected:
  FriendDuel() : Duel(true) {}

  void SetUp() override {
    ASSERT_TRUE(RunUntil(Ready, Ready, 30)) << "both friend services come up";
    a.Run([&] { aliceIdentity = FriendController::GetPlayerDisplayName(); });
    b.Run([&] { bobIdentity = FriendController::GetPlayerDisplayName(); });
  }
  static bool Ready(BootedSide&) {
    FriendController* service = FriendController::Held();
    NetworkControllerChat* chat = NetworkControllerChat::Held();
    return service && service->chatClient() && service->chatClient()->CanChat() && chat &&
           chat->chatClient() && chat->chatClient()->CanChat() &&
           service->IsBackendDataReady(BackendDataReadyEnum::Friend) &&
           service->IsBackendDataReady(BackendDataReadyEnum::OtherInvitation) &&
           service->IsBackendDataReady(BackendDataReadyEnum::MyInvitation);
  }
  static bool Click(BootedSide& side, const char* name) {
    engine::TestDriver driver(side.Engine(), BootedSide::kFrame);
    const auto outcome = driver.Click(name);
    EXPECT_TRUE(outcome) << name << ": " << outcome.message;
    return static_cast<bool>(outcome);
  }
  // Both lists of a game's friends, as the friends screen shows them.
  static List Listed() {
    FriendController& f = Friends();
    f.ReAdjustTempVariable();
    List all = f._tempFriendOnline;
    all.insert(all.end(), f._tempFriendOffline.begin(), f._tempFriendOffline.end());
    return all;
  }
  // Reloads each game's friend list from the back-end and waits for it.
  bool ReloadFriends(const List& aliceFriends, const List& bobFriends) {
    a.Run([] { Friends().GetAllFriends(); });
    b.Run([] { Friends().GetAllFriends(); });
    return RunUntil([&](BootedSide&) { return Friends()._tempFriend == aliceFriends; },
                    [&](BootedSide&) { return Friends()._tempFriend == bobFriends; }, 5);
  }
  // Alice asks, Bob sees the request.
  void Request() {
    a.Run([&] { Friends().SendRequestAddFriend(bobIdentity); });
    ASSERT_TRUE(RunUntil(
        [](BootedSide&) { return true; },
        [&](BootedSide&) { return Friends()._tempInvitations == List{aliceIdentity}; }, 5));
    a.Run([&] { EXPECT_EQ(Friends()._tempSentAddFriend, List{bobIdentity}); });
  }
  // Alice asks, Bob accepts, and each sees the other online.
  void BecomeFriends() {
    Request();
    b.Run([&] { Friends().AcceptInvitationFriend(aliceIdentity); });
    ASSERT_TRUE(
        RunUntil([&](BootedSide&) { return Has(Friends()._tempFriendOnline, bobIdentity); },
                 [&](BootedSide&) { return Has(Friends()._tempFriendOnline, aliceIdentity); }, 12));
  }
  // Friends, and a while after the games started: private invitations are taken only after
  // the first seconds of a game.
  void BecomeFriendsForAChallenge() {
    BecomeFriends();
    Run(NetworkControllerChat::kInvitationPacingSeconds);
  }
  static ConnectPlayerPopup::Look LookOf() {
    ConnectPlayerPopup* popup = ConnectPlayerPopup::Find();
    return popup ? popup->CurrentLook() : ConnectPlayerPopup::Look::None;
  }

  std::string aliceIdentity, bobIdentity;
};

TEST_F(FriendDuel, AnAcceptedRequestMakesFriendsOnBothSidesAndTheBackEnd) {
  BecomeFriends();
  a.Run([&] {
    EXPECT_EQ(Listed(), List{bobIdentity});
    EXPECT_TRUE(Friends()._tempSentAddFriend.empty());
  });
  b.Run([&] {
    EXPECT_EQ(Listed(), List{aliceIdentity});
    EXPECT_TRUE(Friends()._tempInvitations.empty());
  });
  EXPECT_TRUE(ReloadFriends({bobIdentity}, {aliceIdentity}));
}

TEST_F(FriendDuel, ARefusedRequestLeavesBothStrangers) {
  Request();
  List replies;
  a.Run([&] {
    FriendController::OnReplyInvitationCome.Connect(
        [&](const std::string& reply) { replies.push_back(reply); });
  });
  b.Run([&] { Friends().RefuseInvitationFriend(aliceIdentity); });
  ASSERT_TRUE(
      RunUntil([&](BootedSide&) { return !replies.empty(); }, [](BootedSide&) { return true; }, 5));
  EXPECT_EQ(replies, List{"1" + bobIdentity});
  a.Run([&] {
    EXPECT_TRUE(Friends()._tempSentAddFriend.empty());
    EXPECT_TRUE(Listed().empty());
  });
  b.Run([&] {
    EXPECT_TRUE(Friends()._tempInvitations.empty());
    EXPECT_TRUE(Listed().empty());
  });
  EXPECT_TRUE(ReloadFriends({}, {}));
}

TEST_F(FriendDuel, UnfriendingEndsTheFriendshipOnBothSides) {
  BecomeFriends();
  a.Run([&] { Friends().Unfriend(bobIdentity); });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return Listed().empty(); },
                       [](BootedSide&) { return Listed().empty(); }, 5));
  Run(1);
  EXPECT_TRUE(ReloadFriends({}, {}));
  // Pings of a former friend no longer list anyone online.
  Run(FriendController::kPingSeconds + 1);
  a.Run([] { EXPECT_TRUE(Listed().empty()); });
  b.Run([] { EXPECT_TRUE(Listed().empty()); });
}

// A friend whose game goes away is reported offline by the chat service.
TEST_F(FriendDuel, AFriendWhoLeavesIsShownOffline) {
  BecomeFriends();
  b.Run([&] { bob.reset(); });
  bool offline = false;
  for (double t = 0; t < 5 && !offline; t += BootedSide::kFrame) {
    world.clock.Advance(static_cast<std::int64_t>(BootedSide::kFrame * 1000));
    a.Run([&] {
      alice->Side().Step(BootedSide::kFrame);
      Friends().ReAdjustTempVariable();
      offline =
          Friends()._tempFriendOffline == List{bobIdentity} && Friends()._tempFriendOnline.empty();
    });
  }
  EXPECT_TRUE(offline);
}

// Alice challenges from a screen without the lobby: a host of her own drives the private
// room, Bob is invited privately once the room exists, and while his popup is open he cannot
// challenge anyone himself.
TEST_F(FriendDuel, AnAcceptedFriendChallengeBringsBothIntoTheMatch) {
  BecomeFriendsForAChallenge();
  a.Run([&] {
    ASSERT_TRUE(Friends().ChallengeFriend(bobIdentity));
    EXPECT_NE(dynamic_cast<FriendChallengeHost*>(Friends().challengeHost()), nullptr);
    EXPECT_EQ(LookOf(), ConnectPlayerPopup::Look::Searching);
  });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return true; },
                       [](BootedSide& s) { return s.PopupShown(InviteRoomPopup::kPopupName); }, 8));
  b.Run([&] {
    // One invitation, the private kind, from Alice.
    EXPECT_EQ(PlayerData::_TempOpponentID, std::string(FriendIdentity::IdPart(aliceIdentity)));
    EXPECT_TRUE(FriendController::BLOCK_CHALLENGE_FRIEND);
    EXPECT_FALSE(Friends().ChallengeFriend(aliceIdentity));
    ASSERT_TRUE(Click(*bob, "AcceptButton"));
  });
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.Hud() != nullptr; },
                       [](BootedSide& s) { return s.Hud() != nullptr; }, 10));
  a.Run([&] {
    EXPECT_EQ(PlayerData::_TempOpponentName, "Bob");
    EXPECT_TRUE(alice->Side().Client().InRoom());
  });
  // Once the invitation popup has gone, friend challenges are open again.
  Run(1);
  b.Run([&] {
    EXPECT_FALSE(FriendController::BLOCK_CHALLENGE_FRIEND);
    EXPECT_TRUE(bob->Side().Client().InRoom());
  });
}

TEST_F(FriendDuel, ARefusedFriendChallengeShowsTheFailureAndLeavesTheRoom) {
  BecomeFriendsForAChallenge();
  a.Run([&] { ASSERT_TRUE(Friends().ChallengeFriend(bobIdentity)); });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return true; },
                       [](BootedSide& s) { return s.PopupShown(InviteRoomPopup::kPopupName); }, 8));
  b.Run([&] { ASSERT_TRUE(Click(*bob, "RefuseButton")); });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return LookOf() == ConnectPlayerPopup::Look::FailInvite; },
                       [](BootedSide&) { return true; }, 5));
  Run(1);
  a.Run([&] {
    EXPECT_FALSE(alice->Side().Client().IsConnected());
    EXPECT_EQ(Friends().challengeHost(), nullptr);
    EXPECT_EQ(Friends().joinState(), nullptr);
    EXPECT_TRUE(alice->On(S::SceneStartMenu));
  });
}

// Leaving the screen before the friend answers ends the challenge and its room: the friend
// who accepts late lands in no empty room.
TEST_F(FriendDuel, LeavingTheScreenEndsAPendingChallenge) {
  BecomeFriendsForAChallenge();
  a.Run([&] { ASSERT_TRUE(Friends().ChallengeFriend(bobIdentity)); });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return true; },
                       [](BootedSide& s) { return s.PopupShown(InviteRoomPopup::kPopupName); }, 8));
  a.Run([&] {
    alice->Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneTrainingSelect));
  });
  Run(0.5);
  a.Run([&] {
    EXPECT_FALSE(alice->Side().Client().IsConnected());
    EXPECT_EQ(Friends().joinState(), nullptr);
  });
  b.Run([&] { ASSERT_TRUE(Click(*bob, "AcceptButton")); });
  Run(5);
  a.Run([&] { EXPECT_EQ(alice->Hud(), nullptr); });
  b.Run([&] { EXPECT_EQ(bob->Hud(), nullptr); });
}

// In the online lobby the lobby's own host drives the challenge: one private state on the
// connection.
TEST_F(FriendDuel, AFriendChallengeFromTheLobbyUsesTheLobbysHost) {
  BecomeFriendsForAChallenge();
  a.Run([&] {
    ASSERT_TRUE(Click(*alice, "ModeButtonOnline"));
    engine::TestDriver(alice->Engine(), BootedSide::kFrame).StepFrames(3);
    ASSERT_NE(OnlineSelectUI::Instance(), nullptr);
    OnlineSelectUI::Instance()->ChangeState(RoomType::Private);
    ASSERT_TRUE(Friends().ChallengeFriend(bobIdentity));
    EXPECT_EQ(Friends().challengeHost(), OnlineSelectUI::Instance()->host.get());
  });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return true; },
                       [](BootedSide& s) { return s.PopupShown(InviteRoomPopup::kPopupName); }, 8));
  b.Run([&] { ASSERT_TRUE(Click(*bob, "AcceptButton")); });
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.Hud() != nullptr; },
                       [](BootedSide& s) { return s.Hud() != nullptr; }, 10));
}

TEST_F(FriendDuel, OnlyAnOnlineFriendCanBeChallenged) {
  a.Run([&] {
    EXPECT_FALSE(Friends().ChallengeFriend(bobIdentity)) << "a stranger";
    Friends()._tempFriendOffline = {bobIdentity};
    EXPECT_FALSE(Friends().ChallengeFriend(bobIdentity)) << "an offline friend";
    EXPECT_FALSE(Friends().ChallengeFriend("nohash"));
    EXPECT_EQ(Friends().challengeHost(), nullptr);
    EXPECT_FALSE(alice->Side().Client().IsConnected());
  });
}

}  // namespace
}  // namespace friendtest
