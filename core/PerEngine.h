#pragma once

#include "engine/core/Engine.h"

// A table of calls (or any small state) that lives on the engine it serves: each engine gets its
// own, made empty on first use, so a new engine (a new game, a test) starts with nothing
// installed and nothing carries over from the last one. T derives from PerEngine<T>.
template <typename T>
struct PerEngine {
  static T& Of(engine::Engine& e) { return e.EnsureService<T>(); }
  // The current engine's table. Without a running engine, one table per thread stands in, so
  // calls through an empty table stay harmless no-ops.
  static T& Current() {
    if (engine::Engine* e = engine::Engine::Current()) return Of(*e);
    thread_local T none;
    return none;
  }
};
