#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "match/Bot.h"
#include "match/BotData.h"
#include "match/BotMessage.h"
#include "match/RandomSource.h"

namespace {

// One question's thinking: response time, minimum time, correctness and the pick, from the
// player's record (range(0) == 1) or the base tables.
void BM_BotDecide(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::Random engineRandom(11);
  EngineRandomSource random(engineRandom);
  BotMessage::isEmpty = false;
  BotMessage::botDifficultyIndex = 4;
  BotMessage message;
  message.operatorIndex = 2;
  message.number1 = 12;
  message.number2 = 34;
  message.correctResult = 408;
  message.wrongResults = {410, 406, 418};
  message.playerQuestionCount = state.range(0) == 1 ? 500 : 3;
  message.playerAverageResponseTime = 2.5f;
  message.playerAverageCorrectAnswer = 70;
  for (auto _ : state) benchmark::DoNotOptimize(Bot::Decide(message, random));
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_BotDecide)->Arg(0)->Arg(1);

// The work of recording one answer without the disk: parse a full ring's stored form, add the
// answer, write the stored form again.
void BM_RingRecordInMemory(benchmark::State& state) {
  PlayerAnswersOnline ring;
  for (int i = 0; i < 1000; ++i) ring.Add(0.5f + static_cast<float>(i % 17) * 0.37f, i % 3 != 0);
  std::string stored = ring.ToJson();
  for (auto _ : state) {
    auto record = PlayerAnswersOnline::FromJson(stored);
    record->Add(1.25f, true);
    stored = record->ToJson();
    benchmark::DoNotOptimize(stored.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stored.size()));
}
BENCHMARK(BM_RingRecordInMemory);

// Recording one answer in its file (read, parse, atomic rewrite with a flush to the disk), and
// reading the averages when a question arrives (range(0) == 1).
void BM_BotDataFile(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const auto dir = std::filesystem::temp_directory_path() / "arena-bench-botdata";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  engine::EngineOptions options;
  options.dataDir = dir;
  options.seed = 3;
  auto e = std::make_unique<engine::Engine>(options);
  PlayerAnswersOnline full;
  for (int i = 0; i < 1000; ++i) full.Add(1.0f, true);
  std::filesystem::create_directories(BotData::Folder());
  engine::AtomicFile::WriteText(*BotData::FilePath(0, 0), full.ToJson());
  const bool read = state.range(0) == 1;
  for (auto _ : state) {
    if (read) {
      benchmark::DoNotOptimize(BotData::GetBotInfo(0, 0));
    } else {
      BotData::SavePlayerQuestionInfo(0, 0, 1.5f, true);
    }
  }
  e.reset();
  std::filesystem::remove_all(dir, ignored);
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_BotDataFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
