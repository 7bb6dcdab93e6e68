/*
 * Drives a session by hand through sending, initialization and sending again, and reads the
 * collector to see what really went out. Before readiness, events pile up in the session's queue;
 * after it, the next send empties the queue and then delivers its own event.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/AnalyticsSession.h"

namespace {

std::vector<std::string> Names(const hosted::AnalyticsCollector& c) {
  return c.EventNames();
}

}  // namespace

TEST(AnalyticsSession, QueuedEventsGoOutInOrderAheadOfTheFirstEventAfterReadiness) {
  auto collector = std::make_shared<hosted::AnalyticsCollector>();
  AnalyticsSession session(collector);
  session.SendCloudEvent("one", std::nullopt);
  session.SendCloudEvent("two", std::vector<CloudParameter>{{"n", std::int64_t{2}}});
  session.SendCloudEvent("three", std::nullopt);
  ASSERT_EQ(session.Queue().size(), 3u);

  ASSERT_TRUE(session.InitializeCloud());
  // Readiness alone sends nothing: the queue goes out with the next event.
  EXPECT_TRUE(Names(*collector).empty());
  EXPECT_EQ(session.Queue().size(), 3u);

  // This send flushes the three waiting events before going out itself, so four names arrive in
  // call order.
  session.SendCloudEvent("four", std::nullopt);
  EXPECT_EQ(Names(*collector), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_TRUE(session.Queue().empty());
  // Index 1 is "two", whose parameter must survive the wait in the queue.
  EXPECT_EQ(collector->Events()[1].parameters,
            (std::vector<CloudParameter>{{"n", std::int64_t{2}}}));
}

TEST(AnalyticsSession, FailedEnableKeepsEventsQueued) {
  auto collector = std::make_shared<hosted::AnalyticsCollector>();
  collector->SetEnableFailure("collection refused");
  AnalyticsSession session(collector);
  engine::LogCapture log;
  EXPECT_FALSE(session.InitializeCloud());
  EXPECT_FALSE(session.IsReady());
  EXPECT_TRUE(log.Contains("Exception happened intilizing : collection refused"));

  // A failed enable leaves the session not ready, so a later send is stored rather than lost.
  session.SendCloudEvent("kept", std::nullopt);
  EXPECT_EQ(session.Queue().size(), 1u);
  EXPECT_TRUE(Names(*collector).empty());
}

TEST(AnalyticsSession, WorksWithoutAHostedCollector) {
  // Even with a null collector the session answers Collector(), and the event can be read back
  // there.
  AnalyticsSession session(nullptr);
  ASSERT_TRUE(session.InitializeCloud());
  session.SendCloudEvent("e", std::nullopt);
  EXPECT_EQ(session.Collector().EventNames(), std::vector<std::string>{"e"});
}
