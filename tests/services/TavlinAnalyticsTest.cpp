/*
 * Follows events from the analytics component through the shared session to the collector,
 * covering the name rule, parameter types, queueing before readiness and the log file. Events sent
 * too early wait in the session's queue and go out with the next event after readiness, while
 * screen views and user properties wait on their own. Tests that need delivery at once call
 * MakeReady first; the others step the engine and initialize the session themselves to place
 * readiness at a chosen moment.
 */
#include <string>

#include "ServiceFixture.h"
#include "services/Analytics.h"
#include "services/TavlinAnalytics.h"

namespace {

class AnalyticsTest : public ServiceFixture {
 protected:
  // Boots the service layer and lets the check succeed: analytics is ready afterwards.
  void MakeReady() {
    Boot();
    RunCheck();
    ASSERT_TRUE(Session().IsReady());
  }
  // Returns an empty list both when nothing was sent and when the last event had no parameters, so
  // tests check the event name as well where that matters.
  std::vector<CloudParameter> LastParameters() const {
    auto events = collector->Events();
    return events.empty() ? std::vector<CloudParameter>{} : events.back().parameters;
  }
};

}  // namespace

// The order matters: the length is measured after the blanks are gone, so a name of 45 characters
// can still fit whole.
TEST_F(AnalyticsTest, NameRuleRemovesBlanksThenCutsLongNames) {
  MakeReady();
  const std::string forty(40, 'a');
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"btn_Scene Start_Play Button", "btn_SceneStart_PlayButton"},
      {forty, forty},                       // exactly 40 stays whole
      {forty + "b", std::string(39, 'a')},  // 41 becomes 39
      {std::string(45, 'c'), std::string(39, 'c')},
      // 45 characters with five blanks: 40 once they are gone, so nothing is cut.
      {"a b c d e " + std::string(35, 'z'), "abcde" + std::string(35, 'z')},
      // 45 characters with two blanks: 43 without them, cut to 39.
      {"ab " + std::string(20, 'y') + " " + std::string(21, 'x'),
       "ab" + std::string(20, 'y') + std::string(17, 'x')},
  };
  for (const auto& c : cases) {
    // The marker goes straight to the collector, past the session and the name rule. If the event
    // under test were lost, the last name would be "marker" and the comparison would fail.
    collector->LogEvent("marker");  // keeps each case's event apart
    TavlinAnalytics::GetInstance(engine)->LogEvent(c.in);
    EXPECT_EQ(Sent().back(), c.out) << "from \"" << c.in << "\"";
    EXPECT_TRUE(log.Contains("event:" + c.out));
  }
  // The forms with parameters send the name as given.
  const std::string longName = "a name with blanks that runs past forty characters";
  // At over 40 characters and with blanks, this name would be changed by both halves of the rule
  // if it were applied here.
  TavlinAnalytics::GetInstance(engine)->LogEvent(longName, "p", std::int32_t{1});
  EXPECT_EQ(Sent().back(), longName);
  // An empty parameter list still selects the form that leaves the name alone.
  TavlinAnalytics::GetInstance(engine)->LogEvent(longName, std::vector<AnalyticsParam>{});
  EXPECT_EQ(Sent().back(), longName);
}

TEST_F(AnalyticsTest, ParameterTypesAndTheUnsupportedOneDropped) {
  MakeReady();
  AnalyticsParam text("mode", "online");
  AnalyticsParam whole("level", 7);
  // Built as a whole number and then retyped: the type decides what is sent, so the same 0 leaves
  // as 0.0 for kDouble and as a 64-bit 0 for kLong.
  AnalyticsParam real("ratio", 0);
  real.SetType(AnalyticsParam::kDouble);
  AnalyticsParam wide("total", 0);
  wide.SetType(AnalyticsParam::kLong);
  AnalyticsParam odd("odd", 5);
  // 9 matches no known type; the parameter is dropped with a log line and the rest of the event is
  // still sent.
  odd.SetType(9);
  AnalyticsParam retyped("changed", 3);
  // Setting text also changes the type, so the earlier 3 is not sent.
  retyped.SetStringValue("now text");

  // The unsupported parameter stands in the middle, which shows that those after it are kept, and
  // in order.
  TavlinAnalytics::GetInstance(engine)->LogEvent("typed", {text, whole, odd, real, wide, retyped});
  EXPECT_EQ(LastParameters(), (std::vector<CloudParameter>{{"mode", std::string("online")},
                                                           {"level", std::int64_t{7}},
                                                           {"ratio", 0.0},
                                                           {"total", std::int64_t{0}},
                                                           {"changed", std::string("now text")}}));
  EXPECT_TRUE(log.Contains("\"odd\" has unknown type 9"));

  auto* analytics = TavlinAnalytics::GetInstance(engine);
  // Each entry pairs a call with the one parameter it should produce. A 32-bit -3 is widened to 64
  // bits, and 1 << 40, which does not fit in 32 bits, must arrive uncut.
  const std::pair<std::function<void()>, CloudParameter> single[] = {
      {[&] { analytics->LogEvent("e", "i32", std::int32_t{-3}); }, {"i32", std::int64_t{-3}}},
      {[&] { analytics->LogEvent("e", "i64", std::int64_t{1} << 40); },
       {"i64", std::int64_t{1} << 40}},
      {[&] { analytics->LogEvent("e", "d", 2.5); }, {"d", 2.5}},
      {[&] { analytics->LogEvent("e", "s", "text"); }, {"s", std::string("text")}},
  };
  for (const auto& [log1, expected] : single) {
    log1();
    EXPECT_EQ(LastParameters(), std::vector<CloudParameter>{expected});
  }
  // Spending coins uses the collector's own currency event name, with the amount under "coin".
  analytics->SpendCoin(5);
  EXPECT_EQ(Sent().back(), hosted::AnalyticsCollector::kSpendCurrencyEvent);
  EXPECT_EQ(LastParameters(), (std::vector<CloudParameter>{{"coin", std::int64_t{5}}}));
  analytics->LogEvent("empty", std::vector<AnalyticsParam>{});
  EXPECT_EQ(Sent().back(), "empty");
  EXPECT_TRUE(LastParameters().empty());
}

// An analytics component made on first use, before the service layer exists, is replaced
// by the service object's own; what it queued still goes out, in order.
TEST_F(AnalyticsTest, EventsQueuedBeforeReadinessGoOutInOrderAcrossTheReplacement) {
  // No runtime manager exists yet, so asking for the instance creates the component on an object
  // of its own.
  auto* early = TavlinAnalytics::GetInstance(engine);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->gameObject().name(), TavlinAnalytics::kCreatedObjectName);
  Analytics::LogEvent("first");
  Analytics::LogEvent("second", "n", std::int32_t{2});
  engine.Step(0.1);
  Analytics::LogEvent("third");
  // Waiting alone must not send anything, because nothing has initialized the session yet.
  StepSeconds(2.0);
  EXPECT_TRUE(Sent().empty());

  Boot();
  RunCheck();
  // The component is a new one, but the three events are not lost with the old one, because the
  // queue belongs to the engine's shared session.
  EXPECT_NE(TavlinAnalytics::GetInstance(engine), early);
  EXPECT_TRUE(Session().IsReady());
  EXPECT_TRUE(Sent().empty()) << "readiness alone sends nothing";

  Analytics::LogEvent("fourth");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

TEST_F(AnalyticsTest, ScreenViewWaitsForReadinessOnItsOwn) {
  // Analytics becomes ready at 2.5 s; the screen was asked for at 0.
  engine.Step(0.1);
  // One call does two things: it queues a plain event named after the screen and starts a routine
  // that waits to send the screen view.
  TavlinAnalytics::GetInstance(engine)->SetCurrentScreen("Scene_StartMenu", "StartMenu");
  StepSeconds(2.4);
  // The clock stands at 2.5 s here. After 0.4 s more, at 2.9 s, the routine has not tested again;
  // its next test falls before 3.2 s.
  ASSERT_TRUE(Session().InitializeCloud());
  StepSeconds(0.4);
  EXPECT_TRUE(Sent().empty());
  StepSeconds(0.3);  // the routine's next 1-second test
  auto events = collector->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, hosted::AnalyticsCollector::kScreenViewEvent);
  EXPECT_EQ(events[0].parameters,
            (std::vector<CloudParameter>{{"ScreenName", std::string("Scene_StartMenu")}}));
  // The plain screen event is still queued: the screen view neither used nor flushed the queue.
  ASSERT_EQ(Session().Queue().size(), 1u);
  EXPECT_EQ(Session().Queue().front().name, "Scene_StartMenu");
  // This event flushes the queue. Index 0 is the screen view already sent, so the waiting screen
  // event takes index 1.
  Analytics::LogEvent("next");
  EXPECT_EQ(Sent().at(1), "Scene_StartMenu");
}

TEST_F(AnalyticsTest, UserPropertyIsSetOnceReady) {
  engine.Step(0.1);
  auto* analytics = TavlinAnalytics::GetInstance(engine);
  analytics->SetUserProperty("age_band", std::int32_t{2});
  // The cast picks the text overload, and the null pointer is stored as an empty string rather
  // than skipped.
  analytics->SetUserProperty("nick", static_cast<const char*>(nullptr));
  StepSeconds(3.0);
  EXPECT_FALSE(collector->UserProperty("age_band").has_value());
  ASSERT_TRUE(Session().InitializeCloud());
  // 1.1 s is enough for the waiting routines to notice readiness. The number 2 is stored as the
  // text "2".
  StepSeconds(1.1);
  EXPECT_EQ(collector->UserProperty("age_band"), "2");
  EXPECT_EQ(collector->UserProperty("nick"), "");
}

// Two ways of never becoming ready, a failed check and a passed check whose enable fails, must end
// alike: nothing sent, everything kept.
TEST_F(AnalyticsTest, FailedCheckOrFailedEnableKeepsEverythingQueued) {
  struct Case {
    const char* label;
    hosted::DependencyCheckSettings settings;
    std::optional<std::string> enableFailure;
  };
  const Case cases[] = {
      {"check failed", hosted::DependencyCheckSettings::Fail(), std::nullopt},
      {"enable failed", hosted::DependencyCheckSettings::Available(), "storage full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared before the engine, so it catches each line this engine logs.
    engine::LogCapture lines;
    auto events = std::make_shared<hosted::AnalyticsCollector>();
    // The first case passes an empty optional here, which leaves enabling free to succeed; only
    // the failed check holds events back.
    events->SetEnableFailure(c.enableFailure);
    engine::Engine e;
    e.SetService(events);
    e.SetService(std::make_shared<hosted::CloudDependencyCheck>(c.settings));
    e.Scenes().Register(kBoot, [](engine::Engine& en) {
      en.CreateObject("RuntimeManager")->AddComponent<TavlinRuntimeManager>();
    });
    ASSERT_TRUE(e.Boot(kBoot));
    auto* analytics = TavlinAnalytics::GetInstance(e);
    analytics->LogEvent("kept");
    analytics->SetCurrentScreen("scene_2048");
    e.Step(0.1);
    TavlinServiceState::DependencyCheck(e).WaitIdle();
    // 50 steps of 0.1 s make 5 s, long enough for the waiting screen view to have gone out had the
    // session become ready.
    for (int i = 0; i < 50; ++i) e.Step(0.1);
    analytics->LogEvent("also kept");

    EXPECT_TRUE(events->Events().empty());
    // The three are "kept", the plain event for scene_2048 and "also kept". The screen view is not
    // among them, since it does not use the queue.
    EXPECT_EQ(TavlinServiceState::Of(e).analytics->Queue().size(), 3u);
    if (c.enableFailure) {
      EXPECT_TRUE(lines.Contains("Exception happened intilizing : storage full"));
    }
  }
}

TEST_F(AnalyticsTest, EventsReachTheLogFileInTheDataFolder) {
  // The process id in the name keeps test processes running side by side out of each other's
  // folder.
  auto dir =
      std::filesystem::temp_directory_path() / ("arena-services-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same id may have left, since old records would upset the
  // count of one.
  std::filesystem::remove_all(dir);
  {
    engine::EngineOptions options;
    options.dataDir = dir;
    // The inner scope destroys this engine before the log is read back.
    engine::Engine e(options);
    // No collector is set on this engine, unlike in the fixture, so the events go to the log in
    // its data folder.
    e.SetService(std::make_shared<hosted::CloudDependencyCheck>());
    auto* object = e.CreateObject("Service");
    object->AddComponent<TavlinCheckInitCloud>();
    object->AddComponent<TavlinAnalytics>();
    e.Step(0.1);
    TavlinServiceState::DependencyCheck(e).WaitIdle();
    // The call names no engine; the record found below shows that it reached this one although the
    // fixture's engine still exists.
    Analytics::LogEvent("to the file");
  }
  auto records = hosted::AnalyticsCollector::ReadLog(dir / "analytics.jsonl");
  ASSERT_EQ(records.size(), 1u);
  // The file holds the name after the rule was applied, so "to the file" is stored without blanks.
  EXPECT_EQ(records[0].name, "tothefile");
  std::filesystem::remove_all(dir);
}
