#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "core/EventDispatcher.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "match/ModeAssets.h"
#include "match/ModeController.h"
#include "match/QuestionController.h"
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

namespace {

// A whole 30-question training match with four answers, headless on the manual clock: the
// ready signal, a right answer to every question, the 1 s waits, the end and the statistics.
// range(0) == 1 keeps the stores in memory (a data folder that cannot be made), which measures
// the match alone; 0 uses the durable on-disk stores, whose every write is a committed
// transaction.
void BM_TrainingMatch(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const bool inMemory = state.range(0) == 1;
  const auto dataDir = inMemory ? std::filesystem::path("/dev/null/arena-bench-match")
                                : std::filesystem::temp_directory_path() / "arena-bench-match";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    if (!inMemory) std::filesystem::create_directories(dataDir);
    engine::EngineOptions options;
    options.dataDir = dataDir;
    options.seed = 7;
    auto e = std::make_unique<engine::Engine>(options);
    PlayerData::ResetProcessFields();
    QuestionMessage last;
    static const char kKey = 0;
    EventDispatcher::Instance().RegisterEvent(
        EventEnums::EventID::OnCreateQuestion, nullptr,
        EventCallback::Make(&last, &kKey, [&last](const std::any& payload) {
          if (const auto* q = std::any_cast<QuestionMessage>(&payload)) last = *q;
        }));
    ModeController& modes = ModeController::Instance();
    modes.ChangeCurrentMode(ModeEnums::Type::Training);
    modes.ChangeCurrentQuestionType(QuestionEnums::Type::Chronometer);
    auto* controller = e->CreateObject("MatchScreen")->AddComponent<QuestionController>();
    e->Step(0.25);
    state.ResumeTiming();

    EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnCountdownCompleted, nullptr, 1);
    while (!controller->isEndGame) {
      EventDispatcher::Instance().PostEvent(
          EventEnums::EventID::OnDecideResult, nullptr,
          AnswerMessage{last.corrrectResult, true, 1, PlayerData::_TempQuestionIndex});
      for (int i = 0; i < 8 && !controller->isEndGame; ++i) e->Step(0.25);
    }
    benchmark::DoNotOptimize(PlayerData::_TempScoreLocalPlayer);

    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dataDir, ignored);
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_TrainingMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
