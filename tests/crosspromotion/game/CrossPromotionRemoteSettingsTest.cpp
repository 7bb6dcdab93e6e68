/*
 * Checks where the wall's settings come from: values fetched from the cloud, values kept from an
 * earlier launch, or the built-in defaults. The tests boot the game, wait until the settings
 * report themselves initialised, and read the list and show time through the getters. A fetch
 * serves the next launch, so the first test starts the game twice, while the tables of odd values
 * write straight into the configuration and need no restart. The last two tests follow the effect
 * on the wall, which depends on initialisation and not on a successful fetch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "crosspromotion/CrossPromotionManager.h"
#include "crosspromotion/CrossPromotionRemoteSettings.h"
#include "hosted/cloud/RemoteConfig.h"
#include "services/HostedServices.h"
#include "tests/crosspromotion/game/CrossPromotionFixture.h"

namespace crosspromotiontest {
namespace {

// Differs from the built-in list in name and version, so a test can tell which of the two was
// used.
constexpr const char* kServedList = R"({"version": 5, "English": {"items": [
    {"name": "Served", "anim": "Nest", "downloadAndroid": "com.tavlin.served", "startWeight": 3}]}})";

class SettingsTest : public CrossPromotionTest {
 protected:
  CrossPromotionRemoteSettings* Settings() {
    return CrossPromotionRemoteSettings::Instance(Engine());
  }
  bool WaitInitialized() {
    // The instance may not exist in the first frames, hence the null check before the flag.
    return FramesUntil([this] { return Settings() && Settings()->Initialized; }, 300);
  }
  std::vector<std::string> Names(const MoreGame& list) {
    std::vector<std::string> names;
    for (const auto& item : list.English.items) names.push_back(item.name);
    return names;
  }
  // Parsed from the same default text the settings fall back to, so the tests need no copy of that
  // list.
  MoreGame BuiltIn() { return MoreGameJson::Parse(Settings()->DefaultText()).value_or(MoreGame{}); }
  // Gives a key a value the way a served value reads before activation, for tables of values.
  void SetValue(const std::string& key, const std::string& text) {
    // Takes effect at once, which lets one booted game run through a whole table of values.
    Settings()->CrossPromotionRemoteConfig->SetDefaults({{key, text}}, nullptr);
  }
};

TEST_F(SettingsTest, FetchedSettingsTakeEffectAtTheNextStartAndHoldOffline) {
  // The list travels as a string that itself contains JSON, while the show time is a plain number.
  Serve(nlohmann::json{{"cross_promotion", kServedList}, {"anim_show_time", 4.5}}.dump());
  Start();
  Boot();
  ASSERT_TRUE(WaitInitialized());
  // This run's wall is built from the defaults; the fetch is for the next start.
  EXPECT_EQ(Settings()->GetMoregameConfig(), BuiltIn());
  // 4.5 has been served, but this launch keeps the default of 15.
  EXPECT_EQ(Settings()->GetAnimShowTime(), 15.0);
  ASSERT_TRUE(FramesUntil([this] { return log.Contains("Remote data loaded and ready"); }));
  Frames(2);  // the activation

  // Offline, the served values can come only from what the previous launch activated and stored.
  Start(/*online=*/false);
  Boot();
  ASSERT_TRUE(WaitInitialized());
  EXPECT_EQ(Names(Settings()->GetMoregameConfig()), std::vector<std::string>{"Served"});
  EXPECT_EQ(Settings()->GetMoregameConfig().version, 5);
  EXPECT_EQ(Settings()->GetAnimShowTime(), 4.5);
  // The failed fetch is reported and leaves the stored values in force.
  EXPECT_TRUE(FramesUntil([this] { return log.Contains("Fetch failed for unknown reason"); }));
}

TEST_F(SettingsTest, AnEmptyOrRefusedListGivesTheBuiltInOne) {
  Start();
  Boot();
  ASSERT_TRUE(WaitInitialized());
  // Three ways to be refused: no text, text that does not parse, and valid JSON whose animation
  // name climbs out of its folder. The higher version 9 does not save the last one.
  for (const std::string text :
       {"", "{broken", R"({"version": 9, "English": {"items": [{"name": "X", "anim": "../../x",
                                                   "downloadAndroid": "a.b"}]}})"}) {
    SetValue("cross_promotion", text);
    EXPECT_EQ(Settings()->GetMoregameConfig(), BuiltIn()) << text;
  }
  // A good list is accepted right after the refusals, which also proves that SetValue reaches the
  // getter.
  SetValue("cross_promotion", kServedList);
  EXPECT_EQ(Names(Settings()->GetMoregameConfig()), std::vector<std::string>{"Served"});
}

TEST_F(SettingsTest, TheShowTimeIsAPositiveNumberOrFifteen) {
  Start();
  Boot();
  ASSERT_TRUE(WaitInitialized());
  // Blanks around a number are ignored, so " 3 " gives 3. Zero, negatives, "nan" and "inf" give
  // 15, as does "1e999", which is too large for a double.
  const struct {
    const char* text;
    double seconds;
  } cases[] = {{"", 15},   {"7.5", 7.5}, {" 3 ", 3},  {"abc", 15},  {"0", 15},
               {"-4", 15}, {"nan", 15},  {"inf", 15}, {"1e999", 15}};
  for (const auto& c : cases) {
    SetValue("anim_show_time", c.text);
    EXPECT_EQ(Settings()->GetAnimShowTime(), c.seconds) << c.text;
  }
}

// Without the cloud app, or after a failed cloud check, the settings never initialise and the
// wall is never built: the more-games button leads nowhere.
TEST_F(SettingsTest, WithoutTheCloudAppOrAfterAFailedCheckTheWallIsNeverBuilt) {
  // Each pass has one cause: first the cloud app is missing while the check would succeed, then
  // the app is there and the check fails.
  for (bool cloudApp : {false, true}) {
    CrossPromotionDeployment deployment = Deployment();
    deployment.cloudApp = cloudApp;
    checkSettings = cloudApp ? hosted::DependencyCheckSettings::Fail()
                             : hosted::DependencyCheckSettings::Available();
    Start(deployment);
    Boot();
    // Nothing signals that initialisation will not happen, so the test lets a fixed time pass.
    Seconds(5);
    ASSERT_NE(Settings(), nullptr);
    EXPECT_FALSE(Settings()->Initialized) << cloudApp;
    auto* wall = Engine().FindObjectOfType<CrossPromotionManager>();
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->IsBuilt());
    EXPECT_FALSE(wall->IsOpen());
  }
}

TEST_F(SettingsTest, EveryFetchOutcomeIsReportedAndTheWallStillBuilds) {
  const struct {
    hosted::RemoteConfig::ForcedFetch outcome;
    const char* line;
  } cases[] = {{hosted::RemoteConfig::ForcedFetch::Throttled, "Fetch throttled until 2024-03-10"},
               {hosted::RemoteConfig::ForcedFetch::Error, "Fetch failed for unknown reason"},
               {hosted::RemoteConfig::ForcedFetch::Pending, "Latest Fetch call still pending."}};
  for (const auto& c : cases) {
    Start();
    // Forced between Start and Boot, because the boot sets off the fetch.
    HostedServices::Cloud()
        .RemoteConfigInstance(CrossPromotionRemoteSettings::kCloudAppName)
        .ForceNextFetch(c.outcome);
    // Drops earlier lines, so the expected message must come from this boot.
    log.Clear();
    Boot();
    ASSERT_TRUE(WaitInitialized());
    EXPECT_TRUE(FramesUntil([&] { return log.Contains(c.line); })) << c.line;
    EXPECT_TRUE(log.Contains("Config value for param anim_show_time :  15")) << c.line;
    // The wall opens from the defaults, whatever became of the fetch.
    EXPECT_TRUE(FramesUntil(
        [this] { return Engine().FindObjectOfType<CrossPromotionManager>()->IsOpen(); }));
  }
}

}  // namespace
}  // namespace crosspromotiontest
