#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "match/ModeAssets.h"
#include "match/QuestionEntity.h"
#include "match/RandomSource.h"

namespace {

// One question of the given operation (range(0)) for the oldest band's profile, in the
// multiple-choice (range(1) == 0) or true/false form.
void BM_GenerateQuestion(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const int operation = static_cast<int>(state.range(0));
  const bool trueFalse = state.range(1) != 0;
  const auto& categories = ModeAssets::AgeCategories();
  const Profile profile = categories.at(3).profiles.at(static_cast<size_t>(operation));
  engine::Random engineRandom(42);
  EngineRandomSource random(engineRandom);
  for (auto _ : state) {
    auto entity = QuestionEntity::Create(operation, random, trueFalse);
    benchmark::DoNotOptimize(entity->GenerateFactor(profile, 3));
  }
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_GenerateQuestion)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

}  // namespace
