/*
 * Runs a FriendController among simulated players and checks what each friend message does to its
 * lists, its stored user data, the back-end friends and the events it raises. A peer sends a
 * message over chat, the service handles it, and the test compares all these places, since they
 * must agree. Much of the work ends in callbacks, so a test calls Pump, Until or Wait before it
 * looks. The service's _temp lists are read and sometimes set directly to reach a state quickly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FriendWorld.h"
#include "engine/core/Signal.h"

namespace friendtest {
namespace {

using List = std::vector<std::string>;
using T = CloudMsgEnums::Type;

// Counts the raises of the service's events while a test runs.
struct EventLog {
  // The handlers hold this, so a log must stay where it was made: a copy would leave them writing
  // to the first one.
  EventLog() {
    handles = {FriendController::OnOtherInvitationCome.Connect(
                   [this](const std::string& s) { otherInvitations.push_back(s); }),
               FriendController::OnReplyInvitationCome.Connect(
                   [this](const std::string& s) { replies.push_back(s); }),
               FriendController::OnInvitationCountChange.Connect([this] { ++countChanges; }),
               FriendController::OnRefresh.Connect([this] { ++refreshes; }),
               FriendController::OnGetAllPlayerComplete.Connect(
                   [this](const List&) { ++directoryLoads; })};
  }
  // The signals belong to the class and not to one service, so they outlive the test. A handler
  // left connected would write into a log that is gone.
  ~EventLog() {
    for (engine::Connection& handle : handles) handle.Disconnect();
  }
  std::vector<engine::Connection> handles;
  List otherInvitations, replies;
  int countChanges = 0, refreshes = 0, directoryLoads = 0;
};

class FriendMessages : public FriendWorld {
 protected:
  // Ann joins before the service starts, so she is already there when it comes up. Her identity is
  // "Ann#21" throughout these tests.
  void SetUp() override {
    FriendWorld::SetUp();
    ann = &AddPeer("21", "Ann");
    service = &StartService();
  }
  // The player's own user data and back-end friends, read through a peer.
  std::map<std::string, std::string> MyData() { return UserData(*ann, service->myID); }
  // The callback fills a local list by reference, so Pump has to run before the return for the
  // answer to be in it.
  List MyFriends() {
    List names;
    HostedServices::Backend().GetFriendsList(
        [&](const std::vector<hosted::FriendInfo>& friends) {
          for (const auto& f : friends) names.push_back(f.titleDisplayName);
        },
        nullptr);
    Pump();
    return names;
  }
  // The friends the screens list: online ones, then offline ones (Ann is connected, so her
  // status soon moves her online).
  List Listed() {
    // Takes friends who are online out of the offline list first, so that nobody appears twice in
    // the joined list.
    service->ReAdjustTempVariable();
    List all = service->_tempFriendOnline;
    all.insert(all.end(), service->_tempFriendOffline.begin(), service->_tempFriendOffline.end());
    return all;
  }
  // Makes Ann a friend of the player on both sides, as an accepted request does.
  void BefriendAnn() {
    // The player's side goes through the service and Ann's side through her own back-end client.
    // Her call reports done on an error as well, so the helper does not wait for an answer that
    // never comes.
    service->AddFriend(ann->Identity());
    OnPeerBackend(*ann, [&](hosted::BackendClient& b, auto done) {
      b.AddFriendByTitleDisplayName("Me#" + myId, done,
                                    [done](const hosted::BackendErrorInfo&) { done(); });
    });
    Pump();
    // Loads the friends anew, as the wait below is for the list that comes from the back end.
    // ASSERT_TRUE works only in a function that returns void.
    service->GetAllFriends();
    ASSERT_TRUE(Until([&] { return service->_tempFriend == List{"Ann#21"}; }));
  }

  Peer* ann = nullptr;
  FriendController* service = nullptr;
};

// A repeated request is stored and listed once, yet each arrival raises both events. Whoever
// listens must therefore cope with the same identity twice.
TEST_F(FriendMessages, ARequestIsStoredListedOnceAndAnnounced) {
  EventLog events;
  Send(*ann, T::RequestMakeFriend);
  Send(*ann, T::RequestMakeFriend);
  EXPECT_EQ(service->_tempInvitations, (List{"Ann#21"}));
  EXPECT_EQ(events.otherInvitations, (List{"Ann#21", "Ann#21"}));
  EXPECT_EQ(events.countChanges, 2);
  EXPECT_EQ(MyData(), (std::map<std::string, std::string>{{"Ann#21", "reqMkFr"}}));
  // A new nickname renames the waiting request in place.
  ann->nickName = "Anna";
  Send(*ann, T::RequestMakeFriend);
  EXPECT_EQ(service->_tempInvitations, (List{"Anna#21"}));
}

struct DroppedCase {
  const char* name;
  // A plain function pointer, so the cases can use only lambdas without captures.
  void (*forge)(Data& data);
  bool raw = false;  // the text sent is not a record
};

class DroppedMessage : public FriendMessages, public testing::WithParamInterface<DroppedCase> {};

// Only the chat sender is trusted; records that name someone else, or that cannot make an
// identity, or that carry no friend message, change nothing.
TEST_P(DroppedMessage, ChangesNothing) {
  EventLog events;
  // Starts from a record the service would accept, so the one field that forge changes is the sole
  // reason for the drop.
  Data data = Record(*ann, T::RequestMakeFriend);
  GetParam().forge(data);
  const std::string text = GetParam().raw ? "not a record" : data.ToJson();
  // The chat itself takes the message; it is the service that has to ignore it.
  EXPECT_TRUE(ann->chat->SendPrivateMessage(myId, text));
  Pump();
  EXPECT_TRUE(service->_tempInvitations.empty());
  EXPECT_TRUE(events.otherInvitations.empty());
  EXPECT_EQ(events.countChanges, 0);
  EXPECT_TRUE(MyData().empty());
}

// Each case spoils one thing. The dot matters because stored keys use one to mark a sent request,
// as in "Ann#21.Send". The player's own id is read inside the lambda, so when the test runs and
// not when this table is built.
INSTANTIATE_TEST_SUITE_P(
    Friends, DroppedMessage,
    testing::Values(DroppedCase{"AnotherSenderInTheRecord", [](Data& d) { d.userId = "22"; }},
                    DroppedCase{"ThePlayersOwnIdInTheRecord",
                                [](Data& d) { d.userId = std::to_string(PlayerData::UniqueId()); }},
                    DroppedCase{"ADotInTheNickname", [](Data& d) { d.nickName = "Ann.Send"; }},
                    DroppedCase{"AnEmptyNickname", [](Data& d) { d.nickName.clear(); }},
                    DroppedCase{"ANicknameTooLongForADisplayName",
                                [](Data& d) { d.nickName = std::string(70, 'a'); }},
                    DroppedCase{"AnInvitationType", [](Data& d) { d.msgType = "0"; }},
                    DroppedCase{"AnUnknownType", [](Data& d) { d.msgType = "x"; }},
                    DroppedCase{"NoRecordAtAll", [](Data&) {}, true}),
    [](const testing::TestParamInfo<DroppedCase>& p) { return p.param.name; });

TEST_F(FriendMessages, ARequestFromTheOwnConnectionChangesNothing) {
  EventLog events;
  // The chat service copies what the player sends to the player's own connections.
  ASSERT_TRUE(service->SendChatMessage(myId, T::RequestMakeFriend));
  Pump();
  EXPECT_TRUE(service->_tempInvitations.empty());
  EXPECT_EQ(events.countChanges, 0);
  EXPECT_TRUE(MyData().empty());
}

TEST_F(FriendMessages, AcceptingMakesAFriendClearsTheRequestAndAnswersOnce) {
  Send(*ann, T::RequestMakeFriend);
  // Makes sure the request was really stored, as otherwise the empty user data further down would
  // prove nothing.
  ASSERT_EQ(MyData().size(), 1u);
  service->AcceptInvitationFriend("Ann#21");
  Pump();
  EXPECT_TRUE(service->_tempInvitations.empty());
  EXPECT_EQ(Listed(), (List{"Ann#21"}));
  EXPECT_TRUE(MyData().empty());
  EXPECT_EQ(MyFriends(), (List{"Ann#21"}));
  // Ann gets exactly one answer, and it carries the player's own id and nickname, not hers.
  ASSERT_EQ(ann->Of(T::AcceptFriend).size(), 1u);
  EXPECT_EQ(ann->Of(T::AcceptFriend)[0].userId, myId);
  EXPECT_EQ(ann->Of(T::AcceptFriend)[0].nickName, "Me");
}

TEST_F(FriendMessages, RefusingDropsTheRequestAndAnswersOnce) {
  Send(*ann, T::RequestMakeFriend);
  service->RefuseInvitationFriend("Ann#21");
  Pump();
  EXPECT_TRUE(service->_tempInvitations.empty());
  EXPECT_TRUE(service->_tempFriendOffline.empty());
  EXPECT_TRUE(MyData().empty());
  EXPECT_TRUE(MyFriends().empty());
  EXPECT_EQ(ann->Of(T::RefuseFriend).size(), 1u);
  EXPECT_TRUE(ann->Of(T::AcceptFriend).empty());
}

// With no request waiting, both calls do nothing: no friend is added and Ann receives no message
// at all.
TEST_F(FriendMessages, NobodysRequestCanBeAcceptedWithoutHavingArrived) {
  service->AcceptInvitationFriend("Ann#21");
  service->RefuseInvitationFriend("Ann#21");
  Pump();
  EXPECT_TRUE(MyFriends().empty());
  EXPECT_TRUE(ann->received.empty());
}

// The reply is the mark the service puts in front of the identity in its event: "0Ann#21" for an
// accepted request and "1Ann#21" for a refused one.
struct AnswerCase {
  const char* name;
  T answer;
  bool friends;
  const char* reply;
};

class AnswerToARequest : public FriendMessages, public testing::WithParamInterface<AnswerCase> {};

// Sends a request, lets Ann answer and checks that every trace of the request is gone, whichever
// way she decided. Only an acceptance leaves her among the friends.
TEST_P(AnswerToARequest, EndsTheSentRequest) {
  EventLog events;
  service->SendRequestAddFriend(ann->Identity());
  Pump();
  ASSERT_EQ(ann->Of(T::RequestMakeFriend).size(), 1u);
  EXPECT_EQ(service->_tempSentAddFriend, (List{"Ann#21"}));
  // The ".Send" ending tells a request the player sent from one that came in, which is stored
  // under the bare identity.
  EXPECT_EQ(MyData(), (std::map<std::string, std::string>{{"Ann#21.Send", "reqMkFr"}}));

  Send(*ann, GetParam().answer);
  // The event may come before the back end is finished, so a Pump follows before the stored data
  // is read.
  ASSERT_TRUE(Until([&] { return !events.replies.empty(); }));
  Pump();
  EXPECT_EQ(events.replies, (List{std::string(GetParam().reply) + "Ann#21"}));
  EXPECT_TRUE(service->_tempSentAddFriend.empty());
  EXPECT_TRUE(MyData().empty());
  EXPECT_EQ(MyFriends(), GetParam().friends ? List{"Ann#21"} : List{});
  EXPECT_EQ(Listed(), GetParam().friends ? List{"Ann#21"} : List{});
  // The requesting side sends no answer of its own.
  EXPECT_TRUE(ann->Of(T::AcceptFriend).empty());
  EXPECT_TRUE(ann->Of(T::RefuseFriend).empty());
}

INSTANTIATE_TEST_SUITE_P(Friends, AnswerToARequest,
                         testing::Values(AnswerCase{"Accepted", T::AcceptFriend, true, "0"},
                                         AnswerCase{"Refused", T::RefuseFriend, false, "1"}),
                         [](const testing::TestParamInfo<AnswerCase>& p) { return p.param.name; });

// A request sent in an earlier run is known from the stored keys, not only from the list.
TEST_F(FriendMessages, AnAcceptanceOfARequestStoredEarlierCounts) {
  // Writes the key straight to the back end, past the service, so the list of sent requests stays
  // empty and only the stored key can vouch for the request.
  HostedServices::Backend().UpdateUserData({{"Ann#21.Send", "reqMkFr"}}, {}, nullptr, nullptr);
  Pump();
  ASSERT_TRUE(service->_tempSentAddFriend.empty());
  Send(*ann, T::AcceptFriend);
  ASSERT_TRUE(Until([&] { return MyFriends() == List{"Ann#21"}; }));
  EXPECT_TRUE(MyData().empty());
}

// An acceptance is no way into someone's friend list: without a request of the player's,
// nothing happens.
TEST_F(FriendMessages, AnAnswerToARequestNeverSentIsDropped) {
  EventLog events;
  Send(*ann, T::AcceptFriend);
  Send(*ann, T::RefuseFriend);
  // There is no event to wait for when nothing should happen, so the test gives a wrong reaction a
  // second to show itself.
  Wait(1);
  EXPECT_TRUE(events.replies.empty());
  EXPECT_TRUE(MyFriends().empty());
  EXPECT_TRUE(service->_tempFriendOffline.empty());
}

TEST_F(FriendMessages, UnfriendingEndsTheFriendshipOnTheBackEnd) {
  BefriendAnn();
  // Made after the befriending, so that only the events of the unfriend message are counted.
  EventLog events;
  Send(*ann, T::Unfriend);
  Pump();
  EXPECT_TRUE(service->_tempFriend.empty());
  EXPECT_TRUE(service->_tempFriendOffline.empty());
  EXPECT_TRUE(service->_tempFriendOnline.empty());
  // Ann goes back to the end of the directory list, so she can be found there again.
  EXPECT_EQ(service->_tempStrangerAndFriend.back(), "Ann#21");
  EXPECT_EQ(events.otherInvitations, (List{"Ann#21"}));
  EXPECT_TRUE(MyFriends().empty());
  EXPECT_TRUE(ann->Of(T::Unfriend).empty()) << "no answer to an unfriend message";
}

// The back-end friend is found by id: a friend who renamed since is removed too.
TEST_F(FriendMessages, ThePlayerUnfriendsARenamedFriend) {
  BefriendAnn();
  // Ann renames herself on the back end only. The service still lists her as "Ann#21", so the
  // names differ and only the id 21 matches.
  OnPeerBackend(*ann, [&](hosted::BackendClient& b, auto done) {
    b.UpdateUserTitleDisplayName(
        "Anna#21", [done](const std::string&) { done(); },
        [done](const hosted::BackendErrorInfo&) { done(); });
  });
  service->Unfriend("Ann#21");
  Pump();
  EXPECT_TRUE(service->_tempFriend.empty());
  EXPECT_EQ(ann->Of(T::Unfriend).size(), 1u);
  EXPECT_TRUE(MyFriends().empty());
}

TEST_F(FriendMessages, PingsComeFromFriendsOnly) {
  EventLog events;
  Send(*ann, T::CheckRoute);
  EXPECT_TRUE(service->_tempFriendOnline.empty()) << "a stranger is never listed online";
  EXPECT_EQ(events.refreshes, 0);
  BefriendAnn();
  // Puts Ann offline by hand, whatever her status reports did before, so that the move to the
  // online list can come from the ping.
  service->_tempFriendOnline.clear();
  service->_tempFriendOffline = {"Ann#21"};
  Send(*ann, T::CheckRoute);
  EXPECT_EQ(service->_tempFriendOnline, (List{"Ann#21"}));
  EXPECT_TRUE(service->_tempFriendOffline.empty());
  EXPECT_GE(events.refreshes, 1);
}

TEST_F(FriendMessages, EveryFiveSecondsEachFriendIsPinged) {
  BefriendAnn();
  ann->received.clear();
  // Two periods and half a second hold two pings, or three when the first falls within the opening
  // half second. The timer's position at the start is not known, hence the range below.
  Wait(FriendController::kPingSeconds * 2 + 0.5);
  const std::vector<Data> pings = ann->Of(T::CheckRoute);
  ASSERT_GE(pings.size(), 2u);
  EXPECT_LE(pings.size(), 3u);
  EXPECT_EQ(pings[0].userId, myId);
  EXPECT_EQ(pings[0].nickName, "Me");
  EXPECT_EQ(pings[0].difficulty, 0);
}

// The id 12 is also the start of 123 and 1234, so a match on part of an id would move the wrong
// friend. Status 5 brings Bob online, and status 0 sends Cid offline. Ann is offline already and
// must not be listed a second time.
TEST_F(FriendMessages, AStatusReportMovesOnlyTheFriendWithThatExactId) {
  service->_tempFriendOffline = {"Ann#123", "Bob#12"};
  service->_tempFriendOnline = {"Cid#1234"};
  service->OnStatusUpdate("12", 5, false, "");
  EXPECT_EQ(service->_tempFriendOffline, (List{"Ann#123"}));
  EXPECT_EQ(service->_tempFriendOnline, (List{"Cid#1234", "Bob#12"}));
  service->OnStatusUpdate("123", 0, false, "");
  service->OnStatusUpdate("1234", 0, false, "");
  EXPECT_EQ(service->_tempFriendOffline, (List{"Ann#123", "Cid#1234"}));
}

// A public refresh reloads the directory and the rating leaderboard once per batch, however
// many arrived; the player's own refresh is not one.
TEST_F(FriendMessages, PublicRefreshesReloadTheDirectoryOncePerBatch) {
  Peer& bob = AddPeer("22", "Bob");
  EventLog events;
  const Data refresh = Record(bob, T::Refresh);
  // All three go out before the Pump, so the service meets them as one batch.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(
        bob.chat->PublishMessage(FriendController::PlayerList_PublicRoom, refresh.ToJson()));
  Pump();
  EXPECT_EQ(events.directoryLoads, 1);
  // The player's own refresh comes over the same public room, and the count must stay at one.
  ASSERT_TRUE(service->SendPublicMessage(T::Refresh));
  Pump();
  EXPECT_EQ(events.directoryLoads, 1);
}

// A private refresh reloads the directory a little later, adding only; refreshes that come
// meanwhile ride on the same reload.
TEST_F(FriendMessages, PrivateRefreshesAddToTheDirectoryOnceTheyAreDue) {
  EventLog events;
  // No peer has the id 5. If the reload replaced the list, this entry would vanish; as it only
  // adds, the entry stays in front.
  service->_tempStrangerAndFriend = {"Old#5"};
  Send(*ann, T::Refresh);
  Send(*ann, T::Refresh);
  // Half a second more than the delay, so the reload is due and has time to finish. Two refreshes
  // went out, but only one reload is counted.
  Wait(FriendController::kRefreshDelaySeconds + 0.5);
  EXPECT_EQ(events.refreshes, 1);
  EXPECT_EQ(service->_tempStrangerAndFriend.front(), "Old#5");
  // The player's own identity was not in the list before, so finding it shows that the directory
  // was really loaded.
  EXPECT_NE(std::find(service->_tempStrangerAndFriend.begin(),
                      service->_tempStrangerAndFriend.end(), "Me#" + myId),
            service->_tempStrangerAndFriend.end());
}

}  // namespace
}  // namespace friendtest
