/*
 * Drives the friend screen in two running games, Alice's and Bob's, and checks what a player would
 * see there. The tests let both start-ups finish, then either write Alice's friend lists by hand
 * or let real requests travel between the two. After that they load the screen, click and type
 * through object paths, and compare the rows, badge and warnings. The friend service is a
 * singleton per game, so code reads or changes the right one from inside a block run on that
 * player. Time has to be run forward between an action and the check of its result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/BackendController.h"
#include "cloud/InviteRoomPopup.h"
#include "cloud/NetworkControllerChat.h"
#include "core/SceneEnums.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "friends/FriendUI.h"
#include "online/ConnectPlayerPopup.h"
#include "tests/friends/FriendsWorld.h"

namespace friendstest {
namespace {

using List = FriendController::IdentityList;

// Zero gives an empty text rather than "0", 9 is the last exact count, and from 10 on the text
// stays "9+".
TEST(FriendBadge, CountsUpToNineThenNinePlus) {
  const std::pair<size_t, const char*> cases[] = {
      {0, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {37, "9+"}};
  for (const auto& [requests, text] : cases) EXPECT_EQ(FriendUI::BadgeText(requests), text);
}

// Fixture whose helpers find rows by the name they show, so the tests depend on what is displayed
// and not on how row objects are named.
class FriendScreen : public FriendsWorld {
 protected:
  // Both logged in, and the reloads their start-up broadcasts cause are over.
  void Settle() {
    BothReady();
    // The wait has to come before Fill: a reload still under way could replace the lists a test
    // has set by hand.
    Run(8);
  }
  void Open(bool onAlice = true) {
    auto load = [](engine::TestDriver& d) {
      d.engine().Scenes().LoadScene(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneFriend));
    };
    if (onAlice)
      OnAlice(load);
    else
      OnBob(load);
    Run(1.2);
  }
  // Alice's lists set by hand, every kind of data ready.
  void Fill(const List& online, const List& offline, const List& invitations,
            const List& directory = {}, const List& sent = {}) {
    // Runs inside Alice's game so that Instance() gives her service; Bob's lists stay as they are.
    OnAlice([&](engine::TestDriver&) {
      FriendController& f = FriendController::Instance();
      f._tempFriendOnline = online;
      f._tempFriendOffline = offline;
      f._tempInvitations = invitations;
      f._tempStrangerAndFriend = directory;
      f._tempSentAddFriend = sent;
      for (auto kind : {BackendDataReadyEnum::Friend, BackendDataReadyEnum::OtherInvitation,
                        BackendDataReadyEnum::Search})
        f._tempDataReady[kind] = true;
    });
  }
  // The texts of a holder's children in order: headers as "[text]", rows as their name.
  static std::vector<std::string> Listing(engine::TestDriver& d, const std::string& panel) {
    std::vector<std::string> out;
    // A missing holder gives the same empty result as a list without rows, so a test that expects
    // rows fails on the comparison instead of crashing.
    engine::GameObject* holder = d.Find("Friends/" + panel + "/List/Holder");
    if (!holder) return out;
    for (engine::GameObject* child : holder->children()) {
      // A rebuilt list can still hold old rows marked for destruction; counting them would show
      // names twice.
      if (child->IsBeingDestroyed() || !child->activeSelf()) continue;
      // The row component is tried first, so a child that also carries a Text is listed by its
      // name and not as a header.
      if (auto* item = child->GetComponent<PlayerFriendListItem>())
        out.push_back(item->nameLabel->text);
      else if (auto* text = child->GetComponent<engine::Text>())
        out.push_back("[" + text->text + "]");
    }
    return out;
  }
  // Returns the first live row with this name, or null. Unlike Listing it accepts inactive rows,
  // and where a name occurs under two headers it finds the upper one.
  static PlayerFriendListItem* RowOf(engine::TestDriver& d, const std::string& panel,
                                     const std::string& name) {
    engine::GameObject* holder = d.Find("Friends/" + panel + "/List/Holder");
    if (!holder) return nullptr;
    for (engine::GameObject* child : holder->children()) {
      auto* item = child->GetComponent<PlayerFriendListItem>();
      if (item && !child->IsBeingDestroyed() && item->nameLabel->text == name) return item;
    }
    return nullptr;
  }
  // Builds a path that Click can use from the row object's own name, which need not be the
  // player's name. Without such a row the result is empty.
  static std::string PathOf(engine::TestDriver& d, const std::string& panel,
                            const std::string& name) {
    PlayerFriendListItem* item = RowOf(d, panel, name);
    return item ? "Friends/" + panel + "/List/Holder/" + item->gameObject().name() : "";
  }
  void Search(const std::string& text) {
    OnAlice([&](engine::TestDriver& d) {
      // The click comes first so that the typed text goes to the search field. A failed ASSERT
      // leaves just this lambda: the typing is skipped, but the test goes on.
      ASSERT_TRUE(d.Click("Friends/FriendPanel/SearchField"));
      d.Type(text);
    });
    Run(1);
  }
};

TEST_F(FriendScreen, FriendsAreListedOnlineThenOfflineWithOfflineRowsFaded) {
  Settle();
  // Filled before the screen opens, so its first listing is built from these values. An identity
  // is name and number: "Carol#31" shows as "Carol" with "#31" in the id label.
  Fill({bobId}, {"Carol#31", "Dave#42"}, {});
  Open();
  OnAlice([](engine::TestDriver& d) {
    EXPECT_EQ(Listing(d, "FriendPanel"),
              (std::vector<std::string>{"[Online]", "Bob", "[Offline]", "Carol", "Dave"}));
    EXPECT_FALSE(d.IsActive("Friends/InvitePanel"));
    PlayerFriendListItem* bobRow = RowOf(d, "FriendPanel", "Bob");
    PlayerFriendListItem* carol = RowOf(d, "FriendPanel", "Carol");
    ASSERT_TRUE(bobRow && carol);
    EXPECT_TRUE(bobRow->challengeButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(carol->friendGroup->activeSelf()) << "no challenge for an offline friend";
    EXPECT_EQ(carol->idLabel->text, "#31");
    // Offline rows are drawn at about half opacity, 128 of 255, while online rows stay opaque.
    EXPECT_EQ(carol->GetComponent<engine::UiImage>()->color().a, 128);
    EXPECT_EQ(bobRow->GetComponent<engine::UiImage>()->color().a, 255);
  });
}

TEST_F(FriendScreen, EmptyListsShowTheInvitePanel) {
  Settle();
  // The lists are empty but marked ready, which is what lets the screen show its empty state.
  Fill({}, {}, {});
  Open();
  OnAlice([](engine::TestDriver& d) {
    EXPECT_TRUE(Listing(d, "FriendPanel").empty());
    EXPECT_TRUE(d.IsActive("Friends/InvitePanel"));
    EXPECT_FALSE(d.IsActive("Friends/Badge"));
  });
  Click(true, "Friends/InvitationButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    // The requests header stays without any rows, whereas the friend list drops its headers when
    // empty.
    EXPECT_EQ(Listing(d, "InvitationPanel"), std::vector<std::string>{"[Requests]"});
    EXPECT_TRUE(d.IsActive("Friends/InvitePanel"));
    EXPECT_FALSE(d.IsActive("Friends/FriendPanel"));
  });
}

// Bob asks for real; Alice sees the request on the badge and the list and accepts it there.
TEST_F(FriendScreen, ARequestIsCountedListedAndAcceptedFromTheList) {
  Settle();
  Open();
  OnBob(
      [this](engine::TestDriver&) { FriendController::Instance().SendRequestAddFriend(aliceId); });
  // The first condition is checked in Alice's game and the second in Bob's; Always means nothing
  // is awaited on his side.
  ASSERT_TRUE(RunUntil([this] { return Has(FriendController::Instance()._tempInvitations, bobId); },
                       Always, 5));
  // The service has the request now; this gives the screen time to redraw before it is read.
  Run(1);
  OnAlice([](engine::TestDriver& d) { EXPECT_EQ(d.ReadText("Friends/Badge/Count"), "1"); });
  Click(true, "Friends/InvitationButton");
  Run(1);
  // Kept outside the lambda because the click is sent after that block has ended.
  std::string accept;
  OnAlice([&](engine::TestDriver& d) {
    EXPECT_EQ(Listing(d, "InvitationPanel"), (std::vector<std::string>{"[Requests]", "Bob"}));
    accept = PathOf(d, "InvitationPanel", "Bob") + "/InvitationGroup/AcceptButton";
  });
  Click(true, accept);
  // Accepting must make the friendship mutual, so both games are awaited: Alice lists Bob and Bob
  // lists Alice.
  ASSERT_TRUE(RunUntil([this] { return Has(FriendController::Instance()._tempFriend, bobId); },
                       [this] { return Has(FriendController::Instance()._tempFriend, aliceId); },
                       8));
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    EXPECT_EQ(Listing(d, "InvitationPanel"), std::vector<std::string>{"[Requests]"});
    EXPECT_FALSE(d.IsActive("Friends/Badge"));
  });
  Click(true, "Friends/FriendButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) { EXPECT_NE(RowOf(d, "FriendPanel", "Bob"), nullptr); });
}

TEST_F(FriendScreen, SearchGroupsFriendsRequestsAndOtherPlayers) {
  Settle();
  // Erin is a friend who also sent a request; Fay was asked already; Gus is a stranger.
  const List directory = {aliceId, "Erin#5", "Fay#6", "Gus#7", "Zed#8"};
  // Erin is in both the offline and the invitation list, so she must appear under two headers. The
  // directory also holds Alice herself, who must be left out.
  Fill({}, {"Erin#5"}, {"Erin#5"}, directory, {"Fay#6"});
  Open();
  // Every identity contains "#", so the whole directory matches: five entries less Alice leave
  // four players, and Erin's second row makes five.
  Search("#");
  OnAlice([](engine::TestDriver& d) {
    EXPECT_EQ(Listing(d, "FriendPanel"),
              (std::vector<std::string>{"[Friends]", "Erin", "[Requests]", "Erin",
                                        "[Other players]", "Fay", "Gus", "Zed"}));
    EXPECT_FALSE(d.IsActive("Friends/WarningText"));
    EXPECT_TRUE(d.IsActive("Friends/FriendPanel/DeleteSearchButton"));
    PlayerFriendListItem* fay = RowOf(d, "FriendPanel", "Fay");
    PlayerFriendListItem* gus = RowOf(d, "FriendPanel", "Gus");
    ASSERT_TRUE(fay && gus);
    // Someone already asked gets the sent button in place of the add button, so the request cannot
    // be repeated from this row.
    EXPECT_TRUE(fay->sentAddButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(fay->addButton->gameObject().activeSelf());
    EXPECT_TRUE(gus->addButton->gameObject().activeInHierarchy());
  });
  // Only the player's own entry matches: nobody to show.
  Click(true, "Friends/FriendPanel/DeleteSearchButton");
  Search("alice");
  OnAlice([](engine::TestDriver& d) {
    EXPECT_TRUE(Listing(d, "FriendPanel").empty());
    EXPECT_TRUE(d.IsActive("Friends/WarningText"));
    EXPECT_EQ(d.ReadText("Friends/WarningText"), FriendUI::kNoPlayer);
  });
  // Clearing the search brings the friend list back.
  Click(true, "Friends/FriendPanel/DeleteSearchButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    // The same data is grouped by presence again: Erin is back under the offline header, and no
    // online header is shown for an empty group.
    EXPECT_EQ(Listing(d, "FriendPanel"), (std::vector<std::string>{"[Offline]", "Erin"}));
    EXPECT_FALSE(d.IsActive("Friends/WarningText"));
    EXPECT_EQ(d.ReadText("Friends/FriendPanel/SearchField"), "");
  });
}

// Other players choose their names: markup in one is shown as typed.
TEST_F(FriendScreen, NamesAreShownAsPlainText) {
  Settle();
  Fill({}, {"<b>Mal</b>#9"}, {});
  Open();
  OnAlice([](engine::TestDriver& d) {
    PlayerFriendListItem* row = RowOf(d, "FriendPanel", "<b>Mal</b>");
    ASSERT_NE(row, nullptr);
    // With rich text off the tags appear as characters; otherwise a name could change how the row
    // is drawn.
    EXPECT_FALSE(row->nameLabel->richText);
  });
}

TEST_F(FriendScreen, AChallengeFromTheListReachesTheFriend) {
  Settle();
  // A real friendship is made here instead of using Fill, since the challenge has to reach Bob
  // through his own game.
  OnAlice(
      [this](engine::TestDriver&) { FriendController::Instance().SendRequestAddFriend(bobId); });
  ASSERT_TRUE(RunUntil(
      Always, [this] { return Has(FriendController::Instance()._tempInvitations, aliceId); }, 5));
  OnBob([this](engine::TestDriver&) {
    FriendController::Instance().AcceptInvitationFriend(aliceId);
  });
  ASSERT_TRUE(RunUntil(
      [this] {
        FriendController& f = FriendController::Instance();
        // Runs on every poll, so the online list is brought up to date before it is searched for
        // Bob.
        f.ReAdjustTempVariable();
        return Has(f._tempFriendOnline, bobId);
      },
      Always, 15));
  // Lets a full pacing interval pass after the friend messages before the challenge is sent.
  Run(NetworkControllerChat::kInvitationPacingSeconds);
  Open();
  std::string challenge;
  OnAlice([&](engine::TestDriver& d) {
    challenge = PathOf(d, "FriendPanel", "Bob") + "/FriendGroup/ChallengeButton";
    EXPECT_TRUE(d.IsActive(challenge));
  });
  Click(true, challenge);
  // Alice's popup is checked before Bob's side is awaited: it shows the searching look without an
  // answer from him.
  OnAlice([](engine::TestDriver&) {
    ConnectPlayerPopup* popup = ConnectPlayerPopup::Find();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->CurrentLook(), ConnectPlayerPopup::Look::Searching);
  });
  EXPECT_TRUE(RunUntil(
      Always, [this] { return bob->PopupShown(InviteRoomPopup::kPopupName); }, 8));
}

TEST_F(FriendScreen, TheRedDotFollowsTheRequestCount) {
  Settle();
  OnAlice([](engine::TestDriver& d) {
    FriendController& f = FriendController::Instance();
    f._tempInvitations.clear();
    engine::GameObject* holder = d.engine().CreateObject("DotHolder");
    engine::GameObject* dot = d.engine().CreateObject("Dot");
    // As a child of the holder, the dot is destroyed with it at the end of the test.
    dot->SetParent(holder);
    auto* icon = holder->AddComponent<FriendNotificationIcon>();
    icon->redDot = dot;
    // Called once redDot is set, because enabling the icon has to bring the dot in line with the
    // current count, here zero.
    icon->OnEnable();
    EXPECT_FALSE(dot->activeSelf());
    f._tempInvitations = {"Hal#1"};
    // The list was written directly, so the event is raised by hand to make the icon read the
    // count again.
    FriendController::OnInvitationCountChange.Raise();
    EXPECT_TRUE(dot->activeSelf());
    f._tempInvitations.clear();
    FriendController::OnInvitationCountChange.Raise();
    EXPECT_FALSE(dot->activeSelf());
    engine::Destroy(holder);
  });
}

// Without the back-end the screen says so and shows no rows; they come back with it.
TEST_F(FriendScreen, ALostConnectionEmptiesTheListUntilItReturns) {
  Settle();
  Fill({bobId}, {}, {"Ivy#3"});
  Open();
  OnAlice([](engine::TestDriver& d) {
    EXPECT_EQ(d.ReadText("Friends/Badge/Count"), "1");
    // Just the flag changes; the friend lists keep their contents, so the rows can return later
    // without a new load.
    BackendController::Instance().isConnected = false;
    d.StepFrames(3);
    EXPECT_EQ(d.ReadText("Friends/ErrorText"), FriendUI::kDisconnected);
    EXPECT_TRUE(Listing(d, "FriendPanel").empty());
    // A lost connection is shown as an error and not as loading, so the two notices do not appear
    // together.
    EXPECT_FALSE(d.IsActive("Friends/Loading"));
    BackendController::Instance().isConnected = true;
    d.StepFrames(3);
    EXPECT_FALSE(d.IsActive("Friends/ErrorText"));
    EXPECT_EQ(Listing(d, "FriendPanel"), (std::vector<std::string>{"[Online]", "Bob"}));
  });
}

TEST_F(FriendScreen, RendersTheFriendList) {
  Settle();
  Fill({bobId}, {"Carol#31"}, {"Ivy#3", "Jon#4"});
  Open();
  // Writes a picture of a screen with an online row, a faded offline row and two requests; the
  // test itself compares nothing.
  OnAlice([](engine::TestDriver& d) { Save(d.engine(), "friends.png"); });
}

}  // namespace
}  // namespace friendstest
