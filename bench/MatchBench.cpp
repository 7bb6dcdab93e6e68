#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/Log.h"
#include "match/ModeAssets.h"
#include "match/QuestionEntity.h"
#include "match/RandomSource.h"

namespace {

class BenchRandom final : public RandomSource {
 public:
  int Range(int a, int b) override { return std::uniform_int_distribution<int>(a, b)(engine_); }
  float Range(float a, float b) override {
    return std::uniform_real_distribution<float>(a, b)(engine_);
  }

 private:
  std::mt19937 engine_{42};
};

// One question of the given operation (range(0)) for the oldest band's profile, in the
// multiple-choice (range(1) == 0) or true/false form.
void BM_GenerateQuestion(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const int operation = static_cast<int>(state.range(0));
  const bool trueFalse = state.range(1) != 0;
  const auto& categories = ModeAssets::AgeCategories();
  const Profile profile = categories.at(3).profiles.at(static_cast<size_t>(operation));
  BenchRandom random;
  for (auto _ : state) {
    auto entity = QuestionEntity::Create(operation, random, trueFalse);
    benchmark::DoNotOptimize(entity->GenerateFactor(profile, 3));
  }
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_GenerateQuestion)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

}  // namespace
