/*
 * Runs small scripts through ScriptRunner, which acts on the engine by way of a TestDriver, and
 * checks the exit code, the message and what the scene looks like afterwards. Most tests use a
 * scene registered here, with a counter label, a button and a cover; it has to be registered on
 * each new engine before a script can load it. Waiting is measured in engine time and pacing
 * against the wall clock. The last test starts the arena program as a child process and reads its
 * output through a pipe.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"
#include "engine/script/ScriptRunner.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestPaths.h"

using namespace engine;

namespace {

// The folder lies beside the built binaries and outlives a run, so files of an earlier run may
// still be in it.
std::filesystem::path OutDir() {
  const auto dir = testsupport::BinaryDir() / "script-test";
  std::filesystem::create_directories(dir);
  return dir;
}

// A tiny screen: a counter label and a button (shortcut Space) that counts up, plus a cover
// panel that hides behind everything until "Cover" is asked for.
void RegisterTinyScene(Engine& engine) {
  engine.Scenes().Register("Tiny", [](Engine& e) {
    GameObject* canvas = ui::CreateCanvas(e, "Screen");
    ui::CreateImage(*canvas, "Background", {0, 0, 720, 1280}, Color{30, 40, 60, 255});
    Text* label = ui::CreateText(*canvas, "Label", {160, 300, 400, 120}, "0", 80, colors::kWhite);
    Button* button = ui::CreateButton(*canvas, "Button", {210, 600, 300, 120}, "Add");
    button->AddShortcut("Space");
    // The handler holds a Ref and tests it before use, because a click could come after the label
    // is gone.
    Ref<Text> counter(label);
    button->onClick.Connect([counter] {
      // std::stoi throws on text that is not a number, so a test that writes words into the label
      // must not press the button afterwards.
      if (counter) counter->text = std::to_string(std::stoi(counter->text) + 1);
    });
    // Created after the button, the cover lies above it once active and takes its clicks. It
    // starts inactive, so ordinary clicks get through.
    ui::CreateImage(*canvas, "Cover", {0, 0, 720, 1280}, Color{0, 0, 0, 200})
        ->gameObject()
        .SetActive(false);
  });
}

std::string Write(const std::string& name, const std::string& text) {
  const auto path = OutDir() / name;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is handed on.
  std::ofstream(path) << text;
  return path.string();
}

}  // namespace

TEST(ScriptRunner, DrivesATinySceneThroughTheRealRouting) {
  Engine engine;
  RegisterTinyScene(engine);
  auto renderer = Renderer::CreateOffscreen();
  TestDriver driver(engine);
  ScriptRunner runner(driver);
  runner.SetRenderer(renderer.get());
  runner.SetLetterbox(Letterbox::Fit(405, 720));
  const std::string shot = (OutDir() / "tiny.png").string();
  const std::string dump = (OutDir() / "tiny.json").string();
  // The counter ends at 3: one press from the click on the button, one from the click on its inner
  // label and one from the Space shortcut. The line after quit would fail if it ran, so exit code
  // 0 also shows that quit ends the script.
  const auto result = runner.Run(
      "# a comment\n"
      "scene Tiny\n"
      "expect-active Button\n"
      "expect-text Label 0\n"
      "click Button\n"
      "click \"Screen/Button/Text\"\n"  // the label inside: the button takes it
      "key Space\n"
      "expect-text Screen/Label \"3\"\n"
      "wait 0.25\n"
      "frames 2\n"
      "screenshot " +
      shot +
      "\n"
      "dump-ui " +
      dump +
      "\n"
      "quit\n"
      "expect-text Label never-reached\n");
  EXPECT_EQ(result.exitCode, 0) << result.message;
  EXPECT_TRUE(engine.IsQuitRequested());
  const auto image = LoadImageFile(shot);
  ASSERT_TRUE(image);
  // The picture has the width of the canvas, 720, not the 405 of the letterboxed window.
  EXPECT_EQ(image->width, 720);
  const auto json = nlohmann::json::parse(std::ifstream(dump));
  const auto& screen = json["canvases"][0];
  EXPECT_EQ(screen["name"], "Screen");
  // Without this flag the loop would pass even if the label were missing from the dump.
  bool sawLabel = false;
  for (const auto& child : screen["children"]) {
    if (child["name"] == "Label") {
      sawLabel = true;
      EXPECT_EQ(child["text"], "3");
      // The window is 405 wide for a canvas of 720, a scale of 0.5625. The label's x of 160
      // becomes 90, its width of 400 becomes 225, and its y of 300 becomes 168.75, which is dumped
      // as 168.8.
      EXPECT_EQ(child["rect"], nlohmann::json({90.0, 168.8, 225.0, 67.5}));  // window pixels
    }
    if (child["name"] == "Button") {
      EXPECT_EQ(child["interactable"], true);
    }
    if (child["name"] == "Cover") {
      EXPECT_EQ(child["active"], false);
    }
  }
  EXPECT_TRUE(sawLabel);
}

TEST(ScriptRunner, FailuresNameTheLineAndSetTheExitCode) {
  struct Case {
    const char* script;
    int code;
    // Part of the expected message, not necessarily the whole of it.
    const char* message;
  };
  // Code 1 means that a command was understood but failed, code 2 that the line itself is
  // malformed. The code 2 scripts load no scene, so their faults must be found without any object
  // present. Line numbers start at 1 and count blank lines: the failing line after an empty second
  // one is reported as t:3.
  const Case cases[] = {
      {"scene Tiny\nclick Nope\n", 1, "t:2: click Nope: no object \"Nope\""},
      {"scene Tiny\n\nexpect-text Label 7\n", 1,
       "t:3: expect-text Label 7: expected \"7\", found \"0\""},
      {"scene Tiny\nexpect-active Cover\n", 1, "\"Cover\" is not active"},
      {"scene Nowhere\n", 1, "no scene \"Nowhere\""},
      {"jump Button\n", 2, "unknown command \"jump\""},
      {"wait soon\n", 2, "SECONDS must be a number"},
      {"wait 1e9\n", 2, "SECONDS must be a number"},
      {"frames -3\n", 2, "N must be a whole number"},
      {"click\n", 2, "missing NAME"},
      {"scene Tiny\nscreenshot x.png\n", 1, "nothing to draw with"},
      {"scene Tiny\nwait-for Cover 0.5\n", 1, "\"Cover\" did not become active within 0.5 s"},
      {"wait-for Cover\n", 2, "SECONDS must be a number"},
      {"wait-for\n", 2, "missing NAME"},
      {"scene Tiny\nwait-for-text Label 0.5 \"7\"\n", 1,
       "\"Label\" did not show \"7\" within 0.5 s, found \"0\""},
      {"scene Tiny\nwait-for-text Nope 0.5 7\n", 1, "\"Nope\" did not show \"7\" within 0.5 s"},
      {"wait-for-text Label soon 7\n", 2, "SECONDS must be a number"},
      {"wait-for-text\n", 2, "missing NAME"},
      {"pace slow\n", 2, "pace wants \"real\" or \"fast\""},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh engine, so no scene carries over. The runner is given no renderer,
    // which is what the screenshot case relies on.
    Engine engine;
    RegisterTinyScene(engine);
    TestDriver driver(engine);
    ScriptRunner runner(driver);
    const auto r = runner.Run(c.script, "t");
    EXPECT_EQ(r.exitCode, c.code) << c.script;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
  // A covered button is not clicked through its cover.
  Engine engine;
  RegisterTinyScene(engine);
  TestDriver driver(engine);
  engine.Scenes().LoadScene("Tiny");
  // The loaded scene needs a frame before its objects are looked up.
  driver.StepFrames(1);
  driver.Find("Cover")->SetActive(true);
  const auto outcome = driver.Click("Button");
  EXPECT_FALSE(outcome);
  EXPECT_NE(outcome.message.find("covered by \"Cover\""), std::string::npos) << outcome.message;
  // The counter still at 0 shows that the press never reached the button's handler.
  EXPECT_EQ(driver.ReadText("Label"), "0");
}

// The cover appears 2 s into the scene and the label changes 3 s in: wait-for and
// wait-for-text return as soon as that happens, not at their limits, and a paced run's frames
// keep to the wall clock.
TEST(ScriptRunner, WaitForStopsWhenTheObjectAppearsAndPaceFollowsTheWallClock) {
  Engine engine;
  RegisterTinyScene(engine);
  TestDriver driver(engine);
  ScriptRunner runner(driver);
  ASSERT_EQ(runner.Run("scene Tiny\n", "t").exitCode, 0);
  GameObject* cover = driver.Find("Cover");
  ASSERT_NE(cover, nullptr);
  // The Ref is a parameter and not a capture on purpose: parameters are copied into the
  // coroutine's frame, while the lambda object, with any captures, is destroyed at the end of this
  // statement, long before the wait is over.
  engine.Scheduler().Start([](Ref<GameObject> target) -> Routine {
    co_await Wait(2.0);
    if (target) target->SetActive(true);
  }(Ref<GameObject>(cover)));
  // The label reads "two words" 3 s into the scene.
  Text* label = driver.Find("Label")->GetComponent<Text>();
  engine.Scheduler().Start([](Ref<Text> target) -> Routine {
    co_await Wait(3.0);
    if (target) target->text = "two words";
  }(Ref<Text>(label)));
  // No frame runs between the two starts and this reading, so both 2 s and 3 s count from here.
  const double before = engine.Time().time();
  const auto r = runner.Run("wait-for Cover 60\nexpect-active Cover\n", "t");
  EXPECT_EQ(r.exitCode, 0) << r.message;
  EXPECT_NEAR(engine.Time().time() - before, 2.0, 0.1);
  const auto t = runner.Run("wait-for-text Label 60 \"two words\"\n", "t");
  EXPECT_EQ(t.exitCode, 0) << t.message;
  // The second wait begins about 2 s in, so it lasts only about one more second; the total is
  // still measured from the common start.
  EXPECT_NEAR(engine.Time().time() - before, 3.0, 0.1);

  driver.SetPaced(true);
  const double wallBefore = SystemClock().Monotonic();
  driver.StepFrames(15);
  // Just a lower bound, since a busy machine may take longer; the 0.01 s allows for small timing
  // errors.
  EXPECT_GE(SystemClock().Monotonic() - wallBefore, 15 * driver.FrameSeconds() - 0.01);
  EXPECT_EQ(runner.Run("pace fast\n", "t").exitCode, 0);
  EXPECT_FALSE(driver.IsPaced());
}

// The game executable itself, run as a script runner from the command line.
TEST(ScriptCommandLine, ArenaRunsAScriptAndReportsTheFailingLine) {
  const std::string arena = testsupport::ProgramPath("arena");
  if (!std::filesystem::exists(arena)) GTEST_SKIP() << "no arena executable built";
  const std::string data = (OutDir() / "arena-data").string();
  // Starts arena with the script, appends all its output to err and returns its exit code, or -1
  // if it did not exit normally. An empty shot leaves out the screenshot option.
  auto run = [&](const std::string& script, const std::string& shot, std::string& err) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], STDERR_FILENO);
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      // Set in the child alone; the dummy drivers let it run with no display or sound device.
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<std::string> args = {arena, "--headless", "--data-dir", data, "--script", script};
      if (!shot.empty()) args.insert(args.end(), {"--screenshot", shot});
      // These pointers lead into the strings of args, so args must not change after this. execv
      // needs the null pointer at the end.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(arena.c_str(), argv.data());
      // Reached only if execv fails. _exit leaves at once, without running the exit handlers the
      // child inherited from the test process.
      _exit(127);
    }
    // The parent has to close its copy of the write end, or read would never report the end of the
    // output.
    close(pipeFds[1]);
    std::array<char, 4096> buf{};
    ssize_t n;
    // The pipe is emptied before waitpid. In the other order, a child that filled the pipe would
    // block on its write while the parent waited for it to end.
    while ((n = read(pipeFds[0], buf.data(), buf.size())) > 0)
      err.append(buf.data(), static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  const std::string shot = (OutDir() / "arena-last.png").string();
  // A picture left by an earlier run would otherwise satisfy the checks below.
  std::filesystem::remove(shot);
  EXPECT_EQ(run(Write("pass.txt", "frames 3\n"), shot, out), 0) << out;
  const auto image = LoadImageFile(shot);
  ASSERT_TRUE(image) << out;
  EXPECT_EQ(image->width, 720);
  EXPECT_EQ(image->height, 1280);

  // run() appends, so the first run's output must go before the next search.
  out.clear();
  const std::string failing =
      Write("fail.txt", "frames 1\n# nothing here\nexpect-active NoSuchObject\nquit\n");
  EXPECT_EQ(run(failing, "", out), 1);
  EXPECT_NE(out.find(failing + ":3: expect-active NoSuchObject: no object \"NoSuchObject\""),
            std::string::npos)
      << out;
}
