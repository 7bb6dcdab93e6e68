/*
 * Tests the player card in two layers: the card's data, with the rules on which state and action a
 * relation allows, and the popup that shows it. The data tests need no game. The popup tests load
 * a small scene holding just the popup on both sides, hand it cards made to order, and read back
 * the buttons and texts. The last test follows a friendship between Alice and Bob from request
 * through acceptance to removal, with the real friend service carrying it from one game to the
 * other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cloud/BackendController.h"
#include "engine/ui/UiFactory.h"
#include "friends/DetailFriendPopup.h"
#include "friends/PlayerDetail.h"
#include "tests/friends/game/FriendsWorld.h"
#include "uikit/MenuWidgets.h"

namespace friendstest {
namespace {

using Type = ItemTypePlayerEnum;
using State = PlayerStateEnum;

// The type is set before the state because the type decides which states are accepted. A refused
// state is replaced, so the card returned may hold another state than the one asked for.
PlayerDetail Card(Type type, State state, const std::string& identity = "Zed#77") {
  PlayerDetail card;
  card.SetType(type);
  card.SetState(state);
  card.SetName(identity);
  return card;
}

TEST(PlayerDetail, TypesKeepOnlyTheStatesTheyAccept) {
  struct Case {
    Type type;
    State asked;
    State kept;
  };
  // Each type has a state it falls back to when the one asked for does not fit: Offline for a
  // friend, Stranger for a stranger, and Invitation for both an invitation and the player's own
  // card. The first, second and fifth rows are states that are kept.
  const Case cases[] = {
      {Type::Friend, State::Online, State::Online},
      {Type::Friend, State::SentChallenge, State::SentChallenge},
      {Type::Friend, State::SentAddFriend, State::Offline},
      {Type::Invitation, State::Online, State::Invitation},
      {Type::Stranger, State::SentAddFriend, State::SentAddFriend},
      {Type::Stranger, State::Invitation, State::Stranger},
      {Type::Me, State::Online, State::Invitation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Card(c.type, c.asked).state, c.kept)
        << static_cast<int>(c.type) << "/" << static_cast<int>(c.asked);
  }
  PlayerDetail fresh;
  EXPECT_EQ(fresh.type, Type::Friend);
  EXPECT_EQ(fresh.state, State::Offline);
  EXPECT_TRUE(fresh.nameID.empty());
}

// Refused actions never reach the friend service (no engine exists here to create it).
TEST(PlayerDetail, ActionsTheRelationDoesNotAllowDoNothing) {
  for (PlayerDetail card : {Card(Type::Me, State::Invitation), Card(Type::Friend, State::Offline),
                            Card(Type::Stranger, State::SentAddFriend)}) {
    EXPECT_FALSE(card.AddFriend());
    EXPECT_FALSE(card.AcceptInvitationFriend());
    EXPECT_FALSE(card.RefuseInvitationFriend());
    EXPECT_FALSE(card.ChallengeFriend());
  }
  // Removing takes an existing friendship, so the friend card from the loop above is absent here:
  // for an offline friend it is allowed, as the last test shows.
  for (PlayerDetail card :
       {Card(Type::Me, State::Invitation), Card(Type::Stranger, State::Stranger),
        Card(Type::Invitation, State::Invitation)}) {
    EXPECT_FALSE(card.RemoveFriend());
  }
  // A request already sent must not be sent again, and the refusal must leave the card showing it
  // as sent.
  PlayerDetail sent = Card(Type::Stranger, State::SentAddFriend);
  EXPECT_FALSE(sent.AddFriend());
  EXPECT_EQ(sent.state, State::SentAddFriend);
}

// A screen of the test holding only the card popup.
void RegisterCardScene(engine::Engine& e) {
  e.Scenes().Register("CardTest", [](engine::Engine& engine) {
    engine::GameObject* canvas = MenuWidgets::Screen(engine, "CardTest");
    DetailFriendPopup::Build(*canvas);
  });
}

class PlayerCard : public FriendsWorld {
 protected:
  // Both sides get the scene, since Bob answers on a popup of his own. The frames run afterwards
  // let the loads finish before Show looks for the popup.
  void OpenCardScenes() {
    OnAlice([](engine::TestDriver& d) {
      RegisterCardScene(d.engine());
      d.engine().Scenes().LoadScene("CardTest");
    });
    OnBob([](engine::TestDriver& d) {
      RegisterCardScene(d.engine());
      d.engine().Scenes().LoadScene("CardTest");
    });
    Run(0.2);
  }
  // Shows a card on the side's popup; the card stays shared with the test.
  static std::shared_ptr<PlayerDetail> Show(Type type, State state, const std::string& identity) {
    // Call this from within OnAlice or OnBob, so that the popup found is that side's. The popup
    // receives the same object the test keeps, not a copy, which lets a test see a button press
    // change the card's state.
    auto card = std::make_shared<PlayerDetail>(Card(type, state, identity));
    DetailFriendPopup* popup = DetailFriendPopup::Instance();
    EXPECT_NE(popup, nullptr);
    if (popup) popup->ShowPopup(card);
    return card;
  }
};

// The order here is the order of the digits in the expected strings below; moving a name means
// rewriting those strings.
const char* const kButtons[] = {"ChallengeButton", "ChallengeSentButton", "RemoveButton",
                                "AddButton",       "SentAddButton",       "AcceptButton",
                                "RefuseButton"};

TEST_F(PlayerCard, ShowsTheRelationsButtonsNameIdAndRating) {
  OpenCardScenes();
  struct Case {
    Type type;
    State state;
    std::string shown;  // the buttons shown, in kButtons order, as 0/1
  };
  // "1010000" for an online friend reads as ChallengeButton and RemoveButton shown and the other
  // five hidden. Offline loses the challenge, and a sent challenge swaps the first button for the
  // second.
  const Case cases[] = {
      {Type::Stranger, State::Stranger, "0001000"},
      {Type::Stranger, State::SentAddFriend, "0000100"},
      {Type::Invitation, State::Invitation, "0000011"},
      {Type::Friend, State::Online, "1010000"},
      {Type::Friend, State::Offline, "0010000"},
      {Type::Friend, State::SentChallenge, "0110000"},
      {Type::Me, State::Invitation, "0000000"},
  };
  OnAlice([&](engine::TestDriver& d) {
    for (const Case& c : cases) {
      Show(c.type, c.state, "Zed#77");
      d.StepFrames(1);
      std::string shown;
      // A button may sit directly on the card or inside one of three relation groups, so it counts
      // as shown if it is active at any of the four paths.
      for (const char* button : kButtons)
        shown +=
            d.IsActive(std::string("DetailFriendPopup/Root/Card/") + button) ||
                    d.IsActive(std::string("DetailFriendPopup/Root/Card/FriendGroup/") + button) ||
                    d.IsActive(std::string("DetailFriendPopup/Root/Card/StrangerGroup/") +
                               button) ||
                    d.IsActive(std::string("DetailFriendPopup/Root/Card/InvitationGroup/") + button)
                ? '1'
                : '0';
      EXPECT_EQ(shown, c.shown) << static_cast<int>(c.type) << "/" << static_cast<int>(c.state);
      EXPECT_EQ(d.ReadText("NameLabel"), "Zed");
      EXPECT_EQ(d.ReadText("IdLabel"), "#77");
      EXPECT_EQ(d.ReadText("EloLabel"), DetailFriendPopup::kNoRating);
    }
    // A rated player of the current month, then a text that is no identity: nothing of the
    // previous player stays on the card.
    BackendController& backend = BackendController::Instance();
    // One month with one rated player, so the same identity that had no rating in the loop above
    // now has one.
    backend.ListPlayersElo = {{{"Zed#77", 1432}}};
    Show(Type::Me, State::Invitation, "Zed#77");
    EXPECT_EQ(d.ReadText("EloLabel"), "1432");
    // Without a "#" the text cannot be split into name and id. The rating is then blank rather
    // than the "no rating" text, which is kept for a valid player who is not on the board.
    Show(Type::Stranger, State::Stranger, "nohash");
    EXPECT_EQ(d.ReadText("NameLabel"), "");
    EXPECT_EQ(d.ReadText("EloLabel"), "");
    // Names are shown as they are, never read as markup.
    Show(Type::Stranger, State::Stranger, "<color=red>Eve</color>#5");
    EXPECT_EQ(d.ReadText("NameLabel"), "<color=red>Eve</color>");
  });
}

TEST_F(PlayerCard, ItsActionsReachTheFriendService) {
  BothReady();
  OpenCardScenes();
  int clicks = 0;
  std::shared_ptr<PlayerDetail> aliceCard;
  OnAlice([&](engine::TestDriver&) {
    DetailFriendPopup::HandleWhenAnyButtonClick.Connect([&clicks] { ++clicks; });
    aliceCard = Show(Type::Stranger, State::Stranger, bobId);
  });
  Click(true, "AddButton");
  OnAlice([&](engine::TestDriver& d) {
    // At once "request sent", on the popup and on the row's card; no second request.
    EXPECT_FALSE(d.IsActive("AddButton"));
    EXPECT_TRUE(d.IsActive("SentAddButton"));
    EXPECT_EQ(aliceCard->state, State::SentAddFriend);
    EXPECT_EQ(clicks, 1);
    Save(d.engine(), "player_card_sent.png");
  });
  // The request has to travel through the service, so both games keep running, for at most 10
  // simulated seconds, until Alice appears among Bob's invitations.
  ASSERT_TRUE(RunUntil(
      Always, [&] { return Has(FriendController::Instance()._tempInvitations, aliceId); }, 10));

  OnBob([&](engine::TestDriver&) { Show(Type::Invitation, State::Invitation, aliceId); });
  Click(false, "AcceptButton");
  OnBob([&](engine::TestDriver& d) { EXPECT_FALSE(d.IsActive("DetailFriendPopup/Root")); });
  // Acceptance must reach both sides: the person who accepted and the one who asked each gain the
  // other as a friend.
  ASSERT_TRUE(RunUntil([&] { return Has(FriendController::Instance()._tempFriend, bobId); },
                       [&] { return Has(FriendController::Instance()._tempFriend, aliceId); }, 10));

  // Removing works on an offline friend's card as well.
  OnAlice([&](engine::TestDriver&) { Show(Type::Friend, State::Offline, bobId); });
  Click(true, "RemoveButton");
  OnAlice([&](engine::TestDriver& d) {
    EXPECT_FALSE(d.IsActive("DetailFriendPopup/Root"));
    // Removal has to take Bob out of the full friend list and the offline list alike; left in
    // either, he could still be shown or counted.
    EXPECT_FALSE(Has(FriendController::Instance()._tempFriend, bobId));
    EXPECT_FALSE(Has(FriendController::Instance()._tempFriendOffline, bobId));
    // The two are Alice's add and remove. Bob's acceptance in between is not counted by the
    // handler connected on her side.
    EXPECT_EQ(clicks, 2);
  });
}

}  // namespace
}  // namespace friendstest
