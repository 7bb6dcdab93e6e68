/*
 * Puts a RoomStateHost and a small starter component on one object, under a plain canvas. The
 * starter's Start begins the search, and from then on the host's callbacks drive it.
 */
#include "online/RandomSearchScreen.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "online/RoomStateHost.h"

namespace {

// Starts the search once every component of the screen has woken.
class RandomSearchStarter : public engine::Component {
 public:
  engine::Ref<RoomStateHost> host;
  void Start() override {
    RoomStateHost* h = host.get();
    if (!h) return;
    // PlayRandom only records the match scene and resets the bot data; StartNormal makes the
    // connection, so the data is ready before any callback.
    h->PlayRandom();
    h->StartNormal();
  }
};

}  // namespace

namespace RandomSearchScreen {

void Build(engine::Engine& e) {
  engine::GameObject* canvas = engine::ui::CreateCanvas(e, "RandomSearch");
  engine::ui::CreateImage(*canvas, "Background", {0, 0, 720, 1280}, {54, 46, 140, 255});
  engine::ui::CreateText(*canvas, "Searching", {60, 560, 600, 120}, "...", 72,
                         engine::colors::kWhite);
  engine::GameObject* object = e.CreateObject("RandomSearch");
  auto* host = object->AddComponent<RoomStateHost>();
  object->AddComponent<RandomSearchStarter>()->host = host;
}

void Register(engine::Engine& e) {
  e.Scenes().Register(kSceneName, Build);
}

}  // namespace RandomSearchScreen
