#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Geometry.h"

namespace engine {

class Engine;
class GameObject;

// Plays the game as a player would, for screen tests and scripted runs: finds objects,
// reads what they show, taps them through the real input routing, presses keys, types, and
// steps frames of a fixed length.
class TestDriver {
 public:
  explicit TestDriver(Engine& engine, double frameSeconds = 1.0 / 60.0);

  Engine& engine() const { return engine_; }
  double FrameSeconds() const { return frame_; }

  // "Name": the first active object of that name (else an inactive one);
  // "Root/Child/Leaf": a root object of that name (or any object, when no root matches)
  // and then one child level per segment. Null when there is none.
  GameObject* Find(std::string_view nameOrPath) const;

  // The text an object shows: its label, its input field's text, else its first label below.
  std::optional<std::string> ReadText(std::string_view nameOrPath) const;
  bool IsActive(std::string_view nameOrPath) const;
  // Active and, when it is a control, usable (interactable and not under a locked group).
  bool IsInteractable(std::string_view nameOrPath) const;
  // The object's centre on the screen (design pixels).
  std::optional<PointF> CentreOf(std::string_view nameOrPath) const;

  struct Outcome {
    bool ok = true;
    std::string message;
    explicit operator bool() const { return ok; }
  };
  // A press and a release at the object's centre, one frame apart, through the input
  // routing. Fails (and taps nothing) when the object is missing, inactive, or covered by
  // another widget at its centre.
  Outcome Click(std::string_view nameOrPath);
  void TapAt(PointF point);
  // A key press and release; modifiers go before the key ("Shift+Tab", "Ctrl+A").
  void PressKey(std::string_view key);
  void Type(std::string_view text);

  void StepFrames(int frames);
  // Enough fixed frames to cover `seconds`.
  void StepSeconds(double seconds);
  // Steps frames until the object is active, for at most `seconds` of game time. True when it
  // is active (at once, without a frame, when it already is).
  bool StepUntilActive(std::string_view nameOrPath, double seconds);
  // Steps frames until `done` holds, for at most `seconds` of game time (no frame when it
  // already holds).
  bool StepUntil(const std::function<bool()>& done, double seconds);
  // Paced, every frame waits until the wall clock has caught up with the game's, so game time
  // follows real time: a run that meets another process over the network keeps in step with
  // it. Unpaced (the default), frames run as fast as they can.
  void SetPaced(bool paced);
  bool IsPaced() const { return paced_; }

 private:
  Engine& engine_;
  double frame_;
  bool paced_ = false;
  double pacedStart_ = 0;  // wall seconds when pacing began
  long pacedFrames_ = 0;   // frames stepped since then
};

}  // namespace engine
