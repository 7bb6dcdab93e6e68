/*
 * Checks that analytics events reach a file of JSON lines and come back equal. An event goes from
 * `LogEvent` to the file, or into a bounded list in memory when there is no file or it cannot be
 * opened, and `ReadLog` turns the lines back into records. Collection is off until
 * `SetCollectionEnabled` succeeds, so the tests that log enable it first. Other tests cover
 * damaged lines, several threads, and the limits on file size and memory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/Log.h"
#include "hosted/analytics/AnalyticsCollector.h"

using hosted::AnalyticsCollector;
using hosted::AnalyticsParameter;
using hosted::AnalyticsRecord;
using hosted::AnalyticsValue;

namespace {

// The process id and the test's name keep folders apart when tests run side by side. The folder is
// removed beforehand in case an earlier run left one, and is not created here, so the collector
// has to make it when it writes.
class AnalyticsCollectorTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("arena-analytics-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path File() const { return dir_ / "analytics.jsonl"; }
  // A clock that stands still, so that expected records can hold exact times and lines keep the
  // same length.
  static AnalyticsCollector::TimeSource FixedTime(std::int64_t ms) {
    return [ms] { return ms; };
  }

  std::filesystem::path dir_;
};

}  // namespace

TEST_F(AnalyticsCollectorTest, EventsRoundTripThroughTheFileWithTheirTypes) {
  AnalyticsCollector collector(File(), FixedTime(1234));
  ASSERT_TRUE(collector.SetCollectionEnabled(true).ok);
  collector.LogEvent("plain");
  // Values that are easy to lose in JSON: quotes and a line break, which must be escaped to keep
  // the event on one line; a double without a fraction; and 1 << 40, which does not fit in 32
  // bits.
  collector.LogEvent("typed", {{"text", AnalyticsValue(std::string("a \"b\"\n"))},
                               {"whole", AnalyticsValue(std::int64_t{-5})},
                               {"real", AnalyticsValue(3.0)},
                               {"big", AnalyticsValue(std::int64_t{1} << 40)}});
  collector.LogScreenView("scene_2048");

  const std::vector<AnalyticsRecord> expected = {
      {1234, "plain", {}},
      {1234,
       "typed",
       {{"text", std::string("a \"b\"\n")},
        {"whole", std::int64_t{-5}},
        {"real", 3.0},
        {"big", std::int64_t{1} << 40}}},
      {1234,
       std::string(AnalyticsCollector::kScreenViewEvent),
       {{std::string(AnalyticsCollector::kScreenNameParameter), std::string("scene_2048")}}},
  };
  EXPECT_TRUE(collector.Events().empty()) << "what is written is not kept in memory too";
  EXPECT_EQ(AnalyticsCollector::ReadLog(File()), expected);

  // A double stays a double on the way back even when it has no fraction.
  auto back = AnalyticsCollector::ReadLog(File());
  ASSERT_EQ(back.size(), 3u);
  // Parameters come back in the order they were logged, so index 2 is "real".
  EXPECT_TRUE(std::holds_alternative<double>(back[1].parameters[2].value));
}

// The inner block ends the first collector before the second opens the file, as two runs of the
// program would. The second must add to the file and not start it afresh.
TEST_F(AnalyticsCollectorTest, AppendsAcrossInstancesOneLinePerEvent) {
  {
    AnalyticsCollector first(File(), FixedTime(1));
    ASSERT_TRUE(first.SetCollectionEnabled(true).ok);
    first.LogEvent("one");
  }
  AnalyticsCollector second(File(), FixedTime(2));
  ASSERT_TRUE(second.SetCollectionEnabled(true).ok);
  second.LogEvent("two");
  // Each line is flushed at once: the file is complete while the collector is still open.
  auto records = AnalyticsCollector::ReadLog(File());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "one");
  EXPECT_EQ(records[1].name, "two");
  EXPECT_TRUE(second.EventNames().empty()) << "written, so not held in memory";
}

TEST_F(AnalyticsCollectorTest, ReadSkipsTornAndForeignLines) {
  std::filesystem::create_directories(dir_);
  {
    std::ofstream out(File(), std::ios::binary);
    // Eight lines, two of them good. The array, the time given as text, the nested parameter, the
    // time of 2^64 - 1 that does not fit a signed 64-bit number, and the cut-off last line make
    // the 5 skipped. The blank line is passed over without a message.
    out << R"({"time":1,"name":"kept","parameters":{}})" << '\n'
        << R"([1,2,3])" << '\n'
        << R"({"time":"1","name":"bad time","parameters":{}})" << '\n'
        << R"({"time":2,"name":"nested","parameters":{"x":{"y":1}}})" << '\n'
        << R"({"time":18446744073709551615,"name":"huge","parameters":{}})" << '\n'
        << '\n'
        << R"({"time":3,"name":"also kept","parameters":{"n":7}})" << '\n'
        << R"({"time":4,"name":"torn","param)";
  }
  base::LogCapture capture;
  auto records = AnalyticsCollector::ReadLog(File());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "kept");
  EXPECT_EQ(records[1].name, "also kept");
  EXPECT_EQ(capture.Count("skipped a line"), 5u);
  // A file that does not exist reads as an empty log, not as an error.
  EXPECT_TRUE(AnalyticsCollector::ReadLog(dir_ / "absent.jsonl").empty());
}

TEST_F(AnalyticsCollectorTest, NothingIsCollectedWhileOffAndEnablingCanBeMadeToFail) {
  AnalyticsCollector collector(File());
  collector.LogEvent("before");
  collector.SetEnableFailure("no network");
  auto failed = collector.SetCollectionEnabled(true);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "no network");
  EXPECT_FALSE(collector.CollectionEnabled());
  collector.LogEvent("still off");

  // Clearing the failure is not enough by itself; collection has to be enabled again.
  collector.SetEnableFailure(std::nullopt);
  EXPECT_TRUE(collector.SetCollectionEnabled(true).ok);
  collector.LogEvent("on");
  EXPECT_TRUE(collector.EventNames().empty());
  // Just "on" was written. Events logged while collection is off are dropped, not held back until
  // it is enabled.
  EXPECT_EQ(AnalyticsCollector::ReadLog(File()).size(), 1u);
}

TEST_F(AnalyticsCollectorTest, UnwritableFileKeepsEventsInMemory) {
  // A folder in the file's place makes opening fail whatever the user's rights, which a read-only
  // file would not do for an administrator.
  std::filesystem::create_directories(File());  // a folder where the file should be
  base::LogCapture capture;
  AnalyticsCollector collector(File());
  ASSERT_TRUE(collector.SetCollectionEnabled(true).ok);
  collector.LogEvent("a");
  collector.LogEvent("b");
  EXPECT_EQ(collector.EventNames(), (std::vector<std::string>{"a", "b"}));
  // Two events were logged but one message is expected, so a lasting failure does not fill the
  // log.
  EXPECT_EQ(capture.Count("cannot open"), 1u);
}

// Runs without a file and without enabling collection: properties and the id are kept regardless.
// Setting a property again replaces its value.
TEST_F(AnalyticsCollectorTest, UserPropertiesAndId) {
  AnalyticsCollector collector;
  EXPECT_FALSE(collector.UserProperty("age").has_value());
  collector.SetUserProperty("age", "8-10");
  collector.SetUserProperty("age", "16");
  collector.SetUserId("42");
  EXPECT_EQ(collector.UserProperty("age"), "16");
  EXPECT_EQ(collector.UserId(), "42");
}

TEST_F(AnalyticsCollectorTest, ConcurrentLoggingKeepsEveryLineWhole) {
  AnalyticsCollector collector(File());
  ASSERT_TRUE(collector.SetCollectionEnabled(true).ok);
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop goes on changing `t` while the
    // threads run.
    threads.emplace_back([&collector, t] {
      for (int i = 0; i < kEach; ++i) {
        collector.LogEvent("e", {{"t", AnalyticsValue(std::int64_t{t})}});
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_TRUE(collector.Events().empty());
  // Four threads with 200 events each make 800 lines. `ReadLog` leaves out damaged lines, so two
  // writes mixed together would show as a lower count.
  EXPECT_EQ(AnalyticsCollector::ReadLog(File()).size(), static_cast<size_t>(kThreads * kEach));
}

// The file keeps to its cap: at the cap it becomes the one older file and a new one starts, so
// the newest events are always on the disk and never more than two caps' worth.
TEST_F(AnalyticsCollectorTest, TheFileIsRotatedAtItsCapKeepingOneOlderFile) {
  AnalyticsCollector::Limits limits;
  limits.maxFileBytes = 4096;
  AnalyticsCollector collector(File(), FixedTime(1), limits);
  ASSERT_TRUE(collector.SetCollectionEnabled(true).ok);
  // The extra byte is the line break. With lines of 46 bytes, for example, 4096 / 46 gives 89
  // whole lines, or 4094 bytes. The division rounds down because an event is not split between two
  // files.
  const auto line = AnalyticsCollector::ToJsonLine({1, "match_end", {}}).size() + 1;
  const int perFile = static_cast<int>(4096 / line);
  // Enough for five full files, so several rotations happen and the older file is replaced more
  // than once.
  for (int i = 0; i < 5 * perFile; ++i) collector.LogEvent("match_end");
  collector.LogEvent("last");
  EXPECT_LE(std::filesystem::file_size(File()), 4096u);
  EXPECT_LE(std::filesystem::file_size(collector.RotatedFile()), 4096u);
  EXPECT_EQ(collector.RotatedFile(), dir_ / "analytics.1.jsonl");
  const auto current = AnalyticsCollector::ReadLog(File());
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(current.back().name, "last") << "the newest event is kept";
  EXPECT_EQ(AnalyticsCollector::ReadLog(collector.RotatedFile()).size(),
            static_cast<std::size_t>(perFile))
      << "the older file is a whole cap's worth";
  EXPECT_TRUE(collector.Events().empty());

  // A later run goes on with the file as it finds it, keeping to the same cap.
  AnalyticsCollector again(File(), FixedTime(2), limits);
  ASSERT_TRUE(again.SetCollectionEnabled(true).ok);
  for (int i = 0; i < perFile; ++i) again.LogEvent("match_end");
  EXPECT_LE(std::filesystem::file_size(File()), 4096u);
}

// Without a file (or while it fails) events stay in memory, and no more than the limit of them.
TEST_F(AnalyticsCollectorTest, MemoryKeepsAtMostItsLimitOfUnwrittenEvents) {
  AnalyticsCollector::Limits limits;
  limits.maxMemoryEvents = 100;
  // The empty path means no file, so events stay in memory. Of the 1000 logged, the oldest give
  // way: e0 to e899 are gone and the last 100 remain in order.
  AnalyticsCollector collector({}, FixedTime(1), limits);
  ASSERT_TRUE(collector.SetCollectionEnabled(true).ok);
  for (int i = 0; i < 1000; ++i) collector.LogEvent("e" + std::to_string(i));
  const auto names = collector.EventNames();
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names.front(), "e900");
  EXPECT_EQ(names.back(), "e999");
}
