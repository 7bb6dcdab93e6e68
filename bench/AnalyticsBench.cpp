// Cost of one analytics event: queued before readiness, sent in memory, and appended to the
// JSON-lines log with its flush.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "services/AnalyticsSession.h"

namespace {

std::vector<CloudParameter> TwoParameters() {
  return {{"level", std::int64_t{3}}, {"screen", std::string("SceneStartMenu")}};
}

void BM_QueueBeforeReadyThenFlush(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  for (auto _ : state) {
    // A new session for each iteration, because the events have to be sent before InitializeCloud
    // and a session from the last round is past that point.
    AnalyticsSession session(nullptr);
    for (int i = 0; i < state.range(0); ++i) session.SendCloudEvent("btn_Menu_Play", std::nullopt);
    (void)session.InitializeCloud();
    session.SendCloudEvent("after", TwoParameters());
    benchmark::DoNotOptimize(session.Collector().Events().size());
  }
  // The early events plus the one sent after initialisation: 101 items per iteration with
  // Arg(100).
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_QueueBeforeReadyThenFlush)->Arg(100);

void BM_SendToFile(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  // The process id in the name keeps two runs at the same time from writing to one file.
  auto file = std::filesystem::temp_directory_path() /
              ("arena-bench-analytics-" + std::to_string(::getpid()) + ".jsonl");
  {
    // The scope lets go of the session and this reference to the collector before the file is
    // removed below.
    auto collector = std::make_shared<hosted::AnalyticsCollector>(file);
    AnalyticsSession session(collector);
    (void)session.InitializeCloud();
    for (auto _ : state) session.SendCloudEvent("btn_Menu_Play", TwoParameters());
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_SendToFile);

}  // namespace
