/*
 * Drives the room service and its clients together over an in-process transport, with a clock the
 * tests move by hand. A test connects peers, issues requests and calls world.Settle() to let
 * frames travel both ways; until then a request has no visible result. It then reads the peer's
 * recorder for callbacks, its event list for room events, or the service's own counts. Fault
 * hooks, a raw protocol member and custom service settings cover what ordinary clients do not
 * bring about.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Log.h"
#include "hosted/realtime/RoomProtocol.h"
#include "tests/hosted/realtime/RoomWorld.h"

namespace hosted::realtime {
namespace {

using testing::RoomWorld;
using Calls = std::vector<std::string>;
using Peer = RoomWorld::Peer;

constexpr std::uint8_t kFill = 0;
// Fits the rooms made by NormalRoom("2", "Boolean"), which expose both keys to the lobby.
const char* const kBooleanFilter = R"(C1 = "2" AND C2 = "Boolean")";

bool Has(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class RoomServiceTest : public ::testing::Test {
 protected:
  // Connects a new client and puts it in a fresh normal room of its own.
  Peer& Host(const std::string& nick, const std::string& room,
             RoomOptions options = RoomWorld::NormalRoom("2", "Boolean")) {
    // The world holds its peers through pointers, so this reference stays valid while further
    // peers are added.
    Peer& p = world.Add(nick);
    world.Connect(p);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(p.client->CreateRoom(room, options, RoomWorld::OnlineLobby()));
    world.Settle();
    EXPECT_TRUE(p.client->InRoom());
    // Removes the callbacks of connecting and creating. The event list is not cleared, so tests
    // that look at events clear it themselves.
    p.recorder->Take();
    return p;
  }
  Peer& Connected(const std::string& nick) {
    Peer& p = world.Add(nick);
    world.Connect(p);
    p.recorder->Take();
    return p;
  }
  // Expects a client outside any room; one already in a room would yield true whatever the join
  // did. The recorder is left alone so that the caller can read why a join failed.
  bool JoinRandom(Peer& p, const std::string& filter = kBooleanFilter) {
    p.client->JoinRandomRoom(filter, 2, MatchmakingMode::FillRoom, RoomWorld::OnlineLobby());
    world.Settle();
    return p.client->InRoom();
  }

  RoomWorld world;
};

TEST_F(RoomServiceTest, ConnectAndCreateFollowTheCallbackOrder) {
  Peer& a = world.Add("Ann");
  a.client->ConnectUsingSettings();
  EXPECT_FALSE(a.client->IsConnected()) << "connecting is asynchronous";
  world.Settle();
  EXPECT_EQ(a.recorder->Take(), (Calls{"ConnectedToMaster"}));
  EXPECT_TRUE(a.client->IsConnected());
  EXPECT_FALSE(a.client->IsMasterClient()) << "online outside a room";
  EXPECT_EQ(a.client->LocalPlayer().actorNumber, -1);
  EXPECT_EQ(a.client->CloudRegion(), "asia");

  ASSERT_TRUE(a.client->CreateRoom("Room1", RoomWorld::NormalRoom("2", "Chronometer"),
                                   RoomWorld::OnlineLobby()));
  world.Settle();
  EXPECT_EQ(a.recorder->Take(), (Calls{"CreatedRoom", "JoinedRoom"}));
  const Room* room = a.client->CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->name, "Room1");
  EXPECT_EQ(room->maxPlayers, 2);
  EXPECT_EQ(room->PlayerCount(), 1);
  EXPECT_EQ(a.client->LocalPlayer().actorNumber, 1);
  EXPECT_TRUE(a.client->IsMasterClient());
  ASSERT_NE(room->GetText("C2"), nullptr);
  EXPECT_EQ(*room->GetText("C2"), "Chronometer");
  // GetInt returns a pointer, which tells an absent key from the stored value 0 that is expected
  // here.
  ASSERT_NE(room->GetInt("QuestionType"), nullptr);
  EXPECT_EQ(*room->GetInt("QuestionType"), 0);
}

TEST_F(RoomServiceTest, RandomJoinTakesTheOldestMatchingRoom) {
  // RoomOld and RoomMid both fit the filter and have a free place, so age decides between them.
  // RoomOther differs in C2 and cannot match.
  Host("Old", "RoomOld");
  Host("Mid", "RoomMid");
  Host("Other", "RoomOther", RoomWorld::NormalRoom("2", "Chronometer"));
  Peer& d = Connected("Dee");
  ASSERT_TRUE(JoinRandom(d));
  EXPECT_EQ(d.client->CurrentRoom()->name, "RoomOld");
  EXPECT_EQ(d.client->LocalPlayer().actorNumber, 2);
  EXPECT_FALSE(d.client->IsMasterClient());
  const Player* master = d.client->CurrentRoom()->GetPlayer(1);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->nickName, "Old");
  EXPECT_TRUE(master->isMasterClient);
  // peers[0] is Old, the first one added. Host() emptied its recorder, so the entry of actor 2 is
  // all it may hold.
  EXPECT_EQ(world.peers[0]->recorder->Take(), (Calls{"PlayerEntered:2"}));
}

// Each case changes one thing of an otherwise matching room (or of the request).
TEST_F(RoomServiceTest, RandomJoinEligibility) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(RoomOptions&, TypedLobby&);
    const char* filter;
    bool joins;
  };
  // The extra key C0 does no harm because a filter looks only at the keys it names. The size has
  // to be equal: a room for three is refused to a request for two although it has places left.
  const Case cases[] = {
      {"matching", [](RoomOptions&, TypedLobby&) {}, kBooleanFilter, true},
      {"empty filter", [](RoomOptions&, TypedLobby&) {}, "", true},
      {"lower-case and", [](RoomOptions&, TypedLobby&) {}, R"(C1 = "2" and C2 = "Boolean")", true},
      {"other operations still meet",
       [](RoomOptions& o, TypedLobby&) { o.customRoomProperties["C0"] = std::string("01"); },
       kBooleanFilter, true},
      {"invisible", [](RoomOptions& o, TypedLobby&) { o.isVisible = false; }, kBooleanFilter,
       false},
      {"closed", [](RoomOptions& o, TypedLobby&) { o.isOpen = false; }, kBooleanFilter, false},
      {"three players", [](RoomOptions& o, TypedLobby&) { o.maxPlayers = 3; }, kBooleanFilter,
       false},
      {"default lobby", [](RoomOptions&, TypedLobby& l) { l = TypedLobby::Default(); },
       kBooleanFilter, false},
      {"key not exposed",
       [](RoomOptions& o, TypedLobby&) { o.customRoomPropertiesForLobby = {"C1"}; }, kBooleanFilter,
       false},
      {"text compares case-sensitively", [](RoomOptions&, TypedLobby&) {},
       R"(C1 = "2" AND C2 = "boolean")", false},
      {"other difficulty", [](RoomOptions&, TypedLobby&) {}, R"(C1 = "1" AND C2 = "Boolean")",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, since a room left over from an earlier case could satisfy the
    // join.
    RoomWorld w;
    Peer& host = w.Add("Host");
    w.Connect(host);
    RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
    TypedLobby lobby = RoomWorld::OnlineLobby();
    c.change(options, lobby);
    host.client->CreateRoom("Room", options, lobby);
    Peer& joiner = w.Add("Joiner");
    w.Connect(joiner);
    joiner.recorder->Take();
    // The request names the online lobby whatever the case did to the room's lobby, which is why
    // the room in the default lobby is not found.
    joiner.client->JoinRandomRoom(c.filter, 2, MatchmakingMode::FillRoom, RoomWorld::OnlineLobby());
    w.Settle();
    EXPECT_EQ(joiner.client->InRoom(), c.joins);
    if (!c.joins) {
      EXPECT_EQ(joiner.recorder->Take(), (Calls{"JoinRandomFailed:6:no match"}));
    }
  }
}

TEST_F(RoomServiceTest, MalformedFilterFailsTheRandomJoin) {
  // This room fits the well-formed filter, so a parser that skipped the part it could not read
  // would let the join succeed.
  Host("Host", "Room");
  Peer& j = Connected("Joiner");
  for (const char* bad : {R"(C1 = 2)", R"(C1 = "2" OR C2 = "Boolean")", R"(C1 = "2"; DROP)",
                          R"(C1 LIKE "2")", R"(= "2")", R"(C1 = "2" AND)"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(JoinRandom(j, bad));
    // Code 7 keeps a filter that cannot be read apart from code 6, a good filter that finds no
    // room.
    EXPECT_EQ(j.recorder->Take(), (Calls{"JoinRandomFailed:7:invalid filter"}));
  }
}

TEST_F(RoomServiceTest, TwoJoinersCannotTakeOneLastSlot) {
  Peer& host = Host("Host", "Room");
  Peer& b = Connected("B");
  Peer& c = Connected("C");
  // Both requests are issued before Settle(), so the service has to decide between two that are
  // under way. The host holds one of two places: b's request takes the other, and c's then finds
  // the room full.
  b.client->JoinRandomRoom(kBooleanFilter, 2, MatchmakingMode::FillRoom, RoomWorld::OnlineLobby());
  c.client->JoinRandomRoom(kBooleanFilter, 2, MatchmakingMode::FillRoom, RoomWorld::OnlineLobby());
  world.Settle();
  EXPECT_TRUE(b.client->InRoom());
  EXPECT_FALSE(c.client->InRoom());
  EXPECT_EQ(c.recorder->Take(), (Calls{"JoinRandomFailed:6:no match"}));
  EXPECT_EQ(host.client->CurrentRoom()->PlayerCount(), 2);
}

TEST_F(RoomServiceTest, CreateAndJoinFailures) {
  Peer& host = Host("Host", "Room");
  Peer& b = world.Add("B");
  // Set before connecting because the user id travels in the hello. The expected users further
  // down are compared with it.
  b.client->SetUserId("200");
  world.Connect(b);
  b.recorder->Take();
  b.client->CreateRoom("Room", RoomWorld::NormalRoom("2", "Boolean"), RoomWorld::OnlineLobby());
  world.Settle();
  EXPECT_EQ(b.recorder->Take(), (Calls{"CreateRoomFailed:2:name exists"}));
  b.client->JoinRoom("Nowhere");
  world.Settle();
  EXPECT_EQ(b.recorder->Take(), (Calls{"JoinRoomFailed:3:does not exist"}));

  host.client->SetRoomOpen(false);
  world.Settle();
  b.client->JoinRoom("Room");
  world.Settle();
  EXPECT_EQ(b.recorder->Take(), (Calls{"JoinRoomFailed:5:closed"}));
  // Reopened first, so that the next refusal comes from hiding the room and not from its being
  // closed.
  host.client->SetRoomOpen(true);
  host.client->SetRoomVisible(false);  // hidden: only the users it expects may join by name
  world.Settle();
  b.client->JoinRoom("Room");
  world.Settle();
  // A hidden room gives the same code and text as a name that was never used, so the answer does
  // not tell that the room exists.
  EXPECT_EQ(b.recorder->Take(), (Calls{"JoinRoomFailed:3:does not exist"}));
  ASSERT_TRUE(host.client->SetExpectedUsers({"200"}));
  world.Settle();
  b.client->JoinRoom("Room");
  world.Settle();
  EXPECT_EQ(b.recorder->Take(), (Calls{"JoinedRoom"}));
  EXPECT_FALSE(b.client->CurrentRoom()->isVisible);

  // Made visible again so that c fails for lack of room: the host and b fill two of two places.
  host.client->SetRoomVisible(true);
  Peer& c = Connected("C");
  c.client->JoinRoom("Room");
  world.Settle();
  EXPECT_EQ(c.recorder->Take(), (Calls{"JoinRoomFailed:4:full"}));

  // b is in a room, so the client refuses by itself: it returns false and still reports code 1
  // through the callback.
  EXPECT_FALSE(b.client->CreateRoom("Another", {}, {}));
  world.Settle();
  EXPECT_EQ(b.recorder->Take(), (Calls{"CreateRoomFailed:1:not allowed"}));
}

TEST_F(RoomServiceTest, GameVersionsAndRegionsAreSeparateWorlds) {
  Host("Host", "Room");
  Peer& newer = world.Add("Newer");
  // Has to be changed before Connect(), since the game version is sent with the hello.
  newer.client->Settings().gameVersion = "1.1";
  world.Connect(newer);
  EXPECT_FALSE(JoinRandom(newer));
  newer.client->JoinRoom("Room");
  world.Settle();
  // The list begins with ConnectedToMaster because this peer came from world.Add(); Connected()
  // would have dropped that entry.
  EXPECT_EQ(newer.recorder->Take(), (Calls{"ConnectedToMaster", "JoinRandomFailed:6:no match",
                                           "JoinRoomFailed:3:does not exist"}));
  Peer& elsewhere = world.Add("Elsewhere");
  elsewhere.client->Settings().fixedRegion = "";  // the default region, not "asia"
  world.Connect(elsewhere);
  EXPECT_EQ(elsewhere.client->CloudRegion(), "eu");
  // The game version is the same as the host's here, so the region alone keeps the room out of
  // reach.
  EXPECT_FALSE(JoinRandom(elsewhere));
}

TEST_F(RoomServiceTest, PlayerTimeToLiveKeepsTheSlotOfAnInactiveActor) {
  RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
  options.playerTtl = 1000;
  Peer& host = Host("Host", "Room", options);
  Peer& b = Connected("B");
  b.client->JoinRoom("Room");
  world.Settle();
  host.recorder->Take();
  b.client->Disconnect();
  world.Settle();
  EXPECT_EQ(host.recorder->Take(), (Calls{"PlayerLeft:2"})) << "the others learn at once";
  // Clients no longer count the inactive actor, but the service does: one active and one inactive
  // member fill both places, hence "full" for the next joiner.
  EXPECT_EQ(host.client->CurrentRoom()->PlayerCount(), 1);

  Peer& c = Connected("C");
  c.client->JoinRoom("Room");
  world.Settle();
  EXPECT_EQ(c.recorder->Take(), (Calls{"JoinRoomFailed:4:full"})) << "the slot is kept";
  // Advancing by exactly the time-to-live of 1000 ms is enough to free the slot.
  world.Advance(1000);
  c.client->JoinRoom("Room");
  world.Settle();
  EXPECT_EQ(c.recorder->Take(), (Calls{"JoinedRoom"}));
  EXPECT_EQ(c.client->LocalPlayer().actorNumber, 3) << "actor numbers are never reused";
}

TEST_F(RoomServiceTest, WithoutTimeToLiveALeaverIsRemovedAtOnce) {
  Peer& host = Host("Host", "Room");
  Peer& b = Connected("B");
  b.client->JoinRoom("Room");
  world.Settle();
  b.client->LeaveRoom(true);  // asks to stay inactive, but the room keeps nobody
  world.Settle();
  // Leaving a room keeps the connection and returns the client to the master, so ConnectedToMaster
  // is reported again without a new connect.
  EXPECT_EQ(b.recorder->Take(), (Calls{"JoinedRoom", "LeftRoom", "ConnectedToMaster"}));
  EXPECT_TRUE(b.client->IsConnected());
  EXPECT_EQ(b.client->LocalPlayer().actorNumber, -1);
  // Asks the service itself. A room is found by app id, game version and region before its name,
  // since the same name may exist in each such world.
  auto members = world.service->Members("app", "1.0", "asia", "Room");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].actor, 1);
  b.client->JoinRoom("Room");
  world.Settle();
  EXPECT_EQ(b.client->LocalPlayer().actorNumber, 3);
  EXPECT_EQ(host.recorder->Take(), (Calls{"PlayerEntered:2", "PlayerLeft:2", "PlayerEntered:3"}));
}

TEST_F(RoomServiceTest, EmptyRoomLivesForItsTimeToLiveThenFreesItsName) {
  RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
  options.emptyRoomTtl = 500;
  Peer& host = Host("Host", "Room", options);
  host.client->LeaveRoom(false);
  world.Settle();
  // The room has no members left but still exists, and it holds its name, so the create that
  // follows is refused.
  EXPECT_EQ(world.service->RoomCount(), 1u);
  host.client->CreateRoom("Room", options, RoomWorld::OnlineLobby());
  world.Settle();
  EXPECT_EQ(host.recorder->Take(),
            (Calls{"LeftRoom", "ConnectedToMaster", "CreateRoomFailed:2:name exists"}));
  // At exactly 500 ms the room goes, and the same create succeeds afterwards.
  world.Advance(500);
  EXPECT_EQ(world.service->RoomCount(), 0u);
  host.client->CreateRoom("Room", options, RoomWorld::OnlineLobby());
  world.Settle();
  EXPECT_EQ(host.recorder->Take(), (Calls{"CreatedRoom", "JoinedRoom"}));
}

TEST_F(RoomServiceTest, MasterSwitchesBeforeTheOthersHearOfTheLeave) {
  RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
  options.maxPlayers = 3;
  options.playerTtl = 5000;
  Peer& a = Host("A", "Room", options);
  Peer& b = Connected("B");
  Peer& c = Connected("C");
  b.client->JoinRoom("Room");
  world.Settle();
  c.client->JoinRoom("Room");
  world.Settle();
  // Reads the client's state from inside the callback. Checking after Settle() would not show
  // whether the new master was already in place when the others heard of the leave.
  struct Probe : RealtimeCallbackTarget {
    RealtimeClient* client = nullptr;
    bool wasMaster = false;
    int masterId = 0;
    void OnPlayerLeftRoom(const Player&) override {
      wasMaster = client->IsMasterClient();
      masterId = client->CurrentRoom()->masterClientId;
    }
  } pb, pc;
  pb.client = b.client.get();
  pc.client = c.client.get();
  b.client->AddCallbackTarget(&pb);
  c.client->AddCallbackTarget(&pc);
  a.client->Disconnect();  // with a time-to-live: inactive, still the lowest actor
  world.Settle();
  // The actors are 1, 2 and 3. Actor 1 keeps its slot but is inactive, so the role goes to 2, the
  // lowest one still active.
  EXPECT_TRUE(pb.wasMaster);
  EXPECT_FALSE(pc.wasMaster);
  EXPECT_EQ(pb.masterId, 2);
  EXPECT_EQ(pc.masterId, 2);
  EXPECT_TRUE(c.client->CurrentRoom()->GetPlayer(2)->isMasterClient);
}

// One room, three members, events raised by two of them to every receiver group.
TEST_F(RoomServiceTest, EventsHaveOneOrderPerRoomAndReachTheirReceivers) {
  RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
  options.maxPlayers = 3;
  Peer& a = Host("A", "Room", options);
  Peer& b = Connected("B");
  Peer& c = Connected("C");
  b.client->JoinRoom("Room");
  world.Settle();
  c.client->JoinRoom("Room");
  world.Settle();
  // Removes the join events raised by the service, which reach the listeners as well, so the lists
  // below hold just codes 1 to 6.
  for (auto& p : world.peers) p->events.clear();

  // The content repeats the code, which lets the receiving side check that each event kept its own
  // content.
  const auto raise = [](Peer& p, std::uint8_t code, ReceiverGroup group) {
    EXPECT_TRUE(p.client->RaiseEvent(code, std::any(static_cast<std::int32_t>(code)),
                                     RaiseEventOptions{group}, SendOptions::SendReliable()));
  };
  // Receivers by group: 1, 2 and 6 go to all three members, 3 to b and c because Others leaves out
  // its sender a, and 4 and 5 to the master a. That makes five events for a and four each for b
  // and c.
  raise(a, 1, ReceiverGroup::All);
  raise(b, 2, ReceiverGroup::All);
  raise(a, 3, ReceiverGroup::Others);
  raise(b, 4, ReceiverGroup::MasterClient);
  raise(a, 5, ReceiverGroup::MasterClient);
  raise(c, 6, ReceiverGroup::All);
  world.Settle();

  // Writes each event as code@sender, so "3@1 " is code 3 raised by actor 1.
  const auto codes = [](const Peer& p) {
    std::string s;
    for (const auto& e : p.events)
      s += std::to_string(e.code) + "@" + std::to_string(e.sender) + " ";
    return s;
  };
  // a's events leave before b's within a round (a is serviced first); the order is the one
  // the service handled them in, the same for everyone.
  EXPECT_EQ(codes(a), "1@1 5@1 2@2 4@2 6@3 ");  // "All" is echoed to the sender
  EXPECT_EQ(codes(b), "1@1 3@1 2@2 6@3 ");
  EXPECT_EQ(codes(c), "1@1 3@1 2@2 6@3 ");
  for (const auto& e : c.events) {
    ASSERT_TRUE(e.customData.type() == typeid(std::int32_t));
    EXPECT_EQ(std::any_cast<std::int32_t>(e.customData), e.code);
  }
}

TEST_F(RoomServiceTest, OnlyMembersPresentAtSendTimeReceiveAnEvent) {
  Peer& a = Host("A", "Room");
  Peer& b = Connected("B");
  a.client->RaiseEvent(7, {}, RaiseEventOptions{ReceiverGroup::All}, {});
  a.client->Service();  // the event leaves before the join request
  b.client->JoinRoom("Room");
  world.Settle();
  a.client->RaiseEvent(8, {}, RaiseEventOptions{ReceiverGroup::Others}, {});
  world.Settle();
  std::vector<int> seen;
  // b also gets service events about its own join. Codes from kFirstServiceEventCode upwards
  // belong to the service and are left out, so the rest shows that 7 was missed and 8 received.
  for (const auto& e : b.events) {
    if (e.code < kFirstServiceEventCode) seen.push_back(e.code);
  }
  EXPECT_EQ(seen, (std::vector<int>{8}));
}

TEST_F(RoomServiceTest, ServiceEventsReachTheListenersToo) {
  Peer& a = Host("A", "Room");
  // Removes what a received for its own join, so the two events counted below are b's join and b's
  // leave.
  a.events.clear();
  Peer& b = Connected("B");
  b.client->JoinRoom("Room");
  world.Settle();
  b.client->LeaveRoom(false);
  world.Settle();
  ASSERT_EQ(a.events.size(), 2u);
  EXPECT_EQ(a.events[0].code, kEventActorJoined);
  EXPECT_EQ(a.events[0].sender, 2);
  EXPECT_EQ(a.events[1].code, kEventActorLeft);
  EXPECT_FALSE(a.events[1].customData.has_value());
}

struct Answer {
  float answerNumber = 0;
  bool isCorrect = false;
  std::int32_t actorNumber = 0;
};

// Both ends need this registration: the sender to write the content, the receiver to read it back
// under the same code 65.
void RegisterAnswer(RealtimeClient& c) {
  c.RegisterType<Answer>(
      65,
      [](const std::any& v, std::vector<std::uint8_t>& out) {
        const auto& a = std::any_cast<const Answer&>(v);
        // Nine bytes: four for the float, one for the flag, four for the actor number. Copying
        // field by field leaves out the padding the struct has in memory. The numbers keep the
        // machine's own byte order, so both ends must share it.
        out.resize(9);
        std::memcpy(out.data(), &a.answerNumber, 4);
        out[4] = a.isCorrect ? 1 : 0;
        std::memcpy(out.data() + 5, &a.actorNumber, 4);
        return true;
      },
      [](std::span<const std::uint8_t> in) -> std::optional<std::any> {
        // Checked before any copy, since the code below reads up to byte 8. An empty result marks
        // the content as unreadable.
        if (in.size() != 9) return std::nullopt;
        Answer a;
        std::memcpy(&a.answerNumber, in.data(), 4);
        // Just the value 1 reads as true; the other byte values give false.
        a.isCorrect = in[4] == 1;
        std::memcpy(&a.actorNumber, in.data() + 5, 4);
        return a;
      });
}

TEST_F(RoomServiceTest, ContentKeepsItsExactType) {
  Peer& a = Host("A", "Room");
  Peer& b = Connected("B");
  RegisterAnswer(*a.client);
  RegisterAnswer(*b.client);
  b.client->JoinRoom("Room");
  world.Settle();
  // Drops the join events, so that the indexes into b.events line up with those of contents.
  b.events.clear();
  const std::vector<std::any> contents = {std::any{}, std::any(true), std::any(std::int32_t{-1}),
                                          std::any(std::string("Boolean")),
                                          std::any(Answer{12.5f, true, 2})};
  for (const auto& content : contents) {
    EXPECT_TRUE(a.client->RaiseEvent(1, content, {}, {}));
  }
  // Both refusals happen in the client, before anything is sent, so b still counts exactly the
  // five events from the loop.
  EXPECT_FALSE(a.client->RaiseEvent(1, std::any(2.5), {}, {})) << "double is not carried";
  EXPECT_FALSE(a.client->RaiseEvent(200, {}, {}, {})) << "the service's own code";
  world.Settle();
  // Has to stop the test on a mismatch, because the lines below index up to events[4].
  ASSERT_EQ(b.events.size(), contents.size());
  EXPECT_FALSE(b.events[0].customData.has_value());
  // any_cast throws when the stored type differs, so these casts check the type as well as the
  // value.
  EXPECT_EQ(std::any_cast<bool>(b.events[1].customData), true);
  EXPECT_EQ(std::any_cast<std::int32_t>(b.events[2].customData), -1);
  EXPECT_EQ(std::any_cast<std::string>(b.events[3].customData), "Boolean");
  const auto& answer = std::any_cast<const Answer&>(b.events[4].customData);
  EXPECT_EQ(answer.answerNumber, 12.5f);
  EXPECT_TRUE(answer.isCorrect);
  EXPECT_EQ(answer.actorNumber, 2);
}

TEST_F(RoomServiceTest, UnreadableCustomContentIsDroppedWithALogLine) {
  Peer& a = Host("A", "Room");
  Peer& b = Connected("B");  // knows no custom types
  RegisterAnswer(*a.client);
  b.client->JoinRoom("Room");
  world.Settle();
  b.events.clear();
  base::LogCapture log;
  a.client->RaiseEvent(2, std::any(Answer{}), {}, {});
  // A plain event after the unreadable one shows that dropping content costs neither the
  // connection nor the events behind it.
  a.client->RaiseEvent(3, std::any(std::int32_t{5}), {}, {});
  world.Settle();
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0].code, 3);
  EXPECT_TRUE(log.Contains("unreadable content"));
}

TEST_F(RoomServiceTest, FollowersHoldTheirQueueUntilTheSyncedSceneIsReady) {
  Peer& a = Host("A", "Room");
  Peer& b = Connected("B");
  struct Screen {
    std::vector<std::string> loads;
    bool ready = true;
    SceneLoader Loader() {
      return SceneLoader{[this](const std::string& s) {
                           loads.push_back(s);
                           ready = false;
                         },
                         [this] { return ready; }};
    }
  } sa, sb;
  a.client->SetSceneLoader(sa.Loader());
  b.client->SetSceneLoader(sb.Loader());
  a.client->SetAutomaticallySyncScene(true);
  b.client->SetAutomaticallySyncScene(true);
  b.client->JoinRoom("Room");
  world.Settle();
  a.events.clear();
  b.events.clear();

  a.client->LoadLevel("SceneOnlineTrueFalse");
  // Sent right at match start, before either screen is up.
  a.client->RaiseEvent(35, std::any(std::int32_t{1000}), RaiseEventOptions{ReceiverGroup::All}, {});
  world.Settle();
  EXPECT_EQ(sa.loads, (Calls{"SceneOnlineTrueFalse"}));
  EXPECT_EQ(sb.loads, (Calls{"SceneOnlineTrueFalse"}));
  EXPECT_TRUE(b.events.empty()) << "held while b's screen loads";
  EXPECT_TRUE(a.events.empty()) << "the master holds its own echo as well";
  // Only b's screen is up now. b gets event 35 while a still waits, so each client holds and
  // releases its queue on its own.
  sb.ready = true;
  world.Settle();
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0].code, 35);
  EXPECT_TRUE(a.events.empty());
  sa.ready = true;
  world.Settle();
  EXPECT_EQ(a.events.size(), 1u);
}

TEST_F(RoomServiceTest, WithoutSyncOnlyTheCallerLoads) {
  Peer& a = Host("A", "Room");
  Peer& b = Connected("B");
  std::vector<std::string> bLoads;
  // The second function is left empty, so this loader has no readiness check.
  b.client->SetSceneLoader(SceneLoader{[&](const std::string& s) { bLoads.push_back(s); }, {}});
  a.client->SetAutomaticallySyncScene(false);
  b.client->SetAutomaticallySyncScene(true);
  b.client->JoinRoom("Room");
  world.Settle();
  a.client->LoadLevel("SceneOnlineTrueFalse");
  // b follows scenes but the master does not sync them. One entry in bLoads is therefore b's own
  // load; two would mean that a's call had reached it.
  b.client->LoadLevel("SceneOnlineTrueFalse");  // not the master: loads only itself
  world.Settle();
  EXPECT_EQ(bLoads, (Calls{"SceneOnlineTrueFalse"}));
}

TEST_F(RoomServiceTest, DisconnectLeavesTheRoomAndReportsClientRequested) {
  Peer& a = Host("A", "Room");
  Peer& b = Connected("B");
  b.client->JoinRoom("Room");
  world.Settle();
  b.recorder->Take();
  a.recorder->Take();
  b.client->Disconnect();
  // The client is out of the room and offline as soon as Disconnect() returns. Settle() is needed
  // for the callbacks and for a to hear of it.
  EXPECT_FALSE(b.client->IsConnected());
  EXPECT_FALSE(b.client->InRoom());
  world.Settle();
  EXPECT_EQ(b.recorder->Take(), (Calls{"LeftRoom", "Disconnected:ClientRequested"}));
  EXPECT_EQ(a.recorder->Take(), (Calls{"PlayerLeft:2"}));
  b.client->Disconnect();
  world.Settle();
  EXPECT_TRUE(b.recorder->calls.empty());
}

TEST_F(RoomServiceTest, DisconnectCauses) {
  struct Case {
    const char* name;
    // Runs before the peer connects and may be null; act runs after both peers have connected or
    // failed to. Cases that never get a connection use act just to settle.
    void (*setup)(RoomWorld&, Peer&);
    void (*act)(RoomWorld&, Peer&);
    const char* expected;
  };
  const Case cases[] = {
      {"refused connection", [](RoomWorld& w, Peer&) { w.transport->SetRefuseConnections(true); },
       [](RoomWorld& w, Peer&) { w.Settle(); }, "Disconnected:ConnectFailed"},
      {"unknown region", [](RoomWorld&, Peer& p) { p.client->Settings().fixedRegion = "mars"; },
       [](RoomWorld& w, Peer&) { w.Settle(); }, "Disconnected:InvalidRegion"},
      {"host shuts down", nullptr, [](RoomWorld& w, Peer&) { w.host.Shutdown(); },
       "Disconnected:ServerClosed"},
      {"network gone", nullptr, [](RoomWorld& w, Peer&) { w.transport->DropAllLinks(); },
       "Disconnected:ServerClosed"},
      {"service hears nothing", nullptr,
       [](RoomWorld& w, Peer&) {
         // Only the other client is serviced (and keeps the host ticking).
         for (int i = 0; i < 320; ++i) {
           w.clock.Advance(100);
           w.peers[1]->client->Service();
         }
       },
       "Disconnected:ServerTimeout"},
      {"client hears nothing", nullptr,
       [](RoomWorld& w, Peer&) {
         w.transport->SetFaultHook([](auto dir, std::uint64_t link, const net::Frame&) {
           net::InProcessTransport::Fate f;
           // Drops frames on their way to the first link's client, P, and to no other. The service
           // still hears P, so it is the client that gives up first.
           f.drop = dir == net::InProcessTransport::Direction::ToClient && link == 1;
           return f;
         });
         w.Advance(31000, 500);
       },
       "Disconnected:ClientTimeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomWorld w;
    Peer& p = w.Add("P");
    w.Add("Other");
    if (c.setup) c.setup(w, p);
    w.Connect(p);
    w.Connect(*w.peers[1]);
    c.act(w, p);
    w.Settle();
    const auto calls = p.recorder->Take();
    // The other callbacks vary, since some cases connect first. So the test counts the
    // disconnects, which must be exactly one, and looks for the cause separately.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& s) { return s.starts_with("Disconnected"); }),
              1);
    EXPECT_TRUE(Has(calls, c.expected)) << ::testing::PrintToString(calls);
    EXPECT_FALSE(p.client->IsConnected());
  }
}

// Silence while in a room: a member the service hears nothing from for the room's own limit
// (5 s, far under the host's idle limit) is gone, and the others hear it left; outside a room
// the host's limit holds. A client told to expect a word within a few seconds gives up on a
// silent service after that long, not after the connection's own limit.
TEST_F(RoomServiceTest, SilenceInARoomCountsAsLeavingWithinSeconds) {
  Peer& host = Host("Host", "Room");
  Peer& member = Connected("Member");
  Peer& outside = Connected("Outside");
  member.client->JoinRoom("Room");
  world.Settle();
  host.recorder->Take();
  member.recorder->Take();
  // Only the host is serviced (its pings keep it heard); the other two fall silent.
  auto serviceHostOnly = [&](std::int64_t ms) {
    // Moves in steps of 100 ms because one long jump would leave the host itself silent for too
    // long.
    for (std::int64_t t = 0; t < ms; t += 100) {
      world.clock.Advance(100);
      host.client->Service();
    }
  };
  // 4800 ms stay below the limit of 5000, and the next 400 bring the member's silence to 5200. The
  // further 5000 make 10200 ms for the outside client, still far below 30 s.
  serviceHostOnly(4800);
  EXPECT_EQ(host.recorder->Take(), Calls{}) << "still within the room's limit";
  serviceHostOnly(400);
  EXPECT_EQ(host.recorder->Take(), (Calls{"PlayerLeft:2"}));
  serviceHostOnly(5000);
  // Serviced once so that the client would notice if the host had closed its connection.
  outside.client->Service();
  EXPECT_TRUE(outside.client->IsConnected()) << "outside a room the host's 30 s limit holds";

  // With 0 the client keeps to the connection's own limit and survives 2500 ms without a word.
  // With 2000 the same silence is 500 ms too long.
  for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{2000}}) {
    SCOPED_TRACE(limit);
    RoomWorld w;
    Peer& p = w.Add("P");
    w.Connect(p);
    p.client->SetSilenceTimeout(limit);
    p.recorder->Take();
    w.transport->SetFaultHook([](auto dir, std::uint64_t, const net::Frame&) {
      net::InProcessTransport::Fate f;
      f.drop = dir == net::InProcessTransport::Direction::ToClient;
      return f;
    });
    w.Advance(2500);
    EXPECT_EQ(p.client->IsConnected(), limit == 0);
    if (limit != 0) {
      EXPECT_EQ(p.recorder->Take(), (Calls{"Disconnected:ClientTimeout"}));
    }
  }
}

// The game's own embedded services are pumped only by the game's frames: after a long pause of
// them (a hidden window) the host hears the client's ping before it looks for silent ones, so
// a player waiting alone in a room keeps it.
TEST_F(RoomServiceTest, AClientWhoseFramesPausedIsHeardBeforeTheHostLooksForSilence) {
  Peer& alone = Host("Alone", "Room");
  // 12 s is well past the 5 s a room allows but short of the host's 30 s, so the room's limit is
  // the one at stake.
  world.clock.Advance(12000);
  world.Settle();
  EXPECT_TRUE(alone.client->InRoom());
  EXPECT_EQ(alone.recorder->Take(), Calls{});
}

// A client waiting alone in its room may ask for an older room a random join with its terms
// could enter: only the younger of two waiting rooms is told of the other, so the two never
// both leave to meet. Rooms such a join could not enter are never named, a hidden one above
// all: its name is what keeps it private.
TEST_F(RoomServiceTest, OnlyTheYoungerOfTwoWaitingRoomsHearsOfTheOther) {
  // Created first and fitting the filter, so it is older than every room that asks below. It would
  // turn up in the first answer if hidden rooms were named.
  RoomOptions hidden = RoomWorld::NormalRoom("2", "Boolean");
  hidden.isVisible = false;
  Host("Hidden", "RoomHidden", hidden);
  Peer& oldest = Host("Old", "RoomOld");
  Peer& otherType = Host("Other", "RoomOther", RoomWorld::NormalRoom("2", "Chronometer"));
  Peer& young = Host("Young", "RoomYoung");
  auto ask = [&](Peer& p, const char* filter = kBooleanFilter) {
    EXPECT_TRUE(p.client->FindOlderRoom(filter, 2, RoomWorld::OnlineLobby()));
    world.Settle();
    return p.recorder->Take();
  };
  EXPECT_EQ(ask(oldest), (Calls{"OlderRoom:"}));
  EXPECT_EQ(ask(young), (Calls{"OlderRoom:RoomOld"}));
  // Asks with the terms of its own room. The older rooms hold "Boolean" in C2, so age alone does
  // not get them named.
  EXPECT_EQ(ask(otherType, R"(C1 = "2" AND C2 = "Chronometer")"), (Calls{"OlderRoom:"}));
  // Once a third player has filled the old room it is no longer named.
  Peer& third = Connected("Third");
  // The random join picks RoomOld as the oldest visible match and makes it two of two.
  ASSERT_TRUE(JoinRandom(third));
  ASSERT_EQ(third.client->CurrentRoom()->name, "RoomOld");
  EXPECT_EQ(ask(young), (Calls{"OlderRoom:"}));
  // Outside a room there is nothing to ask.
  Peer& lobby = Connected("Lobby");
  EXPECT_FALSE(lobby.client->FindOlderRoom(kBooleanFilter, 2, RoomWorld::OnlineLobby()));
}

TEST_F(RoomServiceTest, LosingTheServiceInARoomBringsLeftRoomThenTheCause) {
  Peer& a = Host("A", "Room");
  world.host.Shutdown();
  world.Settle();
  EXPECT_EQ(a.recorder->Take(), (Calls{"LeftRoom", "Disconnected:ServerClosed"}));
  // The shutdown ended the open connection, but a new one is taken again, so the client must not
  // be stuck in its old state.
  a.client->ConnectUsingSettings();  // and the client can try again
  world.Settle();
  EXPECT_EQ(a.recorder->Take(), (Calls{"ConnectedToMaster"}));
}

TEST_F(RoomServiceTest, DuplicatedRequestsYieldOneJoin) {
  Host("A", "Room");
  Peer& b = Connected("B");
  // Sends each frame for the room service twice and leaves replies and other services alone. The
  // second copy arrives when b is already joined; it must bring neither another JoinedRoom nor a
  // failure.
  world.transport->SetFaultHook([](auto dir, std::uint64_t, const net::Frame& f) {
    net::InProcessTransport::Fate fate;
    if (dir == net::InProcessTransport::Direction::ToService &&
        f.service == net::kRealtimeServiceId) {
      fate.copies = 2;
    }
    return fate;
  });
  b.client->JoinRandomRoom(kBooleanFilter, 2, MatchmakingMode::FillRoom, RoomWorld::OnlineLobby());
  world.Settle();
  EXPECT_EQ(b.recorder->Take(), (Calls{"JoinedRoom"}));
  EXPECT_TRUE(b.client->InRoom());
}

TEST_F(RoomServiceTest, PlayerDetailsPropagate) {
  // Despite its name the room is visible and can be joined by name; what it withholds is the user
  // ids of its members.
  RoomOptions hidden = RoomWorld::NormalRoom("2", "Boolean");
  hidden.publishUserId = false;
  Peer& a = world.Add("A");
  a.client->SetUserId("100");
  a.client->SetLocalPlayerProperties({{"Elo", "1000"}});
  world.Connect(a);
  a.client->CreateRoom("Room", hidden, RoomWorld::OnlineLobby());
  Peer& b = world.Add("B");
  b.client->SetUserId("200");
  world.Connect(b);
  b.client->JoinRoom("Room");
  world.Settle();
  const Player* seenByB = b.client->CurrentRoom()->GetPlayer(1);
  ASSERT_NE(seenByB, nullptr);
  EXPECT_EQ(seenByB->userId, "") << "the room does not publish user ids";
  EXPECT_EQ(seenByB->customProperties.at("Elo"), "1000");
  // b still knows its own id, as the room withholds ids just from the other members.
  EXPECT_EQ(b.client->LocalPlayer().userId, "200");
  a.client->SetNickName("Ann#100");
  a.client->SetLocalPlayerProperties({{"Elo", "1016"}});
  world.Settle();
  // Looks the player up again after the update instead of using the earlier pointer.
  seenByB = b.client->CurrentRoom()->GetPlayer(1);
  EXPECT_EQ(seenByB->nickName, "Ann#100");
  EXPECT_EQ(seenByB->customProperties.at("Elo"), "1016");

  Peer& c = world.Add("C");
  c.client->SetUserId("300");
  world.Connect(c);
  // NormalRoom without changes publishes user ids, so here the id does reach the other member.
  c.client->CreateRoom("Public", RoomWorld::NormalRoom("1", "Boolean"), RoomWorld::OnlineLobby());
  Peer& d = world.Add("D");
  world.Connect(d);
  d.client->JoinRoom("Public");
  world.Settle();
  EXPECT_EQ(d.client->CurrentRoom()->GetPlayer(1)->userId, "300");
}

TEST_F(RoomServiceTest, StatisticsAreRefreshedEveryFewSeconds) {
  // Connects before the rooms exist and asks for nothing later, so the new numbers can come only
  // from the periodic refresh.
  Peer& watcher = Connected("Watcher");
  EXPECT_EQ(watcher.client->CountOfRooms(), 0);
  Host("A", "Room1");
  Host("B", "Room2");
  world.Advance(5000, 500);
  EXPECT_EQ(watcher.client->CountOfRooms(), 2);
  EXPECT_EQ(watcher.client->CountOfPlayersInRooms(), 2);
  // Three clients are connected, the watcher and the two hosts, and two of them are in rooms.
  EXPECT_EQ(watcher.client->CountOfPlayers(), 3);
}

// A connection of its own that speaks the protocol frame by frame, so a test can send what the
// client never would (a flag change from a member that is not the master).
class RawMember {
 public:
  // Says hello at once. App id, version and region have to equal those of the world's peers, or
  // the member would land in another namespace and not see their rooms.
  RawMember(RoomWorld& world, const std::string& userId) : world_(world) {
    channel_ = world.transport->Open();
    protocol::Hello hello;
    hello.appId = "app";
    hello.gameVersion = "1.0";
    hello.region = "asia";
    hello.userId = userId;
    Send(protocol::kHello, protocol::Encode(hello));
  }
  void Send(std::uint16_t type, std::vector<std::uint8_t> payload) {
    // Goes straight to the channel, past the checks the client makes before it sends.
    channel_->Send(net::Frame{net::kRealtimeServiceId, type, std::move(payload)});
    channel_->Flush();
    // Lets the service answer before the channel is read, so Send() returns with the replies
    // collected. Of each frame just the type is kept, and events that are not frames are passed
    // over.
    world_.Settle();
    net::ChannelEvent e;
    while (channel_->Poll(e)) {
      if (e.kind == net::ChannelEvent::Kind::Frame) received.push_back(e.frame.type);
    }
  }
  // Grows over all calls, the constructor's hello included, so tests count a type instead of
  // comparing the whole list.
  std::vector<std::uint16_t> received;

 private:
  RoomWorld& world_;
  std::unique_ptr<net::Channel> channel_;
};

// A hidden room is joined by name only by its creator and the user ids it expects; the
// expected ids come with the creation and from the master later, never from another member.
TEST_F(RoomServiceTest, InvisibleRoomsAdmitOnlyTheUsersTheirMasterExpects) {
  RoomOptions options;
  options.isVisible = false;
  // Four places are just enough: the host, the guest with id 42, the raw member with the same id,
  // and at the end id 43. No refusal on the way comes from a full room.
  options.maxPlayers = 4;
  options.publishUserId = true;
  options.expectedUsers = {"42"};
  Peer& host = world.Add("Host");
  host.client->SetUserId("1");
  world.Connect(host);
  ASSERT_TRUE(host.client->CreateRoom("RoomSecret", options, {}));
  world.Settle();
  ASSERT_TRUE(host.client->InRoom());

  auto joinAs = [&](const std::string& userId) {
    // Adds a new peer on each call, which stays connected and, if admitted, in the room.
    Peer& p = world.Add("Guest" + userId);
    if (!userId.empty()) p.client->SetUserId(userId);
    world.Connect(p);
    p.recorder->Take();
    p.client->JoinRoom("RoomSecret");
    world.Settle();
    return p.recorder->Take();
  };
  const Calls refused = {"JoinRoomFailed:3:does not exist"};
  EXPECT_EQ(joinAs(""), refused) << "no user id";
  EXPECT_EQ(joinAs("7"), refused) << "a stranger who knows the name";
  EXPECT_EQ(joinAs("42"), (Calls{"JoinedRoom"})) << "the invited player";

  // A member that is not the master cannot let anyone in, nor open the room to random joins.
  RawMember forger(world, "43");
  forger.Send(protocol::kJoinRoom, protocol::Encode(protocol::JoinRoom{"RoomSecret"}));
  EXPECT_EQ(std::count(forger.received.begin(), forger.received.end(), protocol::kJoined), 0);
  RawMember insider(world, "42");
  insider.Send(protocol::kJoinRoom, protocol::Encode(protocol::JoinRoom{"RoomSecret"}));
  // The next two requests prove something only if they come from a real member, so the test stops
  // if the join failed.
  ASSERT_EQ(std::count(insider.received.begin(), insider.received.end(), protocol::kJoined), 1);
  // Tries to add id 43 to the list. The service has to ignore it, as the refusal of 43 just below
  // shows.
  insider.Send(protocol::kSetExpectedUsers,
               protocol::Encode(protocol::SetExpectedUsers{{"42", "43"}}));
  insider.Send(protocol::kSetRoomFlags,
               protocol::Encode(protocol::SetRoomFlags{true, true, true, false}));
  EXPECT_EQ(joinAs("43"), refused) << "the list is the master's";
  EXPECT_FALSE(host.client->CurrentRoom()->isVisible);
  EXPECT_TRUE(host.client->CurrentRoom()->isOpen);
  Peer& seeker = Connected("Seeker");
  // Uses the same default lobby the room was created in, so it is the room being hidden that keeps
  // it from matching.
  seeker.client->JoinRandomRoom("", 0, MatchmakingMode::FillRoom, {});
  world.Settle();
  EXPECT_EQ(seeker.recorder->Take(), (Calls{"JoinRandomFailed:6:no match"}));

  ASSERT_TRUE(host.client->SetExpectedUsers({"42", "43"}));
  world.Settle();
  EXPECT_EQ(joinAs("43"), (Calls{"JoinedRoom"})) << "the master invites";
  // The last peer is the guest 43 that joinAs() just added: a member, but not the master.
  EXPECT_FALSE(world.peers.back()->client->SetRoomOpen(false)) << "refused by the client too";
}

// Time-to-live values are cut to the service's longest, so no room outlives its creator for
// days; the room then goes when the cut time has passed.
TEST_F(RoomServiceTest, TimeToLiveIsCutToTheServicesLongest) {
  // Five minutes in milliseconds, 300000.
  constexpr std::int32_t kLongest = 5 * 60 * 1000;
  // Another app's client keeps the host ticking once the hosts are gone.
  Peer& watcher = world.Add("Watcher");
  // The other app id puts the watcher in a namespace of its own, which is the one left over at the
  // end.
  watcher.client->Settings().appId = "other";
  world.Connect(watcher);
  const struct Case {
    std::int32_t asked;
    std::int32_t kept;
  } cases[] = {
      {0, 0}, {1000, 1000}, {kLongest, kLongest}, {kLongest + 1, kLongest}, {2147483647, kLongest}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
    options.playerTtl = c.asked;
    options.emptyRoomTtl = c.asked;
    Peer& p = Host("Host" + std::to_string(n), "Room" + std::to_string(n), options);
    ++n;
    EXPECT_EQ(p.client->CurrentRoom()->playerTtl, c.kept);
    EXPECT_EQ(p.client->CurrentRoom()->emptyRoomTtl, c.kept);
    p.client->Disconnect();
    world.Settle();
  }
  // Five rooms were made, and the one without a time-to-live went with its host.
  EXPECT_EQ(world.service->RoomCount(), 4u) << "the rooms with a time-to-live are waiting";
  // Stops 1 ms short of the limit: the 1000 ms room is gone and the three that were given the
  // longest time remain.
  world.Advance(kLongest - 1, 10000);
  EXPECT_EQ(world.service->RoomCount(), 3u);
  // One ms past the limit the last three go together. The player's time and the empty room's time
  // therefore run side by side from the disconnect; one after the other they would take twice as
  // long.
  world.Advance(2, 1);
  EXPECT_EQ(world.service->RoomCount(), 0u);
  EXPECT_EQ(world.service->NamespaceCount(), 1u) << "the watcher's";
}

// A namespace lives while a connection or a room of it does; hellos with ever new app ids
// leave nothing behind.
TEST_F(RoomServiceTest, NamespacesAreFreedWithTheirLastConnectionAndRoom) {
  // Another app's client keeps the host ticking once the others are gone.
  Peer& watcher = world.Add("Watcher");
  watcher.client->Settings().appId = "other";
  world.Connect(watcher);
  for (int i = 0; i < 50; ++i) {
    Peer& p = world.Add("P" + std::to_string(i));
    p.client->Settings().appId = "app" + std::to_string(i);
    world.Connect(p);
    ASSERT_TRUE(p.client->IsConnected());
  }
  // Fifty app ids plus the watcher's.
  EXPECT_EQ(world.service->NamespaceCount(), 51u);
  for (auto& p : world.peers)
    if (p.get() != &watcher) p->client->Disconnect();
  world.Settle();
  EXPECT_EQ(world.service->NamespaceCount(), 1u);
  EXPECT_EQ(world.service->SessionCount(), 1u);

  RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
  // Keeps the room for a second after its host has gone, so that a room without a connection is
  // what holds the namespace.
  options.emptyRoomTtl = 1000;
  Peer& host = Host("Host", "Room", options);
  host.client->Disconnect();
  world.Settle();
  EXPECT_EQ(world.service->NamespaceCount(), 2u) << "the room still waits";
  world.Advance(1000);
  EXPECT_EQ(world.service->NamespaceCount(), 1u);
}

TEST_F(RoomServiceTest, RoomsAreLimitedPerCreatingConnectionAndPerNamespace) {
  RoomServiceSettings settings;
  settings.maxRoomsPerConnection = 2;
  settings.maxRoomsPerNamespace = 3;
  // A world of its own, because the limits are handed over when it is built; the fixture's world
  // is not used here.
  RoomWorld limited(settings);
  RoomOptions options = RoomWorld::NormalRoom("2", "Boolean");
  // Long enough for the rooms to outlive the leave in create(), so that they add up against the
  // limits.
  options.emptyRoomTtl = 60000;
  auto create = [&](Peer& p, const std::string& name) {
    p.client->CreateRoom(name, options, RoomWorld::OnlineLobby());
    limited.Settle();
    // Taken before leaving, so the returned list holds the callbacks of the creation alone. The
    // leave is needed because a client in a room may not create another.
    const Calls calls = p.recorder->Take();
    if (p.client->InRoom()) {
      p.client->LeaveRoom(false);
      limited.Settle();
      p.recorder->Take();
    }
    return calls;
  };
  const Calls made = {"CreatedRoom", "JoinedRoom"};
  const Calls refused = {"CreateRoomFailed:1:not allowed"};
  Peer& a = limited.Add("A");
  limited.Connect(a);
  a.recorder->Take();
  EXPECT_EQ(create(a, "A1"), made);
  EXPECT_EQ(create(a, "A2"), made);
  // The namespace holds two of its three rooms here, so the refusal comes from the limit of two
  // per connection.
  EXPECT_EQ(create(a, "A3"), refused) << "two rooms of this connection still exist";
  Peer& b = limited.Add("B");
  limited.Connect(b);
  b.recorder->Take();
  EXPECT_EQ(create(b, "B1"), made);
  // b has made just one of its two rooms, but A1, A2 and B1 fill the namespace.
  EXPECT_EQ(create(b, "B2"), refused) << "the namespace holds three rooms";
  limited.Advance(60000, 5000);
  EXPECT_EQ(limited.service->RoomCount(), 0u);
  // a stayed connected throughout, so its own count has to drop when its rooms expire and not just
  // when it disconnects.
  EXPECT_EQ(create(a, "A4"), made) << "rooms that went free their places";
}

}  // namespace
}  // namespace hosted::realtime
