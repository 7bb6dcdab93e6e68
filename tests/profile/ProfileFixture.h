#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "boot/GameBoot.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Color.h"
#include "engine/render/InputEvent.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "match/ModeAssets.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace profiletest {

// A booted game on the start menu (a band already chosen, so no first-start panel), played
// through the engine's test driver.
class ProfileTest : public coretest::CoreTest {
 protected:
  ProfileTest() : driver_(Engine()) { GameBoot::RegisterGame(Engine()); }
  ~ProfileTest() override { ModeAssets::ClearCache(); }

  void Boot() {
    GameServices::Prefs();
    if (!PlayerData::CheckIfDifficultyExists()) PlayerData::SaveDifficulty(0);
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(3);
  }
  engine::TestDriver& Driver() { return driver_; }
  void Click(const std::string& path) {
    const auto outcome = driver_.Click(path);
    ASSERT_TRUE(outcome.ok) << path << ": " << outcome.message;
    Frames(3);
  }
  std::string Read(const std::string& path) {
    return driver_.ReadText(path).value_or("<missing " + path + ">");
  }
  bool Active(const std::string& path) { return driver_.IsActive(path); }
  std::string Scene() { return Engine().Scenes().ActiveSceneName(); }

  // A press (or a release) at the object's centre, through the input routing.
  void Pointer(const std::string& path, bool down) {
    const auto centre = driver_.CentreOf(path);
    ASSERT_TRUE(centre.has_value()) << path;
    engine::InputEvent e;
    e.type = down ? engine::InputEventType::PointerDown : engine::InputEventType::PointerUp;
    e.button = 1;
    e.pressed = down;
    e.position = *centre;
    engine::UiSystem::Of(Engine()).Input().Inject(e);
    Frame();
  }
  // A tap on an object found by code (one of several of the same name).
  void Tap(engine::GameObject* object) {
    ASSERT_NE(object, nullptr);
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    driver_.TapAt({r.x + r.w / 2, r.y + r.h / 2});
    Frames(3);
  }
  // Opens the profile and settings screen from the start menu.
  void OpenProfile() {
    Boot();
    Click("StartMenu/SettingsButton");
    Frames(20);
  }
  // A picture of one colour.
  static engine::Image Picture(int width, int height, engine::Color c) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      image.rgba[i] = c.r;
      image.rgba[i + 1] = c.g;
      image.rgba[i + 2] = c.b;
      image.rgba[i + 3] = c.a;
    }
    return image;
  }

  // The frame as it stands, drawn in memory.
  engine::Image RenderedFrame() {
    auto renderer = engine::Renderer::CreateOffscreen();
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    return renderer->ReadFrame().value_or(engine::Image{});
  }
  static engine::Color PixelAt(const engine::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {};
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
  }
  // Renders the frame as it stands to build/<preset>/screens/<name>.
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / name));
  }

 private:
  engine::TestDriver driver_;
};

}  // namespace profiletest
