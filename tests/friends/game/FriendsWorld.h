#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/UiSystem.h"
#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"
#include "tests/online/game/DuelWorld.h"
#include "tests/support/TestPaths.h"

namespace friendstest {

// Two booted games, Alice and Bob, on one in-process service with the back-end and chat, each
// on its own thread; the test drives one side at a time through the engine's test driver.
class FriendsWorld : public testing::Test {
 protected:
  FriendsWorld() : world(true) {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    a.Run([this] {
      alice = std::make_unique<onlinetest::BootedSide>(world, 101, "Alice", 1200);
      aliceDriver = std::make_unique<engine::TestDriver>(alice->Engine(), kFrame);
      aliceId = FriendController::GetPlayerDisplayName();
    });
    b.Run([this] {
      bob = std::make_unique<onlinetest::BootedSide>(world, 202, "Bob", 900);
      bobDriver = std::make_unique<engine::TestDriver>(bob->Engine(), kFrame);
      bobId = FriendController::GetPlayerDisplayName();
    });
  }
  ~FriendsWorld() override {
    a.Run([this] {
      aliceDriver.reset();
      alice.reset();
    });
    b.Run([this] {
      bobDriver.reset();
      bob.reset();
    });
    engine::Log::SetEnabled(true);
  }

  static constexpr double kFrame = onlinetest::BootedSide::kFrame;

  void Frame() {
    world.clock.Advance(static_cast<std::int64_t>(kFrame * 1000));
    a.Run([this] { alice->Side().Step(kFrame); });
    b.Run([this] { bob->Side().Step(kFrame); });
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) Frame();
  }
  bool RunUntil(const std::function<bool()>& onAlice, const std::function<bool()>& onBob,
                double limitSeconds) {
    for (double t = 0; t < limitSeconds; t += kFrame) {
      bool done = true;
      a.Run([&] { done = done && onAlice(); });
      b.Run([&] { done = done && onBob(); });
      if (done) return true;
      Frame();
    }
    return false;
  }
  static bool Always() { return true; }
  // The friend service is logged in to the back-end and chatting.
  static bool Ready() {
    FriendController* friends = FriendController::Held();
    return friends && FriendController::IsBackendLoggedIn() && friends->chatClient() &&
           friends->chatClient()->CanChat();
  }
  void BothReady() { ASSERT_TRUE(RunUntil(Ready, Ready, 15)); }

  // Work on one side (its thread), with its driver.
  void OnAlice(const std::function<void(engine::TestDriver&)>& work) {
    a.Run([&] { work(*aliceDriver); });
  }
  void OnBob(const std::function<void(engine::TestDriver&)>& work) {
    b.Run([&] { work(*bobDriver); });
  }
  // Taps an object on one side and lets both games run a few frames.
  void Click(bool onAlice, const std::string& path) {
    auto tap = [&](engine::TestDriver& d) {
      const auto outcome = d.Click(path);
      ASSERT_TRUE(outcome.ok) << path << ": " << outcome.message;
    };
    if (onAlice)
      OnAlice(tap);
    else
      OnBob(tap);
    Run(0.2);
  }

  static bool Has(const FriendController::IdentityList& list, const std::string& identity) {
    return FriendIdentity::FindById(list, FriendIdentity::IdPart(identity)) != nullptr;
  }

  // Renders the current frame of the side's engine to build/<preset>/screens/<name>.
  static void Save(engine::Engine& e, const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(e).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / name));
  }

  onlinetest::ServiceWorld world;
  onlinetest::SideThread a, b;
  std::unique_ptr<onlinetest::BootedSide> alice, bob;
  std::unique_ptr<engine::TestDriver> aliceDriver, bobDriver;
  std::string aliceId, bobId;
};

}  // namespace friendstest
