/*
 * Checks how the weights of promoted games fall with shows and clicks, when they outlive a restart
 * and when they are rebuilt from the list. A test builds a list, passes it to the manager's Init,
 * calls ShowGame and ClickGame and reads the result with GetWeight. Restart replaces the manager,
 * so whatever survives it has come through the preference store. Some tests write that store
 * themselves before the manager that reads it is made.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/GameServices.h"
#include "crosspromotion/CrossPromotionWeightManager.h"
#include "engine/storage/Preferences.h"
#include "tests/core/CoreFixture.h"

namespace {

// Builds a list with the given name and start weight pairs in their order; passing no `rules`
// gives a list without a config.
MoreGame List(int version, std::optional<CrossPromotionConfig> rules,
              std::vector<std::pair<std::string, int>> games) {
  MoreGame list;
  list.version = version;
  list.config = rules;
  for (const auto& [name, weight] : games) {
    ItemPromotionalWall item;
    item.name = name;
    item.anim = "Nest";
    item.downloadAndroid = "com.tavlin." + name;
    item.startWeight = weight;
    list.English.items.push_back(item);
  }
  return list;
}

// With these rules a show takes 1 from a weight and a click takes 5; a show that comes after 3 in
// a row takes 10 more.
constexpr CrossPromotionConfig kRules{5, 1, 5, 3, 10};

class WeightTest : public coretest::CoreTest {
 protected:
  // Made on first use, so a test can fill the preference store beforehand.
  CrossPromotionWeightManager& Manager() {
    if (!manager_)
      manager_ = Engine().CreateObject("Weights")->AddComponent<CrossPromotionWeightManager>();
    return *manager_;
  }
  // A later start of the game: a new manager reads what the last one stored.
  CrossPromotionWeightManager& Restart() {
    // The old manager goes at once, not at the end of a frame, and the pointer is cleared so that
    // Manager() makes a new one.
    if (manager_) Engine().DestroyImmediate(&manager_->gameObject());
    manager_ = nullptr;
    return Manager();
  }
  engine::Preferences& Prefs() { return GameServices::Prefs(); }

 private:
  CrossPromotionWeightManager* manager_ = nullptr;
};

TEST_F(WeightTest, ShowsLowerTheWeightAndARunOfShowsLowersItMore) {
  Manager().Init(List(1, kRules, {{"A", 100}, {"B", 50}}));
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    Manager().ShowGame("A");
    seen.push_back(Manager().GetWeight("A"));
  }
  // Three shows take 1 each, from 100 to 97; the fourth takes 1 + 10 and gives 86. The run count
  // then starts again from 0.
  EXPECT_EQ(seen, (std::vector<int>{99, 98, 97, 86}));
  EXPECT_EQ(Manager().GetCrossPromotionWeights().crossPromotionWeights[0].ConsecutiveShownTime, 0);
  Manager().ClickGame("B");
  EXPECT_EQ(Manager().GetWeight("B"), 45);
  // Kept in the preference store for the next start.
  EXPECT_EQ(Restart().GetWeight("A"), 86);
  EXPECT_EQ(Manager().GetWeight("B"), 45);
  EXPECT_EQ(Manager().GetWeight("C"), CrossPromotionWeightManager::intNull);
}

TEST_F(WeightTest, AClickOnAGameWithoutWeightStoresNothing) {
  // Init has not been called, so no game is known and neither call may create an entry or write
  // the store.
  Manager().ClickGame("A");
  Manager().ShowGame("A");
  EXPECT_FALSE(Prefs().HasKey(CrossPromotionWeightManager::kWeightKey));
  EXPECT_EQ(Manager().GetWeight("A"), CrossPromotionWeightManager::intNull);
}

TEST_F(WeightTest, ANewerListVersionResetsTheWeightsAndAnOlderOneKeepsThem) {
  const struct {
    int storedVersion;
    int listVersion;
    int expected;  // A's weight after Init
  } cases[] = {{1, 2, 100}, {2, 1, 50}, {2, 2, 50}};
  for (const auto& c : cases) {
    // Each case starts from an empty store and a manager made after the clearing, so nothing
    // carries over from the case before.
    Prefs().DeleteAll();
    Restart();
    Manager().Init(List(c.storedVersion, kRules, {{"A", 100}}));
    // Ten clicks at 5 each bring A from 100 to 50, which tells kept weights apart from rebuilt
    // ones.
    for (int i = 0; i < 10; ++i) Manager().ClickGame("A");
    Restart().Init(List(c.listVersion, kRules, {{"A", 100}, {"New", 5}}));
    EXPECT_EQ(Manager().GetWeight("A"), c.expected) << c.storedVersion << " -> " << c.listVersion;
    // Only a rebuild gives the game added to the list a weight.
    EXPECT_EQ(Manager().GetWeight("New") != CrossPromotionWeightManager::intNull,
              c.listVersion > c.storedVersion);
  }
}

TEST_F(WeightTest, WithoutRulesShowsAndClicksChangeNothing) {
  Manager().Init(List(1, std::nullopt, {{"A", 100}}));
  Manager().ShowGame("A");
  Manager().ClickGame("A");
  EXPECT_EQ(Manager().GetWeight("A"), 100);
  // Rules taken from an earlier list stay when a later one carries none.
  Manager().Init(List(1, kRules, {{"A", 100}}));
  // The version is unchanged, so the weight stays at 100, and the show still takes 1 by the rules
  // of the list before.
  Manager().Init(List(1, std::nullopt, {{"A", 100}}));
  Manager().ShowGame("A");
  EXPECT_EQ(Manager().GetWeight("A"), 99);
}

TEST_F(WeightTest, WeightsStopAtTheSmallestWholeNumberInsteadOfWrapping) {
  Prefs().SetString(CrossPromotionWeightManager::kWeightKey,
                    R"({"crossPromotionWeights":[{"GameName":"A","Weight":-2147483000,)"
                    R"("ConsecutiveShownTime":0}]})");
  Prefs().SetInt(CrossPromotionWeightManager::kInitKey, 1);
  // The stored weight is only 648 above the smallest int, so one reduction of 1,000,000 already
  // passes it, and the click must then leave it there. A rebuild from the start weight 1 would end
  // only a few million below zero, so the expected value also proves that the stored weight was
  // used.
  Restart().Init(List(1, CrossPromotionConfig{5, 1'000'000, 1'000'000, 0, 1'000'000}, {{"A", 1}}));
  Manager().ShowGame("A");
  Manager().ClickGame("A");
  EXPECT_EQ(Manager().GetWeight("A"), INT_MIN);
}

// Stored weights that hold none (an empty text, an empty list) are rebuilt like unreadable ones,
// whatever the stored version says; kept, no game would have a weight and no show would count.
TEST_F(WeightTest, UnreadableOrEmptyStoredWeightsAreRebuiltFromTheList) {
  for (const char* stored : {"{not json", R"({"crossPromotionWeights": [{"GameName": 3}]})",
                             R"({"crossPromotionWeights":[{"GameName":"A","Weight":1e40,)"
                             R"("ConsecutiveShownTime":0}]})",
                             "", R"({"crossPromotionWeights":[]})"}) {
    Prefs().SetString(CrossPromotionWeightManager::kWeightKey, stored);
    Prefs().SetInt(CrossPromotionWeightManager::kInitKey, 1);
    // Version 9 is above the list's 1, which would keep readable weights; the rebuild therefore
    // has to come from the stored text alone.
    Prefs().SetInt(CrossPromotionWeightManager::kVersionKey, 9);
    Restart().Init(List(1, kRules, {{"A", 70}}));
    EXPECT_EQ(Manager().GetWeight("A"), 70) << stored;
    Manager().ShowGame("A");
    // No Init follows this restart, so 69 can only come from the store.
    EXPECT_EQ(Restart().GetWeight("A"), 69) << stored << ": the show is counted and stored";
  }
}

}  // namespace
