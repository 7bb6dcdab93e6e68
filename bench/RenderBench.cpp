// One frame of a busy screen in the software renderer at the design resolution: 30 rounded
// "widgets" (fills, outlines, a gradient, timer rings) and 20 labels whose text is cached.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/text/TextSystem.h"

namespace {

using namespace engine;

// Times one full frame of shapes and text on an offscreen renderer. DrawScreen opens the frame,
// paints the shapes, lays the labels over them and closes the frame; the benchmark repeats it with
// the same renderer, text system and labels. One call before the timed loop shows the text system
// every label, so the timed frames do not include that first use.
void DrawScreen(Renderer& r, TextSystem& text, const std::vector<std::string>& labels) {
  r.BeginFrame(Color{24, 28, 48, 255});
  for (int i = 0; i < 30; ++i) {
    const float x = 20.0f + static_cast<float>(i % 3) * 230.0f;
    const float y = 20.0f + static_cast<float>(i / 3) * 125.0f;
    const RectF box{x, y, 210, 105};
    switch (i % 5) {
      case 0:
        r.FillRoundedRect(box, 24, Color{46, 204, 113, 255});
        break;
      case 1:
        r.FillRoundedRect(
            box, 24, Paint::VerticalGradient(Color{52, 152, 219, 255}, Color{93, 63, 211, 255}));
        break;
      case 2:
        r.StrokeRoundedRect(box, 24, 5, Color{243, 156, 18, 255});
        break;
      case 3:
        r.FillRoundedRect(box, 52, Color{231, 76, 60, 200});
        break;
      default:
        r.FillRadial({x + 55, y, 105, 105}, {0.6f, -90, true, 0.75f}, Color{241, 196, 15, 255});
        break;
    }
  }
  TextSettings s;
  s.size = 34;
  s.align = TextAlign::MiddleCenter;
  for (size_t i = 0; i < labels.size(); ++i) {
    // The same grid as the shapes: label 4 goes to column 1, row 1, at x 250 and y 145, over shape
    // 4.
    const float x = 20.0f + static_cast<float>(i % 3) * 230.0f;
    const float y = 20.0f + static_cast<float>(i / 3) * 125.0f;
    text.Draw(r, labels[i], s, {x, y, 210, 105});
  }
  r.EndFrame();
}

void BM_SoftwareFrame30Widgets20Labels(benchmark::State& state) {
  auto renderer = Renderer::CreateOffscreen();
  TextSystem text;
  std::vector<std::string> labels;
  // The numbers run from 3 to 136, so all 20 strings differ.
  for (int i = 0; i < 20; ++i) labels.push_back("Label " + std::to_string(i * 7 + 3));
  DrawScreen(*renderer, text, labels);  // fills the text caches
  for (auto _ : state) {
    DrawScreen(*renderer, text, labels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SoftwareFrame30Widgets20Labels)->Unit(benchmark::kMillisecond);

}  // namespace
