/*
 * Writes remote values to the file the embedded services read, boots the service layer and follows
 * those values through the fetch into the typed getters and the advert policy. The getters fall
 * back to the caller's default, while the policy keeps its pacing in stored preferences that
 * outlast the engine. The tests therefore serve values before booting and then step the engine
 * until the fetch has had time to finish.
 */
#include <filesystem>
#include <fstream>

#include "AdsFixture.h"
#include "hosted/cloud/RemoteConfig.h"
#include "services/HostedServices.h"
#include "services/TavlinRemoteConfig.h"

namespace {

class RemoteConfigTest : public AdsFixture {
 protected:
  // What the embedded services serve as the default instance's remote configuration.
  void Serve(const std::string& values) {
    // The folder must exist before the stream opens, because std::ofstream creates a file but not
    // its directories.
    const auto folder = dataFolder_.Path() / "services";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the boot that follows.
    std::ofstream(folder / "remote_config.json") << R"({"default": )" << values << "}";
  }
  TavlinRemoteConfig& Config() { return *TavlinRemoteConfig::GetInstance(engine); }
  // Boots and lets the fetch and its activation finish.
  void BootAndFetch() {
    BootAds();
    StepSeconds(1.0);
  }
};

TEST_F(RemoteConfigTest, GettersReadFetchedValuesAndFallBackOnAnythingElse) {
  Serve(R"({"adsShowDuaration": "25", "adsLimitNumber": "abc", "padded": " 60 ",
            "huge": "99999999999", "ratio": "2.5", "word": "yes", "text": "hello"})");
  Boot();
  EXPECT_EQ(Config().GetIntConfig("adsShowDuaration", 40), 40) << "nothing before the fetch";
  RunCheck();
  StepSeconds(2.0);
  ASSERT_TRUE(TavlinRemoteConfig::IsFetched(engine));
  EXPECT_TRUE(log.Contains("Fetching data..."));
  EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
  const struct {
    const char* key;
    int expected;
  } ints[] = {{"adsShowDuaration", 25}, {"adsLimitNumber", 150}, {"padded", 60}, {"huge", 150},
              {"ratio", 150},           {"missing", 150}};
  // Blanks around a number are accepted, so " 60 " gives 60. Text, a fraction such as "2.5", a
  // number too large for a 32-bit int and a missing key each give the default of 150, never a
  // partly parsed value.
  for (const auto& c : ints) EXPECT_EQ(Config().GetIntConfig(c.key, 150), c.expected) << c.key;
  EXPECT_FLOAT_EQ(Config().GetFloatConfig("ratio", 1.0f), 2.5f);
  EXPECT_FLOAT_EQ(Config().GetFloatConfig("text", 1.0f), 1.0f);
  // The default is false, so the true result can only come from reading "yes".
  EXPECT_TRUE(Config().GetBoolConfig("word", false));
  EXPECT_TRUE(Config().GetBoolConfig("missing", true));
  EXPECT_EQ(Config().GetStringConfig("text", "none"), "hello");
  EXPECT_EQ(Config().GetStringConfig("missing", "none"), "none");

  // The policy copied the pacing values into the stored keys, read as soon as the fetch
  // reported: this fetch's values, not the ones active before it.
  EXPECT_FLOAT_EQ(Policy().DurationShowInterstitial(), 25.0f);
  EXPECT_EQ(TavlinBaseAds::LimitedRewardedAdsNo(), 150) << "a value that is no number";
}

TEST_F(RemoteConfigTest, StoredPacingHoldsInTheNextRunBeforeAnyFetch) {
  Serve(R"({"adsShowDuaration": "60", "adsLimitNumber": "7"})");
  BootAndFetch();
  EXPECT_FLOAT_EQ(Policy().DurationShowInterstitial(), 60.0f);

  // The next start of the game on this device, with the cloud check failing: no fetch.
  engine::Engine next(OptionsIn(dataFolder_));
  // The second engine gets its own check, set to fail, while it shares the first engine's data
  // folder and so its stored preferences.
  auto failingCheck = std::make_shared<hosted::CloudDependencyCheck>();
  failingCheck->SetSettings(hosted::DependencyCheckSettings::Fail());
  next.SetService(failingCheck);
  next.SetService(collector);
  next.Scenes().Register(kBoot, [](engine::Engine& e) {
    e.CreateObject("RuntimeManager")->AddComponent<TavlinRuntimeManager>();
  });
  ASSERT_TRUE(next.Boot(kBoot));
  next.Step(0.1);
  // The check finishes on its worker; the 20 steps after it add 2 s in which a fetch would have
  // shown up.
  failingCheck->WaitIdle();
  for (int i = 0; i < 20; ++i) next.Step(0.1);
  EXPECT_FALSE(TavlinRemoteConfig::IsFetched(next));
  auto* policy = TavlinBaseAds::GetInstance(next);
  ASSERT_NE(policy, nullptr);
  EXPECT_FLOAT_EQ(policy->DurationShowInterstitial(), 60.0f);
  EXPECT_EQ(TavlinBaseAds::LimitedRewardedAdsNo(), 7);
  // The getter knows only fetched values and returns its default of 40, although the policy
  // already reads 60 from the stored key.
  EXPECT_EQ(TavlinRemoteConfig::GetInstance(next)->GetIntConfig("adsShowDuaration", 40), 40);
}

TEST_F(RemoteConfigTest, AThrottledFetchLeavesEveryGetterOnItsDefault) {
  Serve(R"({"adsShowDuaration": "25"})");
  // The throttling is set before the boot, since it applies to the next fetch, which the boot sets
  // off.
  HostedServices::Cloud().RemoteConfigInstance().ForceNextFetch(
      hosted::RemoteConfig::ForcedFetch::Throttled, 600);
  BootAndFetch();
  EXPECT_TRUE(log.Contains("Fetch throttled until "));
  EXPECT_FALSE(TavlinRemoteConfig::IsFetched(engine));
  EXPECT_EQ(Config().GetIntConfig("adsShowDuaration", 40), 40);
  EXPECT_FLOAT_EQ(Policy().DurationShowInterstitial(), TavlinBaseAds::kDefaultDuration);
}

TEST_F(RemoteConfigTest, NegativeRemotePacingIsRefused) {
  Serve(R"({"adsShowDuaration": "-5", "adsLimitNumber": "-1"})");
  // Earlier good values are stored first, so the test can tell a refused value from one that was
  // overwritten: 30 and 20 must survive -5 and -1.
  Prefs().SetFloat(TavlinBaseAds::kDurationKey, 30.0f);
  Prefs().SetInt(TavlinBaseAds::kLimitKey, 20);
  BootAndFetch();
  ASSERT_TRUE(TavlinRemoteConfig::IsFetched(engine));
  EXPECT_FLOAT_EQ(Policy().DurationShowInterstitial(), 30.0f) << "a negative gap would never pace";
  EXPECT_EQ(TavlinBaseAds::LimitedRewardedAdsNo(), 20);
}

}  // namespace
