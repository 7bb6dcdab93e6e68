#include "engine/core/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"

namespace engine {

uint64_t RunMainLoop(Engine& engine, const MainLoopOptions& options) {
  FrameHost* host = engine.Service<FrameHost>();
  const double frameBudget = options.targetFps > 0 ? 1.0 / options.targetFps : 0.0;
  double last = engine.Time().Monotonic();
  uint64_t frames = 0;
  while (!engine.IsQuitRequested() && (!options.frames || frames < *options.frames)) {
    if (host && !host->PollEvents(engine)) break;
    double dt = options.stepSeconds;
    if (!options.fixedStep) {
      const double now = engine.Time().Monotonic();
      // A stall (debugger, suspended laptop) counts as a quarter second at most.
      dt = std::clamp(now - last, 0.0, 0.25);
      last = now;
    }
    engine.Step(dt);
    ++frames;
    if (host) host->Present(engine);
    if (!options.fixedStep && frameBudget > 0) {
      const double spent = engine.Time().Monotonic() - last;
      if (spent < frameBudget) {
        std::this_thread::sleep_for(std::chrono::duration<double>(frameBudget - spent));
      }
    }
  }
  return frames;
}

}  // namespace engine
