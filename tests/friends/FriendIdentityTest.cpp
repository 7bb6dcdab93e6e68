/*
 * Checks how players written as nickname#id are compared, and how lists of them are added to,
 * cleaned and searched. The id behind the last "#" alone decides who a player is, so a changed
 * nickname is still the same entry and an entry without an id matches nobody. The controller tests
 * fill its lists directly and need no services.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"

namespace {

using List = std::vector<std::string>;

// One list before and after adding an identity. The name becomes part of the test's name, so it
// must be unique and hold only letters and digits.
struct EntryCase {
  const char* name;
  List before;
  std::string identity;
  List after;
};

class ListEntryRule : public testing::TestWithParam<EntryCase> {};

TEST_P(ListEntryRule, AddsRenamesOrLeavesTheList) {
  List list = GetParam().before;
  FriendController::AddPlayerIntoList(list, GetParam().identity);
  EXPECT_EQ(list, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Friends, ListEntryRule,
    testing::Values(
        EntryCase{"AppendsANewPlayer", {"Ann#1"}, "Bob#2", {"Ann#1", "Bob#2"}},
        EntryCase{"RenamesInPlace",
                  {"Ann#1", "Bob#2", "Cid#3"},
                  "Bobby#2",
                  {"Ann#1", "Bobby#2", "Cid#3"}},
        EntryCase{
            "SameIdentityTwiceChangesNothing", {"Ann#1", "Bob#2"}, "Bob#2", {"Ann#1", "Bob#2"}},
        EntryCase{"APrefixIdIsAnotherPlayer", {"Ann#12"}, "Bob#123", {"Ann#12", "Bob#123"}},
        EntryCase{"ASuffixIdIsAnotherPlayer", {"Ann#123"}, "Bob#23", {"Ann#123", "Bob#23"}},
        EntryCase{"NoHashIsNoIdentity", {"Ann#1"}, "Bob", {"Ann#1"}},
        EntryCase{"NothingBehindTheHashIsNoIdentity", {"Ann#1"}, "Bob#", {"Ann#1"}},
        // A nickname still carrying an old suffix: the id is behind the last "#".
        EntryCase{"TheIdIsBehindTheLastHash", {"Ann#1"}, "Ann#x7#1", {"Ann#x7#1"}}),
    [](const testing::TestParamInfo<EntryCase>& p) { return p.param.name; });

// The nickname ends at the first "#" and the id starts behind the last one, so the "x7" in between
// belongs to neither. Removing "New#12" takes out both entries with id 12, whatever their
// nicknames.
TEST(FriendIdentity, SplitsNicknameAndIdAndRemovesByPlayer) {
  EXPECT_EQ(FriendIdentity::IdPart("Ann#x7#42"), "42");
  EXPECT_EQ(FriendIdentity::NickName("Ann#x7#42"), "Ann");
  EXPECT_FALSE(FriendIdentity::SameId("Ann#12", "Ann#123"));
  EXPECT_TRUE(FriendIdentity::SameId("Ann#12", "Annie#12"));
  List list{"Ann#12", "Bob#123", "Old#12"};
  EXPECT_TRUE(FriendIdentity::RemovePlayerFromList(list, "New#12"));
  EXPECT_EQ(list, (List{"Bob#123"}));
  EXPECT_FALSE(FriendIdentity::RemovePlayerFromList(list, "Bob"));
}

// Lists hold at most one entry per player, so the search and the clean-up work on a fixture
// of the service's own lists.
TEST(FriendLists, SearchIsCaseInsensitiveAndMatchesTheIdDigits) {
  FriendController service;
  service._tempStrangerAndFriend = {"Ann#15", "bob#21", "Cid#1", "Dan#31", "ANNA#40"};
  // The "#" ties the digits to the start of the id: 15 and 1 match, while 21 and 31 also hold a 1
  // but not right behind the "#".
  EXPECT_EQ(service.Search("#1"), (List{"Ann#15", "Cid#1"}));
  EXPECT_EQ(service.Search("ann"), (List{"Ann#15", "ANNA#40"}));
  EXPECT_EQ(service.Search("BOB"), (List{"bob#21"}));
  EXPECT_TRUE(service.Search("zed").empty());
}

// Only the entry with the very id 1 goes, not 12 or 11, and "nohash" has no id to remove anyone
// by.
TEST(FriendLists, OnlineFriendsLeaveTheOfflineList) {
  FriendController service;
  service._tempFriendOnline = {"Ann#1", "nohash"};
  service._tempFriendOffline = {"Annie#1", "Bob#12", "Cid#11"};
  service.ReAdjustTempVariable();
  EXPECT_EQ(service._tempFriendOffline, (List{"Bob#12", "Cid#11"}));
}

}  // namespace
