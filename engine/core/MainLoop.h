#pragma once

#include <cstdint>
#include <optional>

namespace engine {

class Engine;

// What a window/renderer layer plugs into the main loop. Attach it as an engine service
// (engine.SetService<FrameHost>(...)); without one the loop runs frames only.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Pumps platform events before a frame; false ends the loop (window closed).
  virtual bool PollEvents(Engine& engine) = 0;
  // Draws the frame that has just run.
  virtual void Present(Engine& engine) = 0;
};

struct MainLoopOptions {
  // Headless and scripted runs: a fixed step per frame, as fast as the machine allows.
  // Otherwise: real elapsed time per frame, paced to targetFps.
  bool fixedStep = true;
  double stepSeconds = 1.0 / 60.0;
  double targetFps = 60.0;
  std::optional<uint64_t> frames;  // stop after this many frames
};

// Runs frames until Quit, the frame budget, or the host ends the loop. Returns the number of
// frames run.
uint64_t RunMainLoop(Engine& engine, const MainLoopOptions& options);

}  // namespace engine
