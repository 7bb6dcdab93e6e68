// One frame of a screen with 30 widgets and 20 labels, drawn by the software renderer at the
// design resolution, with text already laid out and rendered (the steady state of a screen).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace {

void BuildScreen(engine::Engine& engine) {
  using namespace engine;
  GameObject* canvas = ui::CreateCanvas(engine, "Screen");
  ui::CreateImage(*canvas, "Background", {0, 0, 720, 1280}, Color{40, 60, 110, 255})->gradientTo =
      Color{90, 150, 220, 255};
  // 30 widgets: 10 buttons (each with its label), 10 toggles, 10 shapes.
  for (int i = 0; i < 10; ++i) {
    const float y = 80.0f + static_cast<float>(i) * 115.0f;
    ui::CreateButton(*canvas, "Button" + std::to_string(i), {20, y, 220, 90},
                     "Button " + std::to_string(i));
    ui::CreateToggle(*canvas, "Toggle" + std::to_string(i), {260, y + 15, 200, 60}, "On");
    UiImage* shape = ui::CreateImage(*canvas, "Shape" + std::to_string(i), {480, y, 90, 90},
                                     Color{static_cast<uint8_t>(25 * i), 180, 90, 255});
    shape->shape = i % 2 ? ImageShape::Circle : ImageShape::Rounded;
    shape->cornerRadius = 18;
  }
  // 20 labels.
  for (int i = 0; i < 20; ++i) {
    ui::CreateText(*canvas, "Label" + std::to_string(i),
                   {590, 80.0f + static_cast<float>(i) * 57.0f, 120, 50},
                   "Score " + std::to_string(i * 7), 24, colors::kWhite, TextAlign::MiddleLeft);
  }
}

void BM_UiFrame(benchmark::State& state) {
  engine::Engine engine;
  BuildScreen(engine);
  engine.Step(1.0 / 60.0);
  auto renderer = engine::Renderer::CreateOffscreen();
  engine::UiSystem& ui = engine::UiSystem::Of(engine);
  ui.RenderFrame(*renderer);  // lays out and renders every text once
  for (auto _ : state) {
    ui.RenderFrame(*renderer);
    benchmark::ClobberMemory();
  }
  state.counters["cachedTextures"] = static_cast<double>(ui.Text().CachedTextures());
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

// The same frame through the engine: input step, layout, updates, then drawing.
void BM_UiEngineStepAndFrame(benchmark::State& state) {
  engine::Engine engine;
  BuildScreen(engine);
  auto renderer = engine::Renderer::CreateOffscreen();
  engine::UiSystem& ui = engine::UiSystem::Of(engine);
  engine.Step(1.0 / 60.0);
  ui.RenderFrame(*renderer);
  for (auto _ : state) {
    engine.Step(1.0 / 60.0);
    ui.RenderFrame(*renderer);
  }
}
BENCHMARK(BM_UiEngineStepAndFrame)->Unit(benchmark::kMillisecond);

}  // namespace
