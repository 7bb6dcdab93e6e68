/*
 * Stores a finder callback as an engine service, so callers reach the popup host through its
 * interface without knowing the class behind it.
 */
#include "core/PopupHost.h"

#include <memory>
#include <utility>

#include "engine/core/Engine.h"

namespace PopupHost {
namespace {

struct Registered {
  Finder finder;
};

}  // namespace

void Register(engine::Engine& engine, Finder finder) {
  engine.SetService(std::make_shared<Registered>(Registered{std::move(finder)}));
}

IPopupHost* Instance(engine::Engine& engine) {
  Registered* registered = engine.Service<Registered>();
  // A missing service and an empty finder both give null; calling an empty std::function would
  // throw.
  return registered && registered->finder ? registered->finder(true) : nullptr;
}

IPopupHost* Held(engine::Engine& engine) {
  Registered* registered = engine.Service<Registered>();
  return registered && registered->finder ? registered->finder(false) : nullptr;
}

}  // namespace PopupHost
