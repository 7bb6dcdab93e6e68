/*
 * Runs the friends screen in Alice's game, with Bob's game beside it, and checks what the screen
 * lists and what its buttons cause. Tests either put friends and requests straight into Alice's
 * FriendController or have the two players exchange real requests, then load the scene, let time
 * pass and read the UI objects by path. Start-up reloads have to be over before lists are set by
 * hand, and lists set by hand go in before the screen opens. The last tests draw the screen to
 * pictures, one of them compared pixel by pixel at two points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/BackendController.h"
#include "cloud/NetworkControllerChat.h"
#include "core/SceneEnums.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Renderer.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "friends/FriendUI.h"
#include "friends/InviteRoomPopup.h"
#include "online/ConnectPlayerPopup.h"
#include "tests/friends/game/FriendsWorld.h"
#include "tests/support/TestPaths.h"

namespace friendstest {
namespace {

using List = FriendController::IdentityList;

// The edge lies between 9 and 10: nine is the last count written as a number, and from ten on the
// text stays "9+", as 37 shows.
TEST(FriendBadge, CountsUpToNineThenNinePlus) {
  const std::pair<size_t, const char*> cases[] = {
      {0, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {37, "9+"}};
  for (const auto& [requests, text] : cases) EXPECT_EQ(FriendUI::BadgeText(requests), text);
}

// Fixture for the screen tests. Its lookup helpers share one layout: a panel's rows and headers
// are direct children of "Friends/<panel>/List/Holder", and a row is a child carrying a
// PlayerFriendListItem.
class FriendScreen : public FriendsWorld {
 protected:
  // Both logged in, and the reloads their start-up broadcasts cause are over.
  void Settle() {
    BothReady();
    // A reload arriving after Fill could replace the hand-set lists with the back-end's, so each
    // test on this fixture settles first.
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
    // Gives the loaded scene time to build its rows before a test looks for them.
    Run(1.2);
  }
  // Alice's lists set by hand, every kind of data ready.
  void Fill(const List& online, const List& offline, const List& invitations,
            const List& directory = {}, const List& sent = {}) {
    // Replaces five lists in the client only; the back-end learns nothing of these friends.
    // Arguments left out empty their list, so directory entries and sent requests never carry over
    // from an earlier state.
    OnAlice([&](engine::TestDriver&) {
      FriendController& f = FriendController::Instance();
      f._tempFriendOnline = online;
      f._tempFriendOffline = offline;
      f._tempInvitations = invitations;
      f._tempStrangerAndFriend = directory;
      f._tempSentAddFriend = sent;
      // Marks the three kinds named here as ready, so the screen treats the hand-set lists as
      // loaded data.
      for (auto kind : {BackendDataReadyEnum::Friend, BackendDataReadyEnum::OtherInvitation,
                        BackendDataReadyEnum::Search})
        f._tempDataReady[kind] = true;
    });
  }
  // The texts of a holder's children in order: headers as "[text]", rows as their name.
  static std::vector<std::string> Listing(engine::TestDriver& d, const std::string& panel) {
    std::vector<std::string> out;
    engine::GameObject* holder = d.Find("Friends/" + panel + "/List/Holder");
    // A missing holder and a holder without visible children both give an empty list. Tests
    // expecting an empty list therefore also check a panel or message that should be showing.
    if (!holder) return out;
    for (engine::GameObject* child : holder->children()) {
      // Rows on their way out can still be among the children, and counting them would list old
      // and new rows together. Only the child's own active flag is checked, so a list inside a
      // hidden panel is still read.
      if (child->IsBeingDestroyed() || !child->activeSelf()) continue;
      // The row check comes first, so a row adds its name once and only other children with a text
      // count as headers. A child with neither is passed over.
      if (auto* item = child->GetComponent<PlayerFriendListItem>())
        out.push_back(item->nameLabel->text);
      else if (auto* text = child->GetComponent<engine::Text>())
        out.push_back("[" + text->text + "]");
    }
    return out;
  }
  static PlayerFriendListItem* RowOf(engine::TestDriver& d, const std::string& panel,
                                     const std::string& name) {
    engine::GameObject* holder = d.Find("Friends/" + panel + "/List/Holder");
    if (!holder) return nullptr;
    for (engine::GameObject* child : holder->children()) {
      auto* item = child->GetComponent<PlayerFriendListItem>();
      // Matches the shown name without the number and returns the first hit, so a player listed in
      // two groups yields the upper row. Unlike Listing, it also finds inactive rows.
      if (item && !child->IsBeingDestroyed() && item->nameLabel->text == name) return item;
    }
    return nullptr;
  }
  // Gives a path built from the row object's own name, which need not be the player's name. A
  // string, unlike a row pointer, can be kept for a later Click even if the list is rebuilt in
  // between. Without a matching row the result is empty.
  static std::string PathOf(engine::TestDriver& d, const std::string& panel,
                            const std::string& name) {
    PlayerFriendListItem* item = RowOf(d, panel, name);
    return item ? "Friends/" + panel + "/List/Holder/" + item->gameObject().name() : "";
  }
  void Search(const std::string& text) {
    OnAlice([&](engine::TestDriver& d) {
      // The click gives the field the focus, so the typed text lands there. A failed assertion
      // leaves only this lambda; the caller carries on.
      ASSERT_TRUE(d.Click("Friends/FriendPanel/SearchField"));
      d.Type(text);
    });
    Run(1);
  }
};

TEST_F(FriendScreen, FriendsAreListedOnlineThenOfflineWithOfflineRowsFaded) {
  Settle();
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
    // The challenge button sits inside friendGroup, so switching the group off hides the button
    // with it.
    EXPECT_FALSE(carol->friendGroup->activeSelf()) << "no challenge for an offline friend";
    // An identity is split at the hash: "Carol#31" shows "Carol" in the name label and "#31" in
    // the id label.
    EXPECT_EQ(carol->idLabel->text, "#31");
    EXPECT_EQ(carol->GetComponent<engine::UiImage>()->color().a, 128);
    EXPECT_EQ(bobRow->GetComponent<engine::UiImage>()->color().a, 255);
  });
}

TEST_F(FriendScreen, EmptyListsShowTheInvitePanel) {
  Settle();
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
    // The requests header stays even with no request below it, whereas the friend panel drops its
    // headers when its lists are empty.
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
  // The first condition is tested in Alice's game and the second in Bob's, where Always asks for
  // nothing. Instance() gives the controller of the game being tested.
  ASSERT_TRUE(RunUntil([this] { return Has(FriendController::Instance()._tempInvitations, bobId); },
                       Always, 5));
  Run(1);
  OnAlice([](engine::TestDriver& d) { EXPECT_EQ(d.ReadText("Friends/Badge/Count"), "1"); });
  Click(true, "Friends/InvitationButton");
  Run(1);
  std::string accept;
  OnAlice([&](engine::TestDriver& d) {
    EXPECT_EQ(Listing(d, "InvitationPanel"), (std::vector<std::string>{"[Requests]", "Bob"}));
    // The path is taken while the row exists, and clicked after this block through the normal
    // input route.
    accept = PathOf(d, "InvitationPanel", "Bob") + "/InvitationGroup/AcceptButton";
  });
  Click(true, accept);
  // Accepting has to reach both games: each player must hold the other as a friend before the
  // screen is read again.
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
  Fill({}, {"Erin#5"}, {"Erin#5"}, directory, {"Fay#6"});
  Open();
  // Every identity contains a hash, so this matches all five directory entries. Alice is left out
  // of her own results and Erin appears under two headers, which makes five rows in three groups.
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
    // Fay was already asked, so her row shows the sent button in place of the add button, though
    // she is still grouped with the other players.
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
    EXPECT_EQ(d.ReadText("Friends/WarningText"),
              "Player doesn't exist or They are creating account.");
  });
  // Clearing the search brings the friend list back.
  Click(true, "Friends/FriendPanel/DeleteSearchButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    // Only the offline header returns because the online list is empty, and Erin's request belongs
    // to the other panel.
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
    // The row was found by its literal tags, so the label holds them unchanged; with rich text off
    // they are drawn as characters instead of being applied as styling.
    EXPECT_FALSE(row->nameLabel->richText);
  });
}

TEST_F(FriendScreen, AChallengeFromTheListReachesTheFriend) {
  Settle();
  // A real friendship is needed here, not one set by Fill, because the challenge has to travel to
  // Bob's game.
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
        // Sorts the friends into online and offline again at each poll, so the check reads the
        // current online list.
        f.ReAdjustTempVariable();
        return Has(f._tempFriendOnline, bobId);
      },
      Always, 15));
  // Private invitations are taken only after a game's first seconds, so a challenge sent sooner
  // might not reach Bob.
  Run(NetworkControllerChat::kInvitationPacingSeconds);
  Open();
  std::string challenge;
  OnAlice([&](engine::TestDriver& d) {
    challenge = PathOf(d, "FriendPanel", "Bob") + "/FriendGroup/ChallengeButton";
    EXPECT_TRUE(d.IsActive(challenge));
  });
  Click(true, challenge);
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
    dot->SetParent(holder);
    auto* icon = holder->AddComponent<FriendNotificationIcon>();
    icon->redDot = dot;
    // The dot is assigned only after AddComponent, so OnEnable is called by hand to apply the
    // current count of zero with the dot in place.
    icon->OnEnable();
    EXPECT_FALSE(dot->activeSelf());
    f._tempInvitations = {"Hal#1"};
    // Changing the list alone tells nobody; the event is what makes the icon look at the count
    // again.
    FriendController::OnInvitationCountChange.Emit();
    EXPECT_TRUE(dot->activeSelf());
    f._tempInvitations.clear();
    FriendController::OnInvitationCountChange.Emit();
    EXPECT_FALSE(dot->activeSelf());
    // Destroying the holder takes the icon and its child dot along.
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
    // Only the flag changes and no event is sent, so the screen has to notice it within the next
    // three frames. The friend lists are left alone, which is why Bob can return without a new
    // Fill.
    BackendController::Instance().isConnected = false;
    d.StepFrames(3);
    EXPECT_EQ(d.ReadText("Friends/ErrorText"), "Disconnected. Please try again.");
    EXPECT_TRUE(Listing(d, "FriendPanel").empty());
    EXPECT_FALSE(d.IsActive("Friends/Loading"));
    BackendController::Instance().isConnected = true;
    d.StepFrames(3);
    EXPECT_FALSE(d.IsActive("Friends/ErrorText"));
    EXPECT_EQ(Listing(d, "FriendPanel"), (std::vector<std::string>{"[Online]", "Bob"}));
  });
}

TEST_F(FriendScreen, RendersTheFriendList) {
  Settle();
  // Puts an online row, an offline row and a badge count of two into one picture.
  Fill({bobId}, {"Carol#31"}, {"Ivy#3", "Jon#4"});
  Open();
  OnAlice([](engine::TestDriver& d) { Save(d.engine(), "friends.png"); });
}

// Thirty offline friends outgrow the screen: the list scrolls inside its view, which ends above
// the bottom bar; the wheel, a drag and the End key reach its last row and stop there. The
// picture of the list scrolled to its end shows the last row above the bar.
TEST_F(FriendScreen, ALongListScrollsToItsEndAboveTheBottomBar) {
  Settle();
  List many;
  // Gives Friend0#100 up to Friend29#129, so Friend29 is the last row looked for below.
  for (int i = 0; i < 30; ++i)
    many.push_back("Friend" + std::to_string(i) + "#" + std::to_string(100 + i));
  Fill({}, many, {});
  Open();
  OnAlice([](engine::TestDriver& d) {
    engine::GameObject* view = d.Find("Friends/FriendPanel/List");
    ASSERT_NE(view, nullptr);
    auto* scroll = view->GetComponent<engine::ScrollRect>();
    const engine::RectF viewRect = view->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::RectF bar =
        d.Find("Friends/FooterMenu")->GetComponent<engine::RectTransform>()->ScreenRect();
    // Screen y grows downwards, so ending above the bar means a bottom edge no greater than the
    // bar's top.
    EXPECT_LE(viewRect.Bottom(), bar.y) << "the list ends above the bottom bar";
    PlayerFriendListItem* last = RowOf(d, "FriendPanel", "Friend29");
    ASSERT_NE(last, nullptr);
    // Reads the rectangle afresh on each call, because scrolling moves the row.
    auto lastRect = [&] { return last->GetComponent<engine::RectTransform>()->ScreenRect(); };
    EXPECT_GT(lastRect().y, viewRect.Bottom()) << "at first the last row lies below the view";

    // The wheel, turned far past the end, stops with the last row at the view's foot.
    engine::InputEvent wheel;
    wheel.type = engine::InputEventType::Wheel;
    wheel.position = viewRect.Center();
    wheel.wheel = {0, -200};
    engine::UiSystem::Of(d.engine()).Input().Inject(wheel);
    d.StepFrames(30);
    EXPECT_NEAR(lastRect().Bottom(), viewRect.Bottom(), 1.0f);
    // The resting place after the wheel becomes the reference for both the End key and the drag.
    const float end = scroll->ContentPosition().y;
    // Home and End go to the ends; a drag past the end is pulled back to it.
    d.PressKey("Home");
    EXPECT_FLOAT_EQ(scroll->ContentPosition().y, 0);
    d.PressKey("End");
    EXPECT_FLOAT_EQ(scroll->ContentPosition().y, end);
    const engine::PointF from = viewRect.Center();
    engine::InputEvent drag;
    drag.button = 1;
    drag.position = from;
    drag.type = engine::InputEventType::PointerDown;
    engine::UiSystem::Of(d.engine()).Input().Inject(drag);
    d.StepFrames(1);
    // Ten moves of 40 pull the pointer 400 upwards in total while the list is already at its end.
    // A frame runs after each move so the drag is handled step by step.
    for (int i = 1; i <= 10; ++i) {
      drag.type = engine::InputEventType::PointerMove;
      drag.pressed = true;
      drag.position = {from.x, from.y - 40.0f * static_cast<float>(i)};
      engine::UiSystem::Of(d.engine()).Input().Inject(drag);
      d.StepFrames(1);
    }
    drag.type = engine::InputEventType::PointerUp;
    engine::UiSystem::Of(d.engine()).Input().Inject(drag);
    // Leaves time after the release for the content to slide back, hence a tolerance of one here
    // and an exact match for the keys.
    d.StepFrames(120);
    EXPECT_NEAR(scroll->ContentPosition().y, end, 1.0f);

    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(d.engine()).RenderFrame(*renderer);
    const auto picture = testsupport::BinaryDir() / "screens" / "friends_long_list_end.png";
    std::filesystem::create_directories(picture.parent_path());
    ASSERT_TRUE(renderer->Screenshot(picture));
    const std::optional<engine::Image> image = engine::SaveStore::LoadImage(picture);
    ASSERT_TRUE(image);
    // The last row's half-white face is drawn inside the view, above the bar.
    const engine::RectF row = lastRect();
    const auto px = [&](float x, float y) {
      // Four bytes per pixel in rows 720 pixels wide: x 20, y 100 starts at byte (100 * 720 + 20)
      // * 4 = 288080. The picture must keep that width for this to hold.
      return &image->rgba[(static_cast<size_t>(y) * 720 + static_cast<size_t>(x)) * 4];
    };
    const std::uint8_t* face = px(row.x + 8, row.Center().y);
    // Taken at the same height as the face sample, so the two differ only in their x position.
    const std::uint8_t* field = px(20, row.Center().y);  // the screen's background beside it
    // Red and green must each be more than 40 levels brighter than the background, which shows the
    // row was really drawn and not just laid out there.
    EXPECT_GT(face[0], field[0] + 40);
    EXPECT_GT(face[1], field[1] + 40);
    EXPECT_LT(row.Bottom(), bar.y);
  });
}

}  // namespace
}  // namespace friendstest
