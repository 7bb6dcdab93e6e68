/*
 * Plays the part of the user: finds objects by name or path, injects input events and advances the
 * engine by frames of a fixed length. Stepping goes through StepFrames, which stops once a quit is
 * requested and sleeps between frames when paced. Click looks up the object, takes its centre and
 * raycasts there before TapAt sends the events, so a covered object is reported and not tapped.
 * Queries look the name up afresh on each call, so no object pointer is held across frames.
 */
#include "engine/script/TestDriver.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    // Empty segments are dropped, so "A//B/" gives A and B. The parts are views into path and must
    // not outlive it.
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool IsInSubtree(const GameObject* o, const GameObject& root) {
  // The root counts as part of its own subtree, and a null object is in none.
  for (; o; o = o->parent()) {
    if (o == &root) return true;
  }
  return false;
}

}  // namespace

TestDriver::TestDriver(Engine& engine, double frameSeconds)
    : engine_(engine), frame_(frameSeconds) {
  UiSystem::Of(engine_);
}

GameObject* TestDriver::Find(std::string_view nameOrPath) const {
  const auto parts = Split(nameOrPath);
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) {
    if (GameObject* o = engine_.FindObject(parts[0])) return o;
    return engine_.FindObject(parts[0], true);
  }
  const std::string_view rest = nameOrPath.substr(nameOrPath.find('/') + 1);
  // Several roots can share the first name. An active match is returned at once, while the first
  // inactive one is kept in case no active one turns up.
  GameObject* inactiveMatch = nullptr;
  for (GameObject* root : engine_.RootObjects()) {
    if (root->name() != parts[0]) continue;
    if (GameObject* o = root->Find(rest)) {
      if (o->activeInHierarchy()) return o;
      if (!inactiveMatch) inactiveMatch = o;
    }
  }
  if (inactiveMatch) return inactiveMatch;
  // The first segment may name any object, not only a root.
  GameObject* start = engine_.FindObject(parts[0]);
  if (!start) start = engine_.FindObject(parts[0], true);
  return start ? start->Find(rest) : nullptr;
}

std::optional<std::string> TestDriver::ReadText(std::string_view nameOrPath) const {
  GameObject* o = Find(nameOrPath);
  if (!o) return std::nullopt;
  // Input field first, then the object's own label, then one further down, so naming a button
  // reads its caption.
  if (const auto* field = o->GetComponent<InputField>()) return field->text();
  if (const auto* text = o->GetComponent<Text>()) return text->text;
  if (const auto* text = o->GetComponentInChildren<Text>(true)) return text->text;
  return std::nullopt;
}

bool TestDriver::IsActive(std::string_view nameOrPath) const {
  GameObject* o = Find(nameOrPath);
  return o && o->activeInHierarchy();
}

bool TestDriver::IsInteractable(std::string_view nameOrPath) const {
  GameObject* o = Find(nameOrPath);
  if (!o || !o->activeInHierarchy()) return false;
  if (const auto* s = o->GetComponent<Selectable>()) return s->IsInteractable();
  // An active object without a Selectable counts as interactable.
  return true;
}

std::optional<PointF> TestDriver::CentreOf(std::string_view nameOrPath) const {
  GameObject* o = Find(nameOrPath);
  if (!o) return std::nullopt;
  // The layout must be current before the geometry is read, or the centre could be that of an
  // earlier position.
  UiSystem::Of(engine_).UpdateLayout();
  const UiGeometry g = ComputeGeometry(*o);
  // The centre of the bounds after the transform, in design pixels.
  return TransformBounds(g.toScreen, g.rect).Center();
}

TestDriver::Outcome TestDriver::Click(std::string_view nameOrPath) {
  GameObject* o = Find(nameOrPath);
  if (!o) return {false, "no object \"" + std::string(nameOrPath) + "\""};
  if (!o->activeInHierarchy()) return {false, "\"" + std::string(nameOrPath) + "\" is not active"};
  // CentreOf is empty only when Find fails, and the same name was found just above with no frame
  // stepped in between.
  const PointF centre = *CentreOf(nameOrPath);
  GameObject* hit = UiSystem::Of(engine_).Raycast(centre);
  // The tap reaches the object when the topmost target is the object, inside it, or (for a
  // label that takes no hits) the control around it.
  const bool reaches = hit && (IsInSubtree(hit, *o) || IsInSubtree(o, *hit));
  if (!reaches) {
    return {false, "\"" + std::string(nameOrPath) + "\" is covered by " +
                       (hit ? "\"" + hit->name() + "\"" : "nothing that takes taps")};
  }
  TapAt(centre);
  return {};
}

void TestDriver::TapAt(PointF point) {
  InputRouter& input = UiSystem::Of(engine_).Input();
  InputEvent e;
  e.pointerId = InputEvent::kMousePointer;
  e.button = 1;
  e.position = point;
  e.type = InputEventType::PointerDown;
  e.pressed = true;
  input.Inject(e);
  // Press and release go into separate frames, so a tap takes two. The same event is reused to
  // keep pointer, button and position equal in both.
  StepFrames(1);
  e.type = InputEventType::PointerUp;
  e.pressed = false;
  input.Inject(e);
  StepFrames(1);
}

void TestDriver::PressKey(std::string_view key) {
  InputRouter& input = UiSystem::Of(engine_).Input();
  InputEvent e;
  e.type = InputEventType::KeyDown;
  // Modifiers come first: "Shift+Tab", "Ctrl+A".
  for (bool more = true; more && key.size() > 1;) {
    more = false;
    for (const auto& [prefix, flag] : {std::pair<std::string_view, bool*>{"Shift+", &e.shift},
                                       {"Ctrl+", &e.control},
                                       {"Alt+", &e.alt}}) {
      // Something must remain after the prefix: "Ctrl++" is the key + with control held, while
      // "Shift+" alone stays a key name.
      if (key.size() > prefix.size() && SameKey(key.substr(0, prefix.size()), prefix)) {
        *flag = true;
        key.remove_prefix(prefix.size());
        more = true;
      }
    }
  }
  e.key = std::string(key);
  input.Inject(e);
  // Both events, with the same modifiers, are injected before the one frame, unlike the two frames
  // of a tap.
  e.type = InputEventType::KeyUp;
  input.Inject(e);
  StepFrames(1);
}

void TestDriver::Type(std::string_view text) {
  InputEvent e;
  e.type = InputEventType::TextInput;
  // The whole text travels in a single event and takes one frame, whatever its length.
  e.text = std::string(text);
  UiSystem::Of(engine_).Input().Inject(e);
  StepFrames(1);
}

void TestDriver::StepFrames(int frames) {
  for (int i = 0; i < frames && !engine_.IsQuitRequested(); ++i) {
    engine_.WaitForThreadWork();
    engine_.Step(frame_);
    if (!paced_) continue;
    ++pacedFrames_;
    // Each due time is counted from the start of pacing, not from the previous frame, so inexact
    // sleeps do not add up. The 30th frame of 1/60 s is due 0.5 s after the start; a late frame
    // skips its sleep and the next ones catch up.
    const double due = pacedStart_ + static_cast<double>(pacedFrames_) * frame_;
    const double ahead = due - SystemClock().Monotonic();
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
  }
}

bool TestDriver::StepUntilActive(std::string_view nameOrPath, double seconds) {
  return StepUntil([&] { return IsActive(nameOrPath); }, seconds);
}

bool TestDriver::StepUntil(const std::function<bool()>& done, double seconds) {
  // The small subtraction absorbs rounding in the division: a quotient of 6.0000000001 would
  // otherwise be rounded up to 7 frames.
  const long limit = seconds > 0 ? static_cast<long>(std::ceil(seconds / frame_ - 1e-9)) : 0;
  // The condition is tested before the first step and after the last: a limit of 6 frames allows 7
  // tests, and 0 seconds still allows one. It comes before the quit check, so a condition met in
  // the quitting frame counts.
  for (long i = 0; !done(); ++i) {
    if (i >= limit || engine_.IsQuitRequested()) return false;
    StepFrames(1);
  }
  return true;
}

void TestDriver::SetPaced(bool paced) {
  // Asking for the current mode again must not restart the schedule. A real change does, so frames
  // run at full speed before it do not count towards the due times.
  if (paced == paced_) return;
  paced_ = paced;
  pacedStart_ = SystemClock().Monotonic();
  pacedFrames_ = 0;
}

void TestDriver::StepSeconds(double seconds) {
  // Written as a negation so that NaN is turned away too, before the cast to int.
  if (!(seconds > 0)) return;
  StepFrames(static_cast<int>(std::ceil(seconds / frame_ - 1e-9)));
}

}  // namespace engine
