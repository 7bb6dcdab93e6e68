// Cost of the match messages' wire formats: one record written and read back through its
// locked scratch buffer, the way every question and answer of a duel travels.
#include <benchmark/benchmark.h>

#include <vector>

#include "online/NetworkController.h"

namespace {

void BM_QuestionRoundTrip(benchmark::State& state) {
  const QuestionMessage question(12, 4, 48, 46, 48, 52, 44, 2);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(NetworkController::QUESTION_MESSAGE_BYTE);
  for (auto _ : state) {
    bytes.clear();
    WireOutStream out(bytes);
    NetworkController::SerializeQuestion(out, question);
    WireInStream in(bytes);
    benchmark::DoNotOptimize(NetworkController::DeserializeQuestion(in, 32));
  }
  state.SetBytesProcessed(state.iterations() * 32);
}
BENCHMARK(BM_QuestionRoundTrip);

void BM_AnswerRoundTrip(benchmark::State& state) {
  const AnswerMessage answer{48, true, 2};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(NetworkController::ANSWER_MESSAGE_BYTE);
  for (auto _ : state) {
    bytes.clear();
    WireOutStream out(bytes);
    NetworkController::SerializeAnswer(out, answer);
    WireInStream in(bytes);
    benchmark::DoNotOptimize(NetworkController::DeserializeAnswer(in, 12));
  }
  state.SetBytesProcessed(state.iterations() * 12);
}
BENCHMARK(BM_AnswerRoundTrip);

// Several threads on one type: the cost of the shared buffer's lock under contention.
void BM_AnswerRoundTripContended(benchmark::State& state) {
  const AnswerMessage answer{48, true, 2};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(NetworkController::ANSWER_MESSAGE_BYTE);
  for (auto _ : state) {
    bytes.clear();
    WireOutStream out(bytes);
    NetworkController::SerializeAnswer(out, answer);
    WireInStream in(bytes);
    benchmark::DoNotOptimize(NetworkController::DeserializeAnswer(in, 12));
  }
}
BENCHMARK(BM_AnswerRoundTripContended)->Threads(4);

}  // namespace
