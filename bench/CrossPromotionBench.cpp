// The main-thread work of building the "more games" wall: reading the games list and reading a
// game's animation (PNG decode and frame split), as the wall does for each game it shows.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "crosspromotion/MoreGame.h"
#include "crosspromotion/PromotionAnimation.h"
#include "crosspromotion/Utils.h"

namespace {

std::filesystem::path Defaults() {
  return std::filesystem::path(ARENA_SOURCE_DATA_DIR) / "crosspromotion" / "DefaultMoreGames";
}

void BM_ParseGamesList(benchmark::State& state) {
  const std::string text = Utils::LoadTextAssetFromFile(Defaults() / "moregames.json").value_or("");
  for (auto _ : state) benchmark::DoNotOptimize(MoreGameJson::Parse(text));
}
BENCHMARK(BM_ParseGamesList);

void BM_LoadAnimation(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PromotionClip::Load(Defaults(), "garden"));
}
BENCHMARK(BM_LoadAnimation)->Unit(benchmark::kMillisecond);

}  // namespace
