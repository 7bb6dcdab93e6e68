/*
 * Tests the popup that lists online friends, first built alone on a bare screen, then opened by
 * the lobby's own button. Both tests wait until the two games are logged in, then work on Alice's
 * side and write the friend lists straight into her friend controller, so that row counts and
 * texts are known beforehand. The popup is driven as a player would, by taps and keys on object
 * paths, and judged by what its objects show. In the first test a recording share service takes
 * the place of the device's, so a share can be counted and its text compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "engine/core/GameObject.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/ShareService.h"
#include "engine/ui/Text.h"
#include "friends/FriendOnlineSelectPopup.h"
#include "online/OnlineSelectUI.h"
#include "tests/friends/game/FriendsWorld.h"
#include "uikit/MenuWidgets.h"

namespace friendstest {
namespace {

// Records text shares and reports them as successful. Image and file shares give a default result
// and leave no record, so a popup sharing by either of those would fail the count of one.
class CountingShare final : public engine::IShare {
 public:
  engine::ShareResult ShareImage(const engine::Image&, const std::string&, const std::string&,
                                 const std::string&) override {
    return {};
  }
  engine::ShareResult ShareFile(const std::filesystem::path&, const std::string&,
                                const std::string&) override {
    return {};
  }
  engine::ShareResult ShareText(const std::string& text, const std::string& subject) override {
    texts.push_back(text);
    subjects.push_back(subject);
    engine::ShareResult result;
    result.ok = true;
    return result;
  }
  std::vector<std::string> texts, subjects;
};

using FriendSelectPopup = FriendsWorld;

TEST_F(FriendSelectPopup, ListsOnlineFriendsCountsThemAndSharesOnce) {
  BothReady();
  OnAlice([this](engine::TestDriver& d) {
    auto counting = std::make_shared<CountingShare>();
    std::shared_ptr<engine::IShare> saved = GameServices::Device().share;
    GameServices::Device().share = counting;
    FriendController& f = FriendController::Instance();
    // One friend online and two offline give the "1 of 3" read below: the total is the sum of both
    // lists, not the number of rows.
    f._tempFriendOnline = {bobId};
    f._tempFriendOffline = {"Carol#31", "Dave#42"};
    engine::GameObject* canvas = MenuWidgets::Screen(d.engine(), "PopupScreen");
    FriendOnlineSelectPopup* popup = FriendOnlineSelectPopup::Build(*canvas);
    engine::GameObject& root = popup->gameObject();
    // Repeated showings reveal work that piles up. Rows added on top of the old ones would number
    // 2 on the second pass, and a share handler connected again on each showing would send several
    // texts for the single tap further down.
    for (int shown = 0; shown < 3; ++shown) {
      root.SetActive(true);
      d.StepFrames(2);
      EXPECT_EQ(popup->rows.size(), 1u) << "rows are rebuilt, not added, on every showing";
      ASSERT_TRUE(d.Click("FriendOnlineSelectPopup/Card/CloseButton"));
      d.StepFrames(2);
      EXPECT_FALSE(root.activeSelf());
    }
    root.SetActive(true);
    d.StepFrames(2);
    EXPECT_EQ(d.ReadText("FriendOnlineSelectPopup/Card/OnlineCount"), "1 of 3 friends online");
    EXPECT_EQ(d.ReadText("FriendOnlineSelectPopup/Card/List/Holder/Row1/NameLabel"), "Bob");
    EXPECT_TRUE(
        d.IsActive("FriendOnlineSelectPopup/Card/List/Holder/Row1/FriendGroup/ChallengeButton"));
    EXPECT_FALSE(d.IsActive("FriendOnlineSelectPopup/Card/InvitePanel"));
    // Nobody online: the invitation to share the id instead.
    f._tempFriendOnline.clear();
    // The popup stays open here, so the refresh alone has to drop Bob's row and recount: 0 online
    // plus 2 offline gives "0 of 2".
    popup->RefreshUI();
    d.StepFrames(1);
    EXPECT_TRUE(popup->rows.empty());
    EXPECT_EQ(d.ReadText("FriendOnlineSelectPopup/Card/OnlineCount"), "0 of 2 friends online");
    ASSERT_TRUE(d.IsActive("FriendOnlineSelectPopup/Card/InvitePanel"));
    ASSERT_TRUE(d.Click("FriendOnlineSelectPopup/Card/InvitePanel/ShareButton"));
    ASSERT_EQ(counting->texts.size(), 1u) << "one share sheet however often the popup was shown";
    EXPECT_EQ(counting->texts[0],
              "Play against me! Add my id " + aliceId + " in the game: " + GameConfig::StoreURL());
    EXPECT_EQ(counting->subjects[0], "");
    GameServices::Device().share = saved;
  });
}

// The lobby's own popup, opened by its button on the challenge card: while it is shown the
// lobby looks for a private room; Escape closes it and the lobby is back to a random one.
TEST_F(FriendSelectPopup, TheLobbysButtonOpensItAndThePrivateRoomLastsWhileItIsShown) {
  BothReady();
  Click(true, "ModeButtonOnline");
  // Click has already run both games for 0.2 seconds; this adds time for the lobby to come up,
  // which the first assertion on Alice's side confirms.
  Run(0.5);
  OnAlice([this](engine::TestDriver& d) {
    ASSERT_NE(OnlineSelectUI::Instance(), nullptr);
    FriendController::Instance()._tempFriendOnline = {bobId};
    ASSERT_FALSE(d.IsActive("FriendOnlineSelectPopup"));
    ASSERT_TRUE(d.Click("FriendPanel/FriendsOnlineButton"));
    d.StepFrames(2);
    ASSERT_TRUE(d.IsActive("FriendOnlineSelectPopup"));
    EXPECT_EQ(d.ReadText("FriendOnlineSelectPopup/Card/List/Holder/Row1/NameLabel"), "Bob");
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Private);
    // The lobby below takes no taps while the popup is up.
    EXPECT_FALSE(d.Click("PlayRandomButton"));
    d.PressKey("Escape");
    d.StepFrames(2);
    EXPECT_FALSE(d.IsActive("FriendOnlineSelectPopup"));
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Normal);
  });
}

}  // namespace
}  // namespace friendstest
