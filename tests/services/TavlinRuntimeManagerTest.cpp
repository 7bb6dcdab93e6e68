/*
 * Checks the service object built at start-up: its component order, what a second instance of a
 * component does, how the dependency check can end, and when waiting actions run. Most tests drive
 * the fixture's engine through Boot(), RunCheck() and timed steps, then read its log and counters;
 * the outcome table builds a separate engine for each case. Order matters throughout, because the
 * check only starts on the frame after the service object is built and its result can be read only
 * once it has ended.
 */
#include <typeinfo>

#include "ServiceFixture.h"
#include "services/AnalyticsManager.h"
#include "services/SocialAnalytics.h"
#include "services/Tavlin3RDAnalytics.h"
#include "services/TavlinRuntimeManager.h"
#include "services/WaitForCloudInit.h"

namespace {

using RuntimeTest = ServiceFixture;

// Reads the components by index, so the result keeps the object's own order and the caller can
// compare the whole sequence; an object without components gives an empty vector.
std::vector<std::string> ComponentTypes(const engine::GameObject& object) {
  std::vector<std::string> types;
  for (size_t i = 0; i < object.componentCount(); ++i) {
    types.push_back(object.component(i)->TypeName());
  }
  return types;
}

}  // namespace

TEST_F(RuntimeTest, BuildsThePersistentServiceObjectOnceWithItsComponentsInOrder) {
  Boot();
  auto* service = engine.FindObject(TavlinRuntimeManager::kServiceObjectName);
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(service->persistent());
  // Comparing whole vectors makes an extra, a missing or a moved component fail alike.
  EXPECT_EQ(ComponentTypes(*service),
            (std::vector<std::string>{"TavlinCheckInitCloud", "AdsManager", "AnalyticsManager",
                                      "Tavlin3RDAnalytics", "SocialAnalytics", "TavlinAdvertising",
                                      "TavlinAnalytics", "TavlinRemoteConfig", "TavlinBaseAds"}));
  EXPECT_EQ(log.Count("Tavlin Configure."), 1u);
  EXPECT_EQ(log.Count("Tavlin runtime has been initialized."), 1u);

  // Leaving and loading the boot screen again builds nothing new.
  engine.Scenes().LoadScene(kMenu);
  RunCheck();
  engine.Scenes().LoadScene(kBoot);
  RunCheck();
  engine.Step(0.1);
  EXPECT_EQ(engine.FindObjectsOfType<TavlinCheckInitCloud>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<TavlinAnalytics>().size(), 1u);
  // The same pointer means the object itself lived through both scene loads, not that an equal one
  // was rebuilt under its name.
  EXPECT_EQ(service, engine.FindObject(TavlinRuntimeManager::kServiceObjectName));
  EXPECT_EQ(log.Count("Tavlin Configure."), 1u);
  // RunCheck() was called twice above, so a count of 1 shows that coming back to the boot screen
  // started no second check.
  EXPECT_EQ(check->ChecksRun(), 1);
}

// Two opposite rules are covered: for the cloud check and SocialAnalytics the first instance stays
// and the newcomer goes, while for the two analytics components the newcomer stays.
TEST_F(RuntimeTest, SecondInstancesFollowEachComponentsRule) {
  Boot();
  auto* firstCheck = TavlinCheckInitCloud::GetInstance(engine);
  auto* firstSocial = SocialAnalytics::GetInstance(engine);
  auto* firstAnalytics = TavlinAnalytics::GetInstance(engine);
  ASSERT_NE(Tavlin3RDAnalytics::GetInstance(engine), nullptr);

  // Each refused component gets an object of its own, since the refusal destroys the whole object
  // and would take any neighbour with it.
  auto* extra = engine.CreateObject("Extra");
  extra->AddComponent<TavlinCheckInitCloud>();
  EXPECT_TRUE(extra->IsBeingDestroyed()) << "a later check destroys its own object";
  auto* extraSocial = engine.CreateObject("ExtraSocial");
  extraSocial->AddComponent<SocialAnalytics>();
  EXPECT_TRUE(extraSocial->IsBeingDestroyed());

  auto* replacements = engine.CreateObject("Replacements");
  auto* laterThird = replacements->AddComponent<Tavlin3RDAnalytics>();
  auto* laterAnalytics = replacements->AddComponent<TavlinAnalytics>();
  // Destruction is only marked when the component is added, so a frame passes before the lookups
  // below expect the losers to be gone.
  engine.Step(0.1);

  EXPECT_EQ(TavlinCheckInitCloud::GetInstance(engine), firstCheck);
  EXPECT_EQ(SocialAnalytics::GetInstance(engine), firstSocial);
  EXPECT_EQ(engine.FindObject("Extra"), nullptr);
  // The earlier ones are destroyed; the hook's reference is left empty, analytics moves on.
  EXPECT_EQ(Tavlin3RDAnalytics::GetInstance(engine), nullptr);
  // A search by type still finds the later component although GetInstance() returns null for it,
  // so the two ways of looking it up are not interchangeable here.
  EXPECT_EQ(engine.FindObjectsOfType<Tavlin3RDAnalytics>(), std::vector{laterThird});
  EXPECT_EQ(TavlinAnalytics::GetInstance(engine), laterAnalytics);
  EXPECT_NE(laterAnalytics, firstAnalytics);
  EXPECT_EQ(engine.FindObjectsOfType<TavlinAnalytics>().size(), 1u);
}

// In the last case the first check gives Missing, one fix runs and the second check gives
// Outdated: one fix, two checks, one failure event, and an error that names Outdated rather than
// Missing.
TEST_F(RuntimeTest, CheckOutcomesAndTheSingleFix) {
  struct Case {
    const char* label;
    hosted::DependencyCheckSettings settings;
    bool initialized;
    int fixes;
  };
  const Case cases[] = {
      {"available", hosted::DependencyCheckSettings::Available(), true, 0},
      {"fixed", hosted::DependencyCheckSettings::FailThenFixed(), true, 1},
      {"still failing",
       {hosted::DependencyStatus::Missing, hosted::DependencyStatus::Outdated},
       false,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new capture for each case keeps the error line of one case out of the next one's count.
    engine::LogCapture lines;
    // The test keeps its own reference after handing the check to the engine, to wait on it and
    // read its counters.
    auto dependencies = std::make_shared<hosted::CloudDependencyCheck>(c.settings);
    engine::Engine e;
    e.SetService(std::make_shared<hosted::AnalyticsCollector>());
    e.SetService(dependencies);
    auto* object = e.CreateObject("Service");
    auto* cloud = object->AddComponent<TavlinCheckInitCloud>();
    // The counters are atomic so that the callbacks may come from another thread; both are
    // registered before the first step, so neither outcome can be missed.
    std::atomic<int> succeeded{0}, failed{0};
    cloud->OnInitSuccessful([&] { ++succeeded; });
    cloud->OnInitFailed([&] { ++failed; });

    e.Step(0.1);
    dependencies->WaitIdle();
    for (int i = 0; i < 30; ++i) e.Step(0.1);  // no retry and no second raise later
    // Waits again in case the extra frames started another check, which would otherwise still be
    // running when the counts are read.
    dependencies->WaitIdle();

    EXPECT_EQ(TavlinCheckInitCloud::IsInitialized(e), c.initialized);
    EXPECT_EQ(succeeded.load(), c.initialized ? 1 : 0);
    EXPECT_EQ(failed.load(), c.initialized ? 0 : 1);
    EXPECT_EQ(dependencies->FixesRun(), c.fixes);
    EXPECT_EQ(dependencies->ChecksRun(), 1 + c.fixes);
    EXPECT_EQ(lines.Count("Could not resolve all cloud dependencies: Outdated"),
              c.initialized ? 0u : 1u)
        << "the error names the status after the fix";
  }
}

// The three moments a waiter can come: before the service layer exists (it polls), after it
// exists but before the check ends (it subscribes), after success (it runs at once).
TEST_F(RuntimeTest, EachWaitingActionRunsOnceWhenEverItArrives) {
  int beforeBuild = 0, beforeSuccess = 0, afterSuccess = 0;
  // Counts the same runs as beforeSuccess, but atomically, for the read straight after RunCheck().
  std::atomic<int> subscribed{0};
  WaitForCloudInit(engine, [&] { ++beforeBuild; });
  StepSeconds(2.5);
  EXPECT_EQ(beforeBuild, 0);

  Boot();  // builds the service object; its check starts at the next frame
  WaitForCloudInit(engine, [&] {
    ++beforeSuccess;
    ++subscribed;
  });
  RunCheck();
  EXPECT_EQ(subscribed.load(), 1);
  StepSeconds(1.0);  // the polling waiter finds the service layer at its next poll
  EXPECT_EQ(beforeBuild, 1);

  WaitForCloudInit(engine, [&] { ++afterSuccess; });
  EXPECT_EQ(afterSuccess, 1) << "runs at once on the caller's thread";

  // Leaves time for a leftover poll or subscription to fire again; each count must stay at 1.
  StepSeconds(5.0);
  EXPECT_EQ(beforeBuild, 1);
  EXPECT_EQ(beforeSuccess, 1);
  EXPECT_EQ(afterSuccess, 1);
  // The runtime manager's and analytics' own waits ran once as well.
  EXPECT_EQ(log.Count("UMP check ATT 2"), 1u);
  EXPECT_EQ(log.Count("Initialize cloud analytics"), 1u);
  EXPECT_TRUE(Session().IsReady());
}

TEST_F(RuntimeTest, WithoutTheServiceLayerWaitersKeepPolling) {
  int ran = 0;
  WaitForCloudInit(engine, [&] { ++ran; });
  StepSeconds(10.0);
  EXPECT_EQ(ran, 0);
  // After ten seconds exactly one scheduled entry remains: the waiter has neither given up nor
  // piled up further polls.
  EXPECT_EQ(engine.Scheduler().Count(), 1);
  // Waiting does not build the service layer by itself.
  EXPECT_EQ(TavlinCheckInitCloud::GetInstance(engine), nullptr);
}
