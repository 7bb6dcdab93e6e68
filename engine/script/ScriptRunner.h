#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/render/Window.h"

namespace engine {

class Renderer;
class TestDriver;
class UiSystem;

// The widget tree as JSON: every canvas (in drawing order) and the objects under it, with
// names, paths, rectangles in window pixels ([x, y, w, h] through `letterbox`), active flags,
// interactable flags of controls and the texts of labels and input fields.
std::string DumpUi(UiSystem& ui, const Letterbox& letterbox);

// Runs a script of player actions, one command a line ('#' starts a comment):
//   click NAME | key KEYNAME (modifiers first: Shift+Tab) | type TEXT | wait SECONDS | frames N |
//   scene NAME | screenshot FILE | dump-ui FILE | expect-text NAME TEXT | expect-active NAME |
//   wait-for NAME SECONDS (step until NAME is active, failing after SECONDS of game time) |
//   wait-for-text NAME SECONDS TEXT (step until NAME shows TEXT, failing after SECONDS) |
//   pace real|fast (frames follow the wall clock, or run as fast as they can) | quit
// NAME and TEXT may be quoted ("Play Button"). A missing object or a failed expectation ends
// the run with exit code 1, a malformed script with 2; the message names the file and line.
class ScriptRunner {
 public:
  struct Result {
    int exitCode = 0;
    std::string message;
    int line = 0;
  };

  explicit ScriptRunner(TestDriver& driver) : driver_(driver) {}

  // What the screenshot command draws with (none: screenshots fail).
  void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
  // How design pixels map to window pixels for dump-ui (default: the design frame itself).
  void SetLetterbox(const Letterbox& letterbox) { letterbox_ = letterbox; }
  // Called after every command (a windowed run shows its frame there).
  std::function<void()> afterCommand;

  Result RunFile(const std::filesystem::path& file);
  Result Run(std::string_view script, std::string_view sourceName = "script");

 private:
  Result Command(std::string_view line, bool& quit);

  TestDriver& driver_;
  Renderer* renderer_ = nullptr;
  Letterbox letterbox_ = Letterbox::Fit(Renderer::kDesignWidth, Renderer::kDesignHeight);
};

}  // namespace engine

namespace engine {

class Engine;
class WindowFrameHost;

// A scripted run of the game as the command line asks for it: the script (when given) runs
// on fixed 1/60 s frames, drawing through the window host (when there is one); the last frame
// is saved to `screenshot` (when given) at the end. Returns the process exit code; a failure
// is logged with the script's file and line.
struct ScriptSessionOptions {
  std::filesystem::path script;
  std::filesystem::path screenshot;
  bool showFrames = false;  // present each command's frame in a visible window
};
int RunScriptSession(Engine& engine, WindowFrameHost* host, const ScriptSessionOptions& options);

}  // namespace engine
