#pragma once

namespace engine {

// Settings the game may change while it runs (its start hook sets them once).
struct AppSettings {
  // Off: while one pointer is down, a press of another is ignored with its whole gesture.
  bool multiTouchEnabled = true;
  // Off: the windowed loop stops stepping frames while the window is hidden or minimised.
  bool runInBackground = false;
  // Frames per second the windowed loop is paced to; zero or less: the loop's own default.
  int targetFrameRate = -1;
};

}  // namespace engine
