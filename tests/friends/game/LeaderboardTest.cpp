/*
 * Tests the leaderboard screen against boards with known contents: month labels, paging, the
 * player's own row, reading direction, the friends tab, and what happens when the connection drops
 * or months disappear. The fixture first lets both games finish their start-up loads, then
 * overwrites the loaded boards in Alice's controllers, then opens the screen. That order matters,
 * because a reload arriving later would replace the prepared data. Page 0 is the current month and
 * higher pages are older, both in the stored lists and in the screen's month index.
 */
#include <gtest/gtest.h>

#include <string>

#include "cloud/BackendController.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "engine/locale/Localization.h"
#include "engine/ui/RectTransform.h"
#include "friends/LeaderboardUI.h"
#include "tests/friends/game/FriendsWorld.h"

namespace friendstest {
namespace {

// Checks the month arithmetic alone, without starting a game, since the label is computed from the
// three numbers passed in.
TEST(LeaderboardMonth, PagesCountBackFromTheDevicesMonth) {
  struct Case {
    int month, year, page;
    const char* label;
  };
  // Going back past January has to borrow from the year. From March 2024, page 3 gives month 0,
  // which becomes December 2023; page 15 gives -12, which becomes December 2022. From January,
  // page 12 lands on January a year earlier, while December with page 11 stays within its year.
  const Case cases[] = {{3, 2024, 0, "3 - 2024"},   {3, 2024, 3, "12 - 2023"},
                        {3, 2024, 15, "12 - 2022"}, {1, 2024, 1, "12 - 2023"},
                        {12, 2024, 11, "1 - 2024"}, {1, 2024, 12, "1 - 2023"}};
  for (const Case& c : cases)
    EXPECT_EQ(LeaderboardUI::MonthLabel(c.month, c.year, c.page), c.label) << c.page;
}

class Leaderboard : public FriendsWorld {
 protected:
  // This month: 20 players with Alice third and Bob fifth; last month: two others.
  void FillBoards() {
    OnAlice([this](engine::TestDriver&) {
      BackendController& backend = BackendController::Instance();
      BackendController::EloPage now, before;
      // Ratings fall by 10 per place, so the list is already in rank order. Alice at index 2 is
      // third with 2000 - 20 = 1980, and Bob at index 4 is fifth with 1960; the tests below expect
      // these numbers.
      for (int i = 0; i < 20; ++i) {
        std::string who = "P" + std::to_string(i) + "#" + std::to_string(1000 + i);
        if (i == 2) who = aliceId;
        if (i == 4) who = bobId;
        now.emplace_back(who, 2000 - i * 10);
      }
      before = {{"Old#1", 1500}, {"Older#2", 1400}};
      backend._tempEloLeaderboard = {now, before};
      backend.ListPlayersElo.clear();
      // The same months are kept a second time as maps from identity to rating. Both lists must
      // have the same months in the same order, or a page and a rating looked up for it would
      // disagree.
      for (const auto& page : backend._tempEloLeaderboard) {
        BackendController::EloMap map(page.begin(), page.end());
        backend.ListPlayersElo.push_back(map);
      }
      // The lists were written by hand and no load announced them, so the ready flags are set by
      // hand too.
      backend._tempDataReady[BackendDataReadyEnum::Elo] = true;
      FriendController& friends = FriendController::Instance();
      friends._tempFriendOnline = {bobId};
      friends._tempFriendOffline = {"Gone#424242"};  // a friend absent this month
      friends._tempDataReady[BackendDataReadyEnum::Friend] = true;
      friends._tempDataReady[BackendDataReadyEnum::Search] = true;
    });
  }
  // Both logged in, and the reloads their start-up broadcasts cause are over.
  void Settle() {
    // The 8 seconds are simulated ones, counted in frames, and give reloads time to begin. The
    // wait after them then covers a load still in progress; checking the loading flag at once
    // could pass before a reload had even started.
    BothReady();
    Run(8);
    ASSERT_TRUE(
        RunUntil([] { return !BackendController::Instance().IsLoadingLeaderboard(); }, Always, 5));
  }
  // Loads the scene anew on each call, so a screen opened after a language change is built in that
  // language.
  void Open() {
    OnAlice([](engine::TestDriver& d) {
      d.engine().Scenes().LoadScene(
          SceneEnums::GetSceneString(SceneEnums::SceneID::SceneLeaderboard));
    });
    Run(1.2);
  }
  // Rows are numbered from 1 without gaps, so the first name that is not found ends the count. An
  // empty list gives 0.
  static int Rows(engine::TestDriver& d, const std::string& panel) {
    int n = 0;
    while (d.Find(panel + "/List/Holder/Row" + std::to_string(n + 1))) ++n;
    return n;
  }
};

TEST_F(Leaderboard, WorldwideMonthsPagingAndTheOwnRow) {
  Settle();
  FillBoards();
  Open();
  OnAlice([this](engine::TestDriver& d) {
    // The board holds 20 players, yet the screen is expected to stop at its own row limit.
    EXPECT_EQ(Rows(d, "Leaderboard/WorldWidePanel"), LeaderboardUI::kMaxRows);
    EXPECT_EQ(d.ReadText("Leaderboard/WorldWidePanel/List/Holder/Row3/NameLabel"), "Alice");
    EXPECT_TRUE(d.IsActive("Leaderboard/WorldWidePanel/List/Holder/Row3/RankImage/Medal3"));
    EXPECT_FALSE(d.IsActive("Leaderboard/WorldWidePanel/List/Holder/Row3/RankImage/Medal1"));
    EXPECT_EQ(d.ReadText("Leaderboard/WorldWidePanel/List/Holder/Row4/RankLabel"), "4");
    EXPECT_TRUE(d.IsActive("Leaderboard/WorldWidePanel/OwnRow/RankImage/Medal3"));
    EXPECT_EQ(d.ReadText("Leaderboard/WorldWidePanel/OwnRow/EloLabel"), "1980");
    EXPECT_FALSE(d.IsActive("Leaderboard/WorldWidePanel/NextMonthButton"));
    EXPECT_EQ(d.ReadText("Leaderboard/WorldWidePanel/List/Holder/Row5/NameLabel"), "Bob");
    Save(d.engine(), "leaderboard_worldwide.png");
  });
  Click(true, "Leaderboard/WorldWidePanel/PrevMonthButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    // Last month's board has two other players and not Alice. Her own row therefore shows "..."
    // for the rank and falls back to the rating stored on the device.
    EXPECT_EQ(Rows(d, "Leaderboard/WorldWidePanel"), 2);
    EXPECT_EQ(d.ReadText("Leaderboard/WorldWidePanel/OwnRow/RankLabel"), "...");
    EXPECT_EQ(d.ReadText("Leaderboard/WorldWidePanel/OwnRow/EloLabel"),
              std::to_string(PlayerData::LoadElo()));
    // The oldest page: no older month to go to.
    EXPECT_FALSE(d.IsActive("Leaderboard/WorldWidePanel/PrevMonthButton"));
    EXPECT_EQ(LeaderboardUI::Instance()->currentMonthIndex, 1);
  });
  Click(true, "Leaderboard/WorldWidePanel/NextMonthButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    EXPECT_EQ(LeaderboardUI::Instance()->currentMonthIndex, 0);
    EXPECT_EQ(Rows(d, "Leaderboard/WorldWidePanel"), LeaderboardUI::kMaxRows);
    EXPECT_FALSE(d.IsActive("Leaderboard/WorldWidePanel/NextMonthButton"));
  });
}

// A row reads from the rank to the rating: left to right, and right to left in Arabic.
TEST_F(Leaderboard, RowsReadInTheLanguagesDirection) {
  Settle();
  FillBoards();
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    OnAlice([code](engine::TestDriver&) { GameServices::Localization().SetCurrentLanguage(code); });
    Open();
    OnAlice([code](engine::TestDriver& d) {
      // EXPECT is used because ASSERT cannot leave a function that returns a value. A missing part
      // is reported by name and then counts as position 0, so the lambda does not follow a null
      // pointer.
      auto x = [&d](const std::string& part) {
        engine::GameObject* object = d.Find("Leaderboard/WorldWidePanel/" + part);
        EXPECT_NE(object, nullptr) << part;
        return object ? object->GetComponent<engine::RectTransform>()->anchoredPosition().x : 0;
      };
      const bool mirrored = std::string(code) == "ar";
      // The player's own row and a row of the list.
      for (const std::string row : {"OwnRow/", "List/Holder/Row2/"}) {
        // In English the rank lies left of the name and the name left of the rating, so both
        // comparisons are false; in Arabic both are true. Comparing with the flag covers the two
        // directions with one line each.
        EXPECT_EQ(x(row + "RankImage") > x(row + "NameLabel"), mirrored) << row;
        EXPECT_EQ(x(row + "NameLabel") > x(row + "EloLabel"), mirrored) << row;
      }
      if (mirrored) Save(d.engine(), "leaderboard_worldwide_ar.png");
    });
  }
}

TEST_F(Leaderboard, TheFriendsTabListsFriendsOnThisMonthsBoardAndOpensTheirCards) {
  Settle();
  FillBoards();
  Open();
  Click(true, "Leaderboard/FriendButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    // Alice is listed among her friends, and "Gone" is left out because this month's board has no
    // entry for it: two rows, not three. Places are counted within this list, so Alice, third in
    // the world, gets the first medal here.
    EXPECT_EQ(Rows(d, "Leaderboard/FriendPanel"), 2);
    EXPECT_EQ(d.ReadText("Leaderboard/FriendPanel/List/Holder/Row1/NameLabel"), "Alice");
    EXPECT_EQ(d.ReadText("Leaderboard/FriendPanel/List/Holder/Row2/NameLabel"), "Bob");
    EXPECT_TRUE(d.IsActive("Leaderboard/FriendPanel/OwnRow/RankImage/Medal1"));
    EXPECT_FALSE(d.IsActive("Leaderboard/WorldWidePanel"));
    Save(d.engine(), "leaderboard_friends.png");
  });
  Click(true, "Leaderboard/FriendPanel/List/Holder/Row2");
  OnAlice([](engine::TestDriver& d) {
    EXPECT_TRUE(d.IsActive("DetailFriendPopup/Root"));
    // Bob's rating comes from index 4 of the prepared board, 2000 - 40. The challenge button is
    // there because he was put in the online list.
    EXPECT_EQ(d.ReadText("DetailFriendPopup/Root/Card/EloLabel"), "1960");
    EXPECT_TRUE(d.IsActive("ChallengeButton"));
    EXPECT_TRUE(d.IsActive("RemoveButton"));
  });
}

// Without the back-end the screen says so and shows no rows; they come back with it.
TEST_F(Leaderboard, ALostConnectionEmptiesTheBoardUntilItReturns) {
  Settle();
  FillBoards();
  Open();
  OnAlice([](engine::TestDriver&) { BackendController::Instance().isConnected = false; });
  OnAlice([](engine::TestDriver& d) { d.StepFrames(3); });
  OnAlice([](engine::TestDriver& d) {
    EXPECT_EQ(d.ReadText("Leaderboard/ErrorText"), "Disconnected. Please try again.");
    EXPECT_EQ(Rows(d, "Leaderboard/WorldWidePanel"), 0);
    // The boards were not touched while disconnected, so the rows can return without a new load.
    BackendController::Instance().isConnected = true;
    d.StepFrames(3);
    EXPECT_FALSE(d.IsActive("Leaderboard/ErrorText"));
    EXPECT_EQ(Rows(d, "Leaderboard/WorldWidePanel"), LeaderboardUI::kMaxRows);
  });
}

// A reload that brings fewer months than the page on screen (here after the connection came
// back) shows the oldest month loaded, never an empty page of a month that is not there.
TEST_F(Leaderboard, TheMonthShownIsHeldToTheMonthsLoaded) {
  Settle();
  FillBoards();
  Open();
  Click(true, "Leaderboard/WorldWidePanel/PrevMonthButton");
  Run(1);
  OnAlice([](engine::TestDriver& d) {
    ASSERT_EQ(LeaderboardUI::Instance()->currentMonthIndex, 1);
    ASSERT_EQ(Rows(d, "Leaderboard/WorldWidePanel"), 2);
    BackendController& backend = BackendController::Instance();
    backend.isConnected = false;
    d.StepFrames(3);
    // Both lists are cut to one month while the connection is down, so the screen meets the
    // shorter data at the moment it returns. Index 1 is then past the end and has to fall back to
    // 0.
    backend._tempEloLeaderboard.resize(1);
    backend.ListPlayersElo.resize(1);
    backend.isConnected = true;
    d.StepFrames(3);
    EXPECT_EQ(LeaderboardUI::Instance()->currentMonthIndex, 0);
    EXPECT_EQ(Rows(d, "Leaderboard/WorldWidePanel"), LeaderboardUI::kMaxRows);
    EXPECT_EQ(d.ReadText("Leaderboard/WorldWidePanel/List/Holder/Row3/NameLabel"), "Alice");
    // The single month left is both the newest and the oldest, so neither paging button has
    // anywhere to go.
    EXPECT_FALSE(d.IsActive("Leaderboard/WorldWidePanel/NextMonthButton"));
    EXPECT_FALSE(d.IsActive("Leaderboard/WorldWidePanel/PrevMonthButton"));
  });
}

}  // namespace
}  // namespace friendstest
