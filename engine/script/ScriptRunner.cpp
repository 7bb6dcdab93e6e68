/*
 * Turns a text script into calls on a TestDriver and reports the first failure as an exit code
 * with a message. RunScriptSession builds the driver and the runner and, given a window host,
 * hands over its renderer and letterbox before the script starts. RunFile reads the whole file,
 * Run cuts it into lines and Command carries out one line. Command answers 2 when the line itself
 * is malformed and 1 when the run fails on a well-formed line; Run then adds the place and stops.
 * DumpUi serves the dump-ui command by walking the canvases into JSON.
 */
#include "engine/script/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/WindowFrameHost.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Also keeps the frame count small enough for the cast to int in StepSeconds: 3600 s of 1/60 s
// frames is 216000 frames.
constexpr double kMaxWaitSeconds = 3600;
constexpr long kMaxFrames = 1000000;

// A count of seconds from 0 to kMaxWaitSeconds, or nothing.
std::optional<double> ParseSeconds(const std::string& arg) {
  char* endPtr = nullptr;
  const double seconds = std::strtod(arg.c_str(), &endPtr);
  // strtod stops at the first character it cannot use, so "2s" leaves endPtr on the 's' and is
  // refused. It also accepts "inf" and "nan", which isfinite turns away. An empty argument needs
  // its own test, because endPtr then rests on the terminator just as after a good number.
  if (arg.empty() || *endPtr != '\0' || !std::isfinite(seconds) || seconds < 0 ||
      seconds > kMaxWaitSeconds) {
    return std::nullopt;
  }
  return seconds;
}

std::string_view Trim(std::string_view s) {
  // Scripts are read in binary mode, so lines ending in CR LF still carry the '\r' here. The
  // result is a view of the caller's characters, not a copy.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The first argument (quoted or up to the next blank) and what follows it.
std::pair<std::string, std::string_view> NextArgument(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '"') {
    // The next quote closes the argument; there is no escape for a quote inside it. "Play Button"
    // 5 gives Play Button and 5. With no closing quote the opening one counts as an ordinary
    // character, and the argument ends at the first blank.
    const size_t close = s.find('"', 1);
    if (close != std::string_view::npos) {
      return {std::string(s.substr(1, close - 1)), Trim(s.substr(close + 1))};
    }
  }
  const size_t blank = s.find_first_of(" \t");
  if (blank == std::string_view::npos) return {std::string(s), {}};
  return {std::string(s.substr(0, blank)), Trim(s.substr(blank + 1))};
}

// The rest of a line as one text, without surrounding quotes.
std::string RestText(std::string_view s) {
  s = Trim(s);
  // The length test keeps a lone quote as text. Only the outer pair goes, so quotes further in
  // stay part of the text.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

// Describes one object and, by recursion, its children; parentPath is the full path of the parent,
// empty for an object at the root.
nlohmann::json Node(const GameObject& o, const std::string& parentPath, const Letterbox& box) {
  nlohmann::json n;
  const std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
  n["name"] = o.name();
  n["path"] = path;
  n["active"] = o.activeInHierarchy();
  const UiGeometry g = ComputeGeometry(o);
  const RectF r = TransformBounds(g.toScreen, g.rect);
  // The corner takes the letterbox's offset and scale, the size only the scale. With a scale of 2
  // and area.x of 10, x = 5 becomes 20 and a width of 30 becomes 60.
  const PointF a = box.DesignToWindow({r.x, r.y});
  // Rounds to tenths in double: a float 12.3 widened for the JSON would be written with a tail of
  // stray digits.
  auto round1 = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
  n["rect"] = {round1(a.x), round1(a.y), round1(r.w * box.scale), round1(r.h * box.scale)};
  if (const auto* s = o.GetComponent<Selectable>()) n["interactable"] = s->IsInteractable();
  // An input field's own text wins over a Text on the same object, the order TestDriver::ReadText
  // uses too.
  if (const auto* f = o.GetComponent<InputField>()) {
    n["text"] = f->text();
  } else if (const auto* t = o.GetComponent<Text>()) {
    n["text"] = t->text;
  }
  nlohmann::json children = nlohmann::json::array();
  for (const GameObject* c : o.children()) children.push_back(Node(*c, path, box));
  if (!children.empty()) n["children"] = std::move(children);
  return n;
}

}  // namespace

std::string DumpUi(UiSystem& ui, const Letterbox& box) {
  // The rectangles are computed from the layout, so it is brought up to date before Node reads
  // them.
  ui.UpdateLayout();
  std::vector<Canvas*> canvases;
  for (Canvas* c : ui.engine().FindObjectsOfType<Canvas>(true)) {
    // A canvas below another one is reached by Node as a descendant of the outer canvas; listing
    // it here as well would put it in the dump twice.
    bool nested = false;
    for (const GameObject* p = c->gameObject().parent(); p; p = p->parent()) {
      if (p->GetComponent<Canvas>()) nested = true;
    }
    if (!nested) canvases.push_back(c);
  }
  // The stable sort leaves canvases of equal sortOrder in the order in which they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  nlohmann::json out;
  // The frame is centred, so the bars on both sides are equal and the window size follows from the
  // area. A 405 wide frame at x = 297.5 gives 405 + 595 = 1000.
  out["window"] = {{"width", box.area.w + 2 * box.area.x}, {"height", box.area.h + 2 * box.area.y}};
  nlohmann::json list = nlohmann::json::array();
  for (Canvas* c : canvases) {
    std::string parentPath;
    for (const GameObject* p = c->gameObject().parent(); p; p = p->parent()) {
      // Walks outwards and puts each name in front: for a canvas under A/B the path is first B,
      // then A/B.
      parentPath = parentPath.empty() ? p->name() : p->name() + "/" + parentPath;
    }
    nlohmann::json node = Node(c->gameObject(), parentPath, box);
    node["sortOrder"] = c->sortOrder;
    list.push_back(std::move(node));
  }
  out["canvases"] = std::move(list);
  return out.dump(2);
}

ScriptRunner::Result ScriptRunner::RunFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return {2, "cannot read the script " + file.string(), 0};
  }
  std::stringstream text;
  text << in.rdbuf();
  return Run(text.str(), file.string());
}

ScriptRunner::Result ScriptRunner::Run(std::string_view script, std::string_view sourceName) {
  int lineNumber = 0;
  size_t start = 0;
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = Trim(script.substr(start, end - start));
    // Blank lines and comments are counted too, so the number in a message matches the one in an
    // editor.
    ++lineNumber;
    start = end + 1;
    // '#' starts a comment only as the first character after blanks; further along it belongs to
    // the argument.
    if (line.empty() || line.front() == '#') {
      if (end == script.size()) break;
      continue;
    }
    bool quit = false;
    Result r = Command(line, quit);
    // Runs before the result is checked, so a window also shows the state in which a command
    // failed.
    if (afterCommand) afterCommand();
    if (r.exitCode != 0) {
      r.line = lineNumber;
      // Gives, for example, demo.txt:3: click Play: no object "Play".
      r.message = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " +
                  std::string(line) + ": " + r.message;
      return r;
    }
    // A quit from the script or from the game itself ends the run with code 0, and the lines after
    // it are not run.
    if (quit || driver_.engine().IsQuitRequested()) break;
    if (end == script.size()) break;
  }
  return {};
}

ScriptRunner::Result ScriptRunner::Command(std::string_view line, bool& quit) {
  // Plain variables, not a structured binding: the lambdas below capture `rest`.
  const auto parsed = NextArgument(line);
  const std::string& command = parsed.first;
  // A view into the script's text, which must outlive this call.
  const std::string_view rest = parsed.second;
  auto fail = [](std::string message) { return Result{1, std::move(message), 0}; };
  auto malformed = [](std::string message) { return Result{2, std::move(message), 0}; };
  auto needArgument = [&](const std::string& what) -> std::optional<Result> {
    // Tests only that something follows the command. A quoted empty name passes here and fails
    // later as an object that is not found, with code 1 instead of 2.
    if (Trim(rest).empty()) return malformed("missing " + what);
    return std::nullopt;
  };

  if (command == "click") {
    if (auto r = needArgument("NAME")) return *r;
    // The whole rest of the line is the name, so click Play Button works without quotes. Commands
    // that take more arguments after the name need quotes around a name with blanks.
    const std::string name = RestText(rest);
    const auto outcome = driver_.Click(name);
    return outcome ? Result{} : fail(outcome.message);
  }
  if (command == "key") {
    if (auto r = needArgument("KEYNAME")) return *r;
    driver_.PressKey(RestText(rest));
    return {};
  }
  if (command == "type") {
    if (auto r = needArgument("TEXT")) return *r;
    driver_.Type(RestText(rest));
    return {};
  }
  if (command == "wait") {
    const std::string arg = RestText(rest);
    // A missing argument arrives as an empty string, which ParseSeconds refuses, so needArgument
    // is not called.
    const std::optional<double> seconds = ParseSeconds(arg);
    if (!seconds) {
      return malformed("SECONDS must be a number from 0 to " +
                       std::to_string(static_cast<int>(kMaxWaitSeconds)));
    }
    // This is game time: wait 0.5 steps 30 frames of 1/60 s, however long they take on the clock.
    driver_.StepSeconds(*seconds);
    return {};
  }
  if (command == "frames") {
    const std::string arg = RestText(rest);
    long n = 0;
    const auto [ptr, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    // from_chars reports overflow through ec and stops at the first character that is no digit, so
    // ptr must reach the end: "10x" is refused. The upper bound also keeps the cast to int below
    // exact.
    if (arg.empty() || ec != std::errc() || ptr != arg.data() + arg.size() || n < 0 ||
        n > kMaxFrames) {
      return malformed("N must be a whole number from 0 to " + std::to_string(kMaxFrames));
    }
    driver_.StepFrames(static_cast<int>(n));
    return {};
  }
  if (command == "scene") {
    if (auto r = needArgument("NAME")) return *r;
    const std::string name = RestText(rest);
    if (!driver_.engine().Scenes().Has(name)) return fail("no scene \"" + name + "\"");
    driver_.engine().Scenes().LoadScene(name);
    // Gives the new scene one frame before the next command looks at it.
    driver_.StepFrames(1);
    return {};
  }
  if (command == "screenshot") {
    if (auto r = needArgument("FILE")) return *r;
    if (!renderer_) return fail("nothing to draw with in this run");
    // Draws anew without stepping the game, so the picture shows the state the previous command
    // left.
    UiSystem::Of(driver_.engine()).RenderFrame(*renderer_);
    const std::string file = RestText(rest);
    if (!renderer_->Screenshot(file)) return fail("cannot write " + file);
    return {};
  }
  if (command == "dump-ui") {
    if (auto r = needArgument("FILE")) return *r;
    const std::string file = RestText(rest);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << DumpUi(UiSystem::Of(driver_.engine()), letterbox_) << "\n";
    // One test covers a failed open as well, since writing to a stream that did not open leaves it
    // failed.
    if (!out) return fail("cannot write " + file);
    return {};
  }
  if (command == "expect-text") {
    auto [name, textPart] = NextArgument(rest);
    if (name.empty()) return malformed("missing NAME");
    const std::string expected = RestText(textPart);
    // Looked up separately so that the message can tell a missing object from one without text. An
    // omitted or empty TEXT expects the object to show an empty text.
    if (!driver_.Find(name)) return fail("no object \"" + name + "\"");
    const auto actual = driver_.ReadText(name);
    if (!actual) return fail("\"" + name + "\" shows no text");
    if (*actual != expected) {
      return fail("expected \"" + expected + "\", found \"" + *actual + "\"");
    }
    return {};
  }
  if (command == "expect-active") {
    if (auto r = needArgument("NAME")) return *r;
    const std::string name = RestText(rest);
    if (!driver_.Find(name)) return fail("no object \"" + name + "\"");
    if (!driver_.IsActive(name)) return fail("\"" + name + "\" is not active");
    return {};
  }
  if (command == "wait-for") {
    auto [name, secondsPart] = NextArgument(rest);
    if (name.empty()) return malformed("missing NAME");
    const std::string arg = RestText(secondsPart);
    const std::optional<double> seconds = ParseSeconds(arg);
    if (!seconds) {
      return malformed("SECONDS must be a number from 0 to " +
                       std::to_string(static_cast<int>(kMaxWaitSeconds)));
    }
    // The object need not exist yet: a missing one merely counts as not active, so the wait goes
    // on until it appears or time runs out.
    if (!driver_.StepUntilActive(name, *seconds)) {
      return fail("\"" + name + "\" did not become active within " + arg + " s");
    }
    return {};
  }
  if (command == "wait-for-text") {
    // Plain variables: the lambda below captures them.
    const auto named = NextArgument(rest);
    const std::string& name = named.first;
    if (name.empty()) return malformed("missing NAME");
    // The time stands before the text so that the text can be the rest of the line: Score 5 Level
    // 2 waits up to 5 s for Score to show Level 2.
    const auto timed = NextArgument(named.second);
    const std::string& arg = timed.first;
    const std::string_view textPart = timed.second;
    const std::optional<double> seconds = ParseSeconds(arg);
    if (!seconds) {
      return malformed("SECONDS must be a number from 0 to " +
                       std::to_string(static_cast<int>(kMaxWaitSeconds)));
    }
    const std::string expected = RestText(textPart);
    auto shows = [&] {
      const auto actual = driver_.ReadText(name);
      return actual && *actual == expected;
    };
    if (!driver_.StepUntil(shows, *seconds)) {
      // Read again after the wait, so the message quotes the last text shown, or leaves it out
      // when the object is missing or has none.
      const auto actual = driver_.ReadText(name);
      return fail("\"" + name + "\" did not show \"" + expected + "\" within " + arg + " s" +
                  (actual ? ", found \"" + *actual + "\"" : std::string()));
    }
    return {};
  }
  if (command == "pace") {
    const std::string mode = RestText(rest);
    if (mode != "real" && mode != "fast") return malformed("pace wants \"real\" or \"fast\"");
    driver_.SetPaced(mode == "real");
    return {};
  }
  if (command == "quit") {
    quit = true;
    // Besides ending Run through the flag, this makes the driver's stepping stop, as StepFrames
    // checks for a requested quit.
    driver_.engine().Quit();
    return {};
  }
  return malformed("unknown command \"" + command + "\"");
}

}  // namespace engine

namespace engine {

int RunScriptSession(Engine& engine, WindowFrameHost* host, const ScriptSessionOptions& options) {
  TestDriver driver(engine);
  ScriptRunner runner(driver);
  // Without a host the runner keeps its defaults: the screenshot command fails, and dump-ui uses
  // design pixels.
  if (host) {
    runner.SetRenderer(&host->GetWindow().GetRenderer());
    runner.SetLetterbox(host->GetWindow().CurrentLetterbox());
    if (options.showFrames) {
      runner.afterCommand = [&engine, host] {
        // Comes before Present because a resize refits the frame while events are polled.
        host->GetWindow().PollEvents();  // a scripted run takes no input of its own
        host->Present(engine);
      };
    }
  }
  int code = 0;
  if (!options.script.empty()) {
    const ScriptRunner::Result result = runner.RunFile(options.script);
    code = result.exitCode;
    if (code != 0) {
      // The verdict of a run must be seen even when the game has switched its log off.
      Log::SetForcedOn(true);
      Log::Error("[Script] FAILED " + result.message);
    } else {
      Log::Debug("[Script] passed " + options.script.string());
    }
  }
  // The final screenshot is attempted even after a failed script. Its own failure gives 1 only
  // when the script passed; otherwise the script's code is kept.
  if (!options.screenshot.empty()) {
    if (!host) {
      Log::SetForcedOn(true);
      Log::Error("[Script] no window to take the screenshot " + options.screenshot.string());
      return code != 0 ? code : 1;
    }
    // Draws the state at the end of the run before the renderer's picture is saved.
    host->Render(engine);
    if (!host->GetWindow().GetRenderer().Screenshot(options.screenshot)) {
      Log::SetForcedOn(true);
      Log::Error("[Script] cannot save the screenshot " + options.screenshot.string());
      return code != 0 ? code : 1;
    }
  }
  return code;
}

}  // namespace engine
