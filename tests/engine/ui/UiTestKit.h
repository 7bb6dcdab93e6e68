/*
 * Builds canvases and boxes for UI tests and plays user input into them. A test makes objects with
 * MakeCanvas, Rect and Box, then acts through Press, Move, Release, Tap or Key, each of which
 * fills in an event and passes it to Send. Send injects the event and steps the engine, one frame
 * by default, so the test can check the effect as soon as the call returns.
 */
#pragma once

// Small builders and input helpers shared by the UI tests.

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

inline constexpr double kFrame = 1.0 / 60.0;

inline engine::GameObject* MakeCanvas(engine::Engine& e, const std::string& name = "Canvas",
                                      int sortOrder = 0) {
  engine::GameObject* o = e.CreateObject(name);
  o->AddComponent<engine::Canvas>()->sortOrder = sortOrder;
  return o;
}

inline engine::GameObject* Rect(engine::GameObject* parent, const std::string& name,
                                engine::RectF r) {
  engine::GameObject* o = parent->engine().CreateObject(name, parent);
  o->AddComponent<engine::RectTransform>()->SetTopLeft(r.x, r.y, r.w, r.h);
  return o;
}

inline engine::UiImage* Box(engine::GameObject* parent, const std::string& name, engine::RectF r,
                            engine::Color c = engine::colors::kWhite) {
  auto* img = Rect(parent, name, r)->AddComponent<engine::UiImage>();
  img->SetColor(c);
  return img;
}

inline engine::InputEvent Pointer(engine::InputEventType type, engine::PointF p, int id = 0) {
  engine::InputEvent e;
  e.type = type;
  e.position = p;
  e.pointerId = id;
  e.button = 1;
  // Only a release counts as not pressed. A move therefore carries pressed = true, as it does in
  // the middle of a drag.
  e.pressed = type != engine::InputEventType::PointerUp;
  return e;
}

// The event goes in before the first step, so that this step can already handle it. With frames =
// 0 it stays queued for a later step.
inline void Send(engine::Engine& e, const engine::InputEvent& ev, int frames = 1) {
  engine::UiSystem::Of(e).Input().Inject(ev);
  for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

inline void Press(engine::Engine& e, engine::PointF p, int id = 0) {
  Send(e, Pointer(engine::InputEventType::PointerDown, p, id));
}
inline void Move(engine::Engine& e, engine::PointF p, int id = 0) {
  Send(e, Pointer(engine::InputEventType::PointerMove, p, id));
}
inline void Release(engine::Engine& e, engine::PointF p, int id = 0) {
  Send(e, Pointer(engine::InputEventType::PointerUp, p, id));
}
// Down and up go out in separate frames, so a tap moves engine time on by two frames.
inline void Tap(engine::Engine& e, engine::PointF p) {
  Press(e, p);
  Release(e, p);
}
inline void Key(engine::Engine& e, const std::string& key) {
  engine::InputEvent ev;
  ev.type = engine::InputEventType::KeyDown;
  ev.key = key;
  Send(e, ev);
}

}  // namespace uitest
