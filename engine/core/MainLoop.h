#pragma once

#include <cstdint>
#include <functional>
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
  // Whether the window is hidden or minimised (events already polled say so).
  virtual bool IsHidden() const { return false; }
  // Whether the last Present changed anything on screen; a host that cannot tell says so.
  virtual bool PresentedChange() const { return true; }
  // Waits up to `seconds` for a platform event (input, a window change, a wake-up from the
  // main-thread queue). Returns false, at once, when the host cannot wait for events.
  virtual bool WaitForEvent(double seconds) {
    (void)seconds;
    return false;
  }
};

struct MainLoopOptions {
  // Headless and scripted runs: a fixed step per frame, as fast as the machine allows.
  // Otherwise: real elapsed time per frame, paced to the engine's target frame rate (or to
  // targetFps when the engine sets none), and no frames while the window is minimised unless
  // the engine's settings let the game run in the background. A frame that changed nothing
  // on screen is followed by a rest until the engine has work due (a timer, a tween, a
  // requested wake-up; see Engine::IdleSeconds) or an event arrives, at most idlePollSeconds:
  // components that watch for changes in Update still look that often.
  bool fixedStep = true;
  double stepSeconds = 1.0 / 60.0;
  double targetFps = 60.0;
  double idlePollSeconds = 0.2;
  std::optional<uint64_t> frames;  // stop after this many frames
  // How the windowed loop waits out the rest of a frame (null: the thread sleeps).
  std::function<void(double seconds)> wait;
  // How it rests while idle, ending early at an event (null: the host waits for an event,
  // or the loop waits as above when the host cannot).
  std::function<void(double seconds)> idleWait;
};

// Runs frames until Quit, the frame budget, or the host ends the loop. Returns the number of
// frames run.
uint64_t RunMainLoop(Engine& engine, const MainLoopOptions& options);

}  // namespace engine
