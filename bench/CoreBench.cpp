// The core foundation's hot paths: a bus post to a few listeners, a post nobody listens to, and
// the Hindi glyph conversion of a sentence.
#include <benchmark/benchmark.h>

#include <any>

#include "core/EventDispatcher.h"
#include "core/HindiGlyphConverter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

class BenchListener : public engine::Component {
 public:
  void Handle(const std::any& payload) {
    // The pointer form of any_cast gives null for an empty payload or another type, so such a
    // payload is ignored instead of throwing.
    if (const int* v = std::any_cast<int>(&payload)) sum += *v;
  }
  long sum = 0;
};

void BM_PostToFourListeners(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::Engine e;
  EventDispatcher& bus = EventDispatcher::Instance();
  for (int i = 0; i < 4; ++i) {
    // Four separate objects, so the bus holds four distinct listeners for the one event.
    auto* l = e.CreateObject("L")->AddComponent<BenchListener>();
    bus.RegisterEvent(EventEnums::EventID::OnCreateQuestion, l,
                      EventCallback::Of<&BenchListener::Handle>(l));
  }
  for (auto _ : state) bus.PostEvent(EventEnums::EventID::OnCreateQuestion, nullptr, 1);
  // The switch is process-wide and outlives this function, so it is turned on again for whatever
  // runs next.
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_PostToFourListeners);

void BM_PostWithoutListeners(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::Engine e;
  EventDispatcher& bus = EventDispatcher::Instance();
  for (auto _ : state) bus.PostEvent(EventEnums::EventID::OnTimeUp, nullptr);
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_PostWithoutListeners);

void BM_HindiGlyphs(benchmark::State& state) {
  // Built once outside the loop, so only the conversion is timed. The words include joined
  // consonants and the vowel sign ि, which is stored after its consonant but drawn before it.
  const std::string text = "आर्थिक स्थिति हिन्दी विद्यालय प्रकार क्षमा";
  for (auto _ : state) benchmark::DoNotOptimize(HindiGlyphConverter::ToLegacyGlyphs(text));
}
BENCHMARK(BM_HindiGlyphs);

}  // namespace
