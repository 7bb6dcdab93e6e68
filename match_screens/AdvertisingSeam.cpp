/*
 * Keeps one advertising facade per engine as an engine service, created by the first Install.
 */
#include "match_screens/AdvertisingSeam.h"

#include <memory>

#include "engine/core/Engine.h"

AdvertisingSeam* AdvertisingSeam::GetInstance(engine::Engine& engine) {
  return engine.Service<AdvertisingSeam>();
}

AdvertisingSeam& AdvertisingSeam::Install(engine::Engine& engine) {
  // An existing facade is returned as it is, since replacing it would leave its subscribers
  // listening to the old event.
  if (AdvertisingSeam* existing = engine.Service<AdvertisingSeam>()) return *existing;
  engine.SetService<AdvertisingSeam>(std::make_shared<AdvertisingSeam>());
  return *engine.Service<AdvertisingSeam>();
}
