#include <gtest/gtest.h>

#include "cloud/BackendController.h"
#include "core/PlayerData.h"
#include "profile/ProfileHooks.h"
#include "tests/friends/game/FriendsWorld.h"

namespace friendstest {
namespace {

// A rename made in the profile reaches the other players' directories: the back-end's name
// changes first, then the friend service tells everyone to reload.
TEST_F(FriendsWorld, ARenameReachesTheOtherPlayersDirectory) {
  BothReady();
  ASSERT_TRUE(RunUntil(
      Always, [] { return !FriendController::Instance().Search("alice").empty(); }, 15));
  OnAlice([](engine::TestDriver&) {
    PlayerData::SaveNickName("Alicia");
    ASSERT_NE(BackendController::Held(), nullptr);
    BackendController::Held()->SetDisplayName([] {
      const auto& changed = ProfileHooks::Current().displayNameChanged;
      ASSERT_TRUE(changed);
      changed();
    });
  });
  ASSERT_TRUE(RunUntil(
      Always, [] { return !FriendController::Instance().Search("alicia").empty(); }, 15));
  OnBob([this](engine::TestDriver&) {
    const auto found = FriendController::Instance().Search("alic");
    ASSERT_EQ(found.size(), 1u);  // renamed in place, not listed twice
    EXPECT_TRUE(FriendIdentity::SameId(found.front(), aliceId));
  });
}

}  // namespace
}  // namespace friendstest
