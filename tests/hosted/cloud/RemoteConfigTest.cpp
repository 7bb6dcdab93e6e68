/*
 * Follows remote config values from the service's JSON file through fetch and activation to the
 * reads a game makes. A fetch stores values without showing them; Activate puts them in force, and
 * reads then prefer them to the defaults. RunTask and Activate wrap the asynchronous calls by
 * pumping the client until an answer comes. Tests rewrite the file or advance the shared clock
 * between fetches to exercise caching and throttling.
 */
#include <gtest/gtest.h>

#include "CloudTestFixture.h"
#include "hosted/cloud/RemoteConfig.h"

namespace hosted {
namespace {

// Starts a task and pumps until it reports, for at most four rounds. If it never does, the
// expectation fails and Cancelled is returned, a value that the callers comparing the result do
// not expect.
TaskStatus RunTask(CloudClient& client, const std::function<void(RemoteConfig::Done)>& start) {
  std::optional<TaskStatus> status;
  start([&](TaskStatus s) { status = s; });
  for (int i = 0; i < 4 && !status; ++i) client.Service();
  EXPECT_TRUE(status);
  return status.value_or(TaskStatus::Cancelled);
}

// Returns true only when new values came into force. No answer and an answer of false both give
// false.
bool Activate(CloudClient& client, RemoteConfig& config) {
  std::optional<bool> activated;
  config.Activate([&](TaskStatus, bool a) { activated = a; });
  client.Service();
  return activated.value_or(false);
}

TEST_F(CloudTest, ReadsGiveTheActivatedValueElseTheDefault) {
  auto device = Device("a");
  auto& config = device->RemoteConfigInstance();
  config.SetDefaults({{"adsShowDuaration", std::int64_t{40}},
                      {"ONLINE_MEET_BOT_TIME", 10.0},
                      {"SHOW_ADS", true},
                      {"FIXED_REGION", std::string("asia")}},
                     nullptr);
  EXPECT_EQ(config.GetValue("adsShowDuaration").LongValue(), 40);
  EXPECT_EQ(config.GetValue("FIXED_REGION").source, ValueSource::Default);
  EXPECT_EQ(config.Info().lastFetchStatus, FetchStatus::NoFetchYet);

  // A cache age of 0 makes any earlier fetch too old, so the request goes to the service.
  EXPECT_EQ(RunTask(*device, [&](auto done) { config.Fetch(0, done); }), TaskStatus::Completed);
  EXPECT_EQ(config.Info().lastFetchStatus, FetchStatus::Success);
  EXPECT_EQ(config.Info().fetchTimeMs, services_.utc->NowMs());
  EXPECT_EQ(config.GetValue("adsShowDuaration").LongValue(), 40) << "fetched is not active yet";
  EXPECT_TRUE(Activate(*device, config));
  // The file holds the number 25, not text; the value can still be read as text as well as a whole
  // number.
  EXPECT_EQ(config.GetValue("adsShowDuaration").StringValue(), "25");
  EXPECT_EQ(config.GetValue("FIXED_REGION").source, ValueSource::Remote);
  // This key and SHOW_ADS are missing from the file, so activation must leave their defaults
  // readable.
  EXPECT_DOUBLE_EQ(config.GetValue("ONLINE_MEET_BOT_TIME").DoubleValue(), 10.0);
  EXPECT_TRUE(config.GetValue("SHOW_ADS").BooleanValue());
  EXPECT_EQ(config.GetValue("missing").source, ValueSource::Static);
  // The keys of defaults and activated values are joined without duplicates and sorted by byte,
  // which puts upper case before lower case.
  EXPECT_EQ(config.Keys(), (std::vector<std::string>{"FIXED_REGION", "ONLINE_MEET_BOT_TIME",
                                                     "SHOW_ADS", "adsShowDuaration"}));

  // Activated values hold in the next start, before any fetch.
  auto restarted = Device("a");
  // No defaults were set on this client, so 25 can only come from what the first one stored.
  EXPECT_EQ(restarted->RemoteConfigInstance().GetValue("adsShowDuaration").LongValue(), 25);
}

TEST_F(CloudTest, NamedInstancesAreSeparateAndEveryDeviceSeesTheSameFile) {
  auto a = Device("a"), b = Device("b");
  for (auto* device : {a.get(), b.get()}) {
    auto& promo = device->RemoteConfigInstance("Cross_Promotion");
    promo.SetDefaults({{"anim_show_time", 15.0}}, nullptr);
    std::optional<bool> activated;
    promo.FetchAndActivate([&](TaskStatus, bool act) { activated = act; });
    for (int i = 0; i < 4 && !activated; ++i) device->Service();
    EXPECT_EQ(activated, true);
    // The file has 12.5 as text here, which must still convert, and it wins over the default of
    // 15.
    EXPECT_DOUBLE_EQ(promo.GetValue("anim_show_time").DoubleValue(), 12.5);
    EXPECT_EQ(promo.GetValue("FIXED_REGION").source, ValueSource::Static)
        << "keys of the default instance stay there";
  }
}

TEST_F(CloudTest, CachedValuesYoungerThanTheCacheAgeAnswerWithoutTheService) {
  auto device = Device("a");
  auto& config = device->RemoteConfigInstance();
  RunTask(*device, [&](auto done) { config.Fetch(3600, done); });
  WriteConfig(R"({"default": {"adsShowDuaration": 99}})");
  // The cached values are now 60 seconds old against an allowed 3600, so the next fetch must not
  // see the 99 in the file.
  services_.utc->AdvanceMs(60'000);
  RunTask(*device, [&](auto done) { config.Fetch(3600, done); });
  Activate(*device, config);
  EXPECT_EQ(config.GetValue("adsShowDuaration").LongValue(), 25) << "served from the cache";
  RunTask(*device, [&](auto done) { config.Fetch(0, done); });
  Activate(*device, config);
  EXPECT_EQ(config.GetValue("adsShowDuaration").LongValue(), 99);
}

TEST_F(CloudTest, ForcedFetchOutcomesSetTheInformationRecord) {
  auto device = Device("a");
  auto& config = device->RemoteConfigInstance();
  config.SetDefaults({{"adsLimitNumber", std::int64_t{150}}}, nullptr);
  struct Case {
    RemoteConfig::ForcedFetch forced;
    TaskStatus task;
    FetchStatus status;
    FetchFailureReason reason;
  } cases[] = {
      {RemoteConfig::ForcedFetch::Error, TaskStatus::Faulted, FetchStatus::Failure,
       FetchFailureReason::Error},
      {RemoteConfig::ForcedFetch::Pending, TaskStatus::Completed, FetchStatus::Pending,
       FetchFailureReason::None},
      {RemoteConfig::ForcedFetch::Throttled, TaskStatus::Faulted, FetchStatus::Failure,
       FetchFailureReason::Throttled},
  };
  for (const auto& c : cases) {
    config.ForceNextFetch(c.forced, 600);
    EXPECT_EQ(RunTask(*device, [&](auto done) { config.Fetch(0, done); }), c.task);
    EXPECT_EQ(config.Info().lastFetchStatus, c.status);
    EXPECT_EQ(config.Info().lastFetchFailureReason, c.reason);
  }
  EXPECT_EQ(config.Info().throttledEndTimeMs, services_.utc->NowMs() + 600'000);
  EXPECT_FALSE(Activate(*device, config)) << "nothing was fetched";
  EXPECT_EQ(config.GetValue("adsLimitNumber").LongValue(), 150);

  // Until the throttling ends, fetches fail as throttled; afterwards they reach the service.
  EXPECT_EQ(RunTask(*device, [&](auto done) { config.Fetch(0, done); }), TaskStatus::Faulted);
  EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
  // The clock lands exactly on the end time, so the throttle must already be over at that instant.
  services_.utc->AdvanceMs(600'000);
  EXPECT_EQ(RunTask(*device, [&](auto done) { config.Fetch(0, done); }), TaskStatus::Completed);
}

TEST_F(CloudTest, AMissingFileServesNothingAndABrokenOneFailsTheFetch) {
  auto device = Device("a");
  auto& config = device->RemoteConfigInstance();
  // A file that cannot be parsed faults the fetch, whereas the removed file further down counts as
  // an empty config and succeeds.
  WriteConfig("{ not json");
  EXPECT_EQ(RunTask(*device, [&](auto done) { config.Fetch(0, done); }), TaskStatus::Faulted);
  EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Error);

  std::filesystem::remove(dir_.Path() / "remote_config.json");
  EXPECT_EQ(RunTask(*device, [&](auto done) { config.Fetch(0, done); }), TaskStatus::Completed);
  EXPECT_EQ(config.Info().lastFetchStatus, FetchStatus::Success);
  Activate(*device, config);
  EXPECT_TRUE(config.Keys().empty());
}

// Unreadable text gives false or zero rather than an error. Only "true" and "1" among these read
// as true, so "25" is false. " 2.5 " reads as 2.5 despite its spaces, but as 0 when a whole number
// is asked for, not as 2.
TEST(ConfigValue, ReadsTextInEachForm) {
  struct Case {
    const char* text;
    bool boolean;
    std::int64_t whole;
    double number;
  } cases[] = {
      {"25", false, 25, 25.0}, {"abc", false, 0, 0.0},   {"true", true, 0, 0.0},
      {"1", true, 1, 1.0},     {" 2.5 ", false, 0, 2.5}, {"", false, 0, 0.0},
      {"-7", false, -7, -7.0},
  };
  for (const auto& c : cases) {
    ConfigValue v{c.text, ValueSource::Remote};
    EXPECT_EQ(v.BooleanValue(), c.boolean) << c.text;
    EXPECT_EQ(v.LongValue(), c.whole) << c.text;
    EXPECT_DOUBLE_EQ(v.DoubleValue(), c.number) << c.text;
  }
}

}  // namespace
}  // namespace hosted
