#include "engine/core/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"

namespace engine {

namespace {

// The pace of the windowed loop: the engine's target frame rate when one is set, else the
// loop's own.
double FrameBudget(const Engine& engine, const MainLoopOptions& options) {
  const int rate = engine.Settings().targetFrameRate;
  const double fps = rate > 0 ? static_cast<double>(rate) : options.targetFps;
  return fps > 0 ? 1.0 / fps : 0.0;
}

void Wait(const MainLoopOptions& options, double seconds) {
  if (options.wait) {
    options.wait(seconds);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

void Rest(const MainLoopOptions& options, FrameHost* host, double seconds) {
  if (options.idleWait) {
    options.idleWait(seconds);
  } else if (!host->WaitForEvent(seconds)) {
    Wait(options, seconds);
  }
}

// A hidden window whose pause the game has already been told of: frames stop there unless
// the game runs in the background. The loop keeps polling, so the window's return (handed to
// the game in the next frame) ends the wait.
bool Suspended(const Engine& engine, const FrameHost* host) {
  return host && host->IsHidden() && engine.IsApplicationPaused() &&
         !engine.Settings().runInBackground;
}

}  // namespace

uint64_t RunMainLoop(Engine& engine, const MainLoopOptions& options) {
  FrameHost* host = engine.Service<FrameHost>();
  double last = engine.Time().Monotonic();
  uint64_t frames = 0;
  double idleRest = 0;
  while (!engine.IsQuitRequested() && (!options.frames || frames < *options.frames)) {
    if (host && !host->PollEvents(engine)) break;
    const double frameBudget = FrameBudget(engine, options);
    if (!options.fixedStep && Suspended(engine, host)) {
      // The time away does not count as one long frame.
      Wait(options, std::max(frameBudget, 0.05));
      last = engine.Time().Monotonic();
      continue;
    }
    double dt = options.stepSeconds;
    if (!options.fixedStep) {
      const double now = engine.Time().Monotonic();
      // A stall (debugger, suspended laptop) counts as a quarter second at most beyond the
      // rest the loop chose to take.
      dt = std::clamp(now - last, 0.0, 0.25 + idleRest);
      last = now;
    }
    if (options.fixedStep) engine.WaitForThreadWork();
    engine.Step(dt);
    ++frames;
    if (host) host->Present(engine);
    if (options.fixedStep) continue;
    const double spent = engine.Time().Monotonic() - last;
    // Nothing moved on screen: the next frame waits until something is due (counted from this
    // frame's start) or an event comes.
    double idle = 0;
    if (host && !host->PresentedChange() && !engine.IsQuitRequested()) {
      idle = std::min(spent + engine.IdleSeconds(), options.idlePollSeconds);
    }
    if (frameBudget > 0 && spent < frameBudget) Wait(options, frameBudget - spent);
    const double rested = std::max(spent, frameBudget);
    idleRest = idle > rested ? idle - rested : 0;
    if (idleRest > 0) Rest(options, host, idleRest);
  }
  return frames;
}

}  // namespace engine
