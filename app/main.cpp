// arena: the game's executable. Parses the command line, builds the engine and runs frames.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "boot/GameBoot.h"
#include "crosspromotion/CrossPromotionState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainLoop.h"
#include "engine/input/WindowFrameHost.h"
#include "engine/render/Window.h"
#include "engine/script/ScriptRunner.h"
#include "hosted/net/TcpTransport.h"
#include "services/ServicesConnection.h"

namespace {

// The first usable source wins, and a variable set to an empty text counts as unset. With
// XDG_DATA_HOME empty and HOME=/home/me the result is /home/me/.local/share/arena; with neither, a
// folder under the working directory serves.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "arena";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "arena";
  }
  return std::filesystem::current_path() / "arena-data";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"arena: an arithmetic duel game"};
  bool headless = false;
  bool verbose = false;
  std::optional<uint64_t> frames;
  std::optional<uint64_t> seed;
  std::string dataDir;
  cli.add_flag("--headless", headless, "Run without a window");
  // Zero is refused while parsing, so a value that is present is at least 1. Its mere presence
  // also selects the scripted clock further down.
  cli.add_option("--frames", frames, "Run this many frames, then exit")->check(CLI::PositiveNumber);
  cli.add_option("--data-dir", dataDir, "Where the stores and files live");
  cli.add_option("--seed", seed, "Seed every random source");
  cli.add_flag("--verbose", verbose, "Keep the log on");
  std::string script;
  std::string screenshot;
  cli.add_option("--script", script, "Run the player actions of this script, then exit");
  cli.add_option("--screenshot", screenshot, "Save the last frame as PNG at exit");
  std::string services;
  cli.add_option("--services", services,
                 "ADDR:PORT of an arena-services server (default: the services in this process)");
  // The macro returns from main on a bad option and on --help, so neither touches the disk or
  // opens a window.
  CLI11_PARSE(cli, argc, argv);

  engine::Log::SetForcedOn(verbose);
  // A plain start says nothing unless something is wrong; --verbose tells everything.
  engine::Log::SetLeastLevel(verbose ? engine::LogLevel::Debug : engine::LogLevel::Warning);

  engine::EngineOptions options;
  options.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  options.seed = seed;
  options.headless = headless;
  options.verbose = verbose;
  // Scripted runs (headless or a frame budget) step a manual clock by a fixed 1/60 s from the
  // real start time, so a run is repeatable; a windowed run follows the real clock.
  const bool scripted = headless || frames.has_value() || !script.empty();
  if (scripted) {
    options.clock = std::make_shared<engine::ManualClock>(engine::SystemClock().UtcNow());
  } else {
    options.clock = std::make_shared<engine::SystemClock>();
  }

  // The error_code overload reports failure instead of throwing, and a directory that already
  // exists is no error.
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    engine::Log::Errorf("[App] cannot create the data directory {}: {}", options.dataDir.string(),
                        ec.message());
    return 1;
  }

  // The options are moved away here, so later code must read engine.Options() and not the local
  // variable.
  engine::Engine engine(std::move(options));
  if (!services.empty()) {
    const auto address = hosted::net::ParseHostPort(services);
    // A malformed argument exits with 2, while surroundings that fail (data directory, window,
    // boot) exit with 1.
    if (!address) {
      engine::Log::Errorf("[App] --services wants ADDR:PORT, not '{}'", services);
      return 2;
    }
    ServicesConnection::UseServer(address->host, address->port);
  }
  // The window (SDL's dummy driver when headless, which still draws every frame).
  engine::WindowOptions windowOptions;
  windowOptions.headless = headless;
  std::unique_ptr<engine::Window> window = engine::Window::Create(windowOptions);
  // Only a windowed run ends here. A headless run goes on without a window, which leaves `host`
  // null: every later use must allow for that.
  if (!window && !headless) {
    engine::Log::Error("[App] cannot open the window; try --headless");
    return 1;
  }
  std::shared_ptr<engine::WindowFrameHost> host;
  if (window) {
    // The host takes over the window, so `window` is null from here on and is reached through
    // host->GetWindow().
    host = std::make_shared<engine::WindowFrameHost>(engine, std::move(window));
    engine.SetService<engine::FrameHost>(host);
  }
  GameBoot::RegisterGame(engine);
  // The "more games" wall's cloud app is set up in the game; the web host is a setting.
  CrossPromotionState::Configure(engine,
                                 CrossPromotionDeployment::ForGame(engine.Options().dataDir));
  if (!engine.Boot(GameBoot::kBootScene)) return 1;

  int code = 0;
  if (!script.empty()) {
    engine::ScriptSessionOptions session;
    session.script = script;
    session.screenshot = screenshot;
    // The null test must come first, because a headless run may have no host to ask.
    session.showFrames = host && !host->GetWindow().IsHeadless();
    code = engine::RunScriptSession(engine, host.get(), session);
  } else {
    engine::MainLoopOptions loop;
    // The fixed step goes together with the manual clock chosen above. In this branch the script
    // is empty, so `scripted` means headless or a frame budget.
    loop.fixedStep = scripted;
    loop.frames = frames;
    const uint64_t ran = engine::RunMainLoop(engine, loop);
    engine::Log::Debugf("[App] ran {} frames; exiting", ran);
    // The loop itself takes no picture: a second session with an empty script and just the
    // screenshot path runs after the last frame, and its result becomes the exit code.
    if (!screenshot.empty()) {
      engine::ScriptSessionOptions session;
      session.screenshot = screenshot;
      code = engine::RunScriptSession(engine, host.get(), session);
    }
  }
  // The run may have requested the quit already, so it is asked for here only when it has not.
  if (!engine.IsQuitRequested()) engine.Quit();
  return code;
}
