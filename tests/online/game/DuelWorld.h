#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "boot/GameBoot.h"
#include "core/SceneEnums.h"
#include "engine/popup/Popups.h"
#include "engine/render/Renderer.h"
#include "match/ModeController.h"
#include "match_screens/OnlineGameOverDialog.h"
#include "match_screens/OnlineUI.h"
#include "match_screens/ResultButton.h"
#include "online/RoomStateHost.h"
#include "tests/online/OnlineWorld.h"
#include "uikit/HudText.h"

namespace onlinetest {

// A thread that runs one game: the game's engine, managers and hand-over fields are per
// thread, so two games live side by side in one process. The test hands it work and waits for
// it, so the two games take turns and never run at once.
class SideThread {
 public:
  SideThread() : thread_([this] { Loop(); }) {}
  ~SideThread() {
    Run([this] { stop_ = true; });
    thread_.join();
  }
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;

  void Run(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    work_ = std::move(work);
    pending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pending_; });
        work = std::move(work_);
      }
      work();
      const bool stop = stop_;
      {
        std::lock_guard lock(mutex_);
        pending_ = false;
      }
      changed_.notify_all();
      if (stop) {
        // A game of this thread may have drawn: the drawing library's thread state goes too.
        engine::Renderer::ReleaseThreadState();
        return;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;
  bool pending_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// A whole game, booted as the executable boots it, on the shared service: its screens, popup
// host and managers are the real ones. "Search" is a screen of the test that hosts the room
// states and starts a random search when it first runs, as the lobby does.
class BootedSide {
 public:
  BootedSide(ServiceWorld& world, std::uint64_t seed, const std::string& nickName, int elo)
      : BootedSide(world.transport, seed, nickName, elo) {}
  BootedSide(std::shared_ptr<hosted::net::Transport> transport, std::uint64_t seed,
             const std::string& nickName, int elo)
      : side_(std::move(transport), seed, nickName) {
    engine::Engine& e = side_.Engine();
    GameBoot::RegisterGame(e);
    e.Scenes().Register("Search", [this](engine::Engine& engine) {
      host_ = engine.CreateObject("Search")->AddComponent<RoomStateHost>();
      struct Starter : engine::Component {
        engine::Ref<RoomStateHost> host;
        void Start() override {
          if (RoomStateHost* h = host.get()) {
            h->PlayRandom();
            h->StartNormal();
          }
        }
      };
      engine.CreateObject("SearchStarter")->AddComponent<Starter>()->host = host_;
    });
    EXPECT_TRUE(e.Boot(GameBoot::kBootScene));
    PlayerData::AddThenSaveElo(elo - PlayerData::LoadElo());
    PlayerData::SaveDifficulty(0);
    for (int i = 0; i < 5; ++i) side_.Step(kFrame);
  }

  static constexpr double kFrame = 1.0 / 30.0;

  GameSide& Side() { return side_; }
  engine::Engine& Engine() { return side_.Engine(); }
  std::string Screen() { return Engine().Scenes().ActiveSceneName(); }
  bool On(SceneEnums::SceneID id) { return Screen() == SceneEnums::GetSceneString(id); }
  void Search(QuestionEnums::Type type) {
    ModeController::Instance().ChangeCurrentQuestionType(type);
    Engine().Scenes().LoadScene("Search");
  }
  OnlineUI* Hud() { return Engine().FindObjectOfType<OnlineUI>(); }
  GameOverDialogOnline* Result() { return Engine().FindObjectOfType<GameOverDialogOnline>(); }
  bool PopupShown(const char* name) { return engine::Popups::Of(Engine()).IsVisible(name); }

  // Taps the right (or a wrong) answer of the question shown; false when none can be tapped.
  bool Answer(bool right) {
    OnlineUI* hud = Hud();
    if (!hud) return false;
    for (const auto& ref : hud->ListResultView) {
      ResultButton* button = ref.get();
      if (button && button->IsInteractable() && button->IsCorrect == right) {
        button->Interact();
        return true;
      }
    }
    return false;
  }

 private:
  GameSide side_;
  engine::Ref<RoomStateHost> host_;
};

// Two booted games, each on its own thread, stepped in turn; how the services' time moves
// with each frame is the world's (Tick).
class TwoGames : public testing::Test {
 protected:
  ~TwoGames() override { EndGames(); }

  // The services' time moves by one frame.
  virtual void Tick() = 0;
  // The games go (before the services they talk to).
  void EndGames() {
    a.Run([this] { alice.reset(); });
    b.Run([this] { bob.reset(); });
  }

  // One frame of both games (of the one left, once a test has closed the other).
  void Frame() {
    Tick();
    a.Run([this] {
      if (alice) alice->Side().Step(BootedSide::kFrame);
    });
    b.Run([this] {
      if (bob) bob->Side().Step(BootedSide::kFrame);
    });
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += BootedSide::kFrame) Frame();
  }
  // Runs frames until the condition (checked on both threads) holds; false after the limit.
  bool RunUntil(const std::function<bool(BootedSide&)>& onAlice,
                const std::function<bool(BootedSide&)>& onBob, double limitSeconds) {
    for (double t = 0; t < limitSeconds; t += BootedSide::kFrame) {
      bool done = true;
      a.Run([&] { done = done && (!alice || onAlice(*alice)); });
      b.Run([&] { done = done && (!bob || onBob(*bob)); });
      if (done) return true;
      Frame();
    }
    return false;
  }
  bool BothOn(SceneEnums::SceneID id, double limitSeconds) {
    return RunUntil([id](BootedSide& s) { return s.On(id); },
                    [id](BootedSide& s) { return s.On(id); }, limitSeconds);
  }
  static SceneEnums::SceneID MatchScreen(QuestionEnums::Type type) {
    return type == QuestionEnums::Type::Boolean ? SceneEnums::SceneID::SceneOnlineTrueFalse
                                                : SceneEnums::SceneID::SceneOnlineMultipleChoice;
  }
  // Both search; Alice first, so she makes the room and is its master.
  void Meet(QuestionEnums::Type type, double limitSeconds = 8) {
    a.Run([&] { alice->Search(type); });
    Run(0.5);
    b.Run([&] { bob->Search(type); });
    ASSERT_TRUE(BothOn(MatchScreen(type), limitSeconds));
  }

  SideThread a, b;
  std::unique_ptr<BootedSide> alice, bob;
};

// Two booted games on one in-process service, stepped in turn on the same clock.
class Duel : public TwoGames {
 protected:
  // With `messaging`, the games also reach the back-end, chat and cloud services.
  explicit Duel(bool messaging = false) : world(messaging) {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    a.Run([this] { alice = std::make_unique<BootedSide>(world, 101, "Alice", 1200); });
    b.Run([this] { bob = std::make_unique<BootedSide>(world, 202, "Bob", 900); });
  }
  ~Duel() override {
    EndGames();
    engine::Log::SetEnabled(true);
  }
  void Tick() override {
    world.clock.Advance(static_cast<std::int64_t>(BootedSide::kFrame * 1000));
  }

  ServiceWorld world;
};

}  // namespace onlinetest
