// Preference store writes and reads against a real database file in a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/Storage.h"

namespace {

constexpr int kKeys = 1000;

struct BenchFolder {
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arena-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i)
    keys.push_back("OnlineMode_TrueFalseType_Count_" + std::to_string(i));
  return keys;
}

// One iteration is 1,000 writes; the "per_write" counter is the time of one.
void BM_PreferenceWrite(benchmark::State& state) {
  BenchFolder folder;
  engine::Storage storage(folder.path);
  const auto keys = Keys();
  std::int32_t value = 0;
  for (auto _ : state) {
    for (const auto& key : keys) storage.Prefs().SetInt(key, ++value);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  state.counters["per_write"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kKeys),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// One iteration is 1,000 reads of stored keys; the "per_read" counter is the time of one.
void BM_PreferenceRead(benchmark::State& state) {
  BenchFolder folder;
  engine::Storage storage(folder.path);
  const auto keys = Keys();
  for (const auto& key : keys) storage.Prefs().SetInt(key, 7);
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (const auto& key : keys) sum += storage.Prefs().GetInt(key, 0);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kKeys);
  state.counters["per_read"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kKeys),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreferenceRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
