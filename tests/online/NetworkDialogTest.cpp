/*
 * Checks the text a status dialog shows as a random search goes from connecting to an opponent's
 * arrival, and what it shows with no network. The fixture puts the dialog and the search host into
 * one scene, built only when a test loads it. Each frame moves the clock, the game and an optional
 * second client in turn and notes a changed text, so a test can compare the whole sequence of
 * lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OnlineWorld.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "match/ModeController.h"
#include "online/NetworkDialog.h"
#include "online/RoomStateHost.h"

namespace onlinetest {
namespace {

constexpr double kFrame = 0.05;

// A screen with the status dialog beside the room states of a random search.
class NetworkDialogTest : public testing::Test {
 protected:
  NetworkDialogTest() {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    game = std::make_unique<GameSide>(world, 12, "Dora");
    engine::Engine& e = game->Engine();
    e.Templates().Register("DisconnectButton", [](engine::Engine& engine, engine::GameObject* p) {
      return engine.CreateObject("DisconnectButton", p);
    });
    // The builder runs when a test loads the scene, so dialog and host stay empty until then.
    e.Scenes().Register("Search", [this](engine::Engine& engine) {
      engine::GameObject* canvas = engine::ui::CreateCanvas(engine, "Canvas");
      engine::GameObject* object = engine.CreateObject("NetworkDialog", canvas);
      dialog = object->AddComponent<NetworkDialog>();
      dialog->statusText = engine::ui::CreateText(*object, "Status", {0, 0, 600, 80}, "", 30,
                                                  engine::colors::kWhite);
      dialog->disconnectButton = "DisconnectButton";
      host = engine.CreateObject("Lobby")->AddComponent<RoomStateHost>();
    });
    PlayerData::SaveDifficulty(0);
    ModeController::Instance().ChangeCurrentQuestionType(QuestionEnums::Type::Boolean);
  }
  // The peer and the game go before logging is switched back on, and while world, whose transport
  // and clock they use, still exists.
  ~NetworkDialogTest() override {
    peer.reset();
    game.reset();
    engine::Log::SetEnabled(true);
  }
  // Time moves first, so the game and then the peer work at the same moment; a status is kept only
  // when it differs from the last one kept.
  void Frame() {
    world.clock.Advance(static_cast<std::int64_t>(kFrame * 1000));
    game->Step(kFrame);
    if (peer) peer->client.Service();
    if (!dialog.get() || !dialog->statusText.get()) return;
    const std::string& now = Status();
    if (statuses.empty() || statuses.back() != now) statuses.push_back(now);
  }
  void Run(double seconds) {
    // The tolerance absorbs rounding in the summed t: Run(0.2) makes four frames, and a sum just
    // under 0.2 does not add a fifth.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) Frame();
  }
  const std::string& Status() { return dialog->statusText->text; }

  ServiceWorld world;
  std::unique_ptr<GameSide> game;
  std::unique_ptr<Peer> peer;
  engine::Ref<NetworkDialog> dialog;
  engine::Ref<RoomStateHost> host;
  std::vector<std::string> statuses;
};

// Each stage of a random search shows its line: connected, no room yet, in a room of its own,
// and the opponent come.
TEST_F(NetworkDialogTest, FollowsTheStagesOfARandomSearch) {
  game->Engine().Scenes().LoadScene("Search");
  Run(0.2);
  ASSERT_NE(dialog.get(), nullptr);
  EXPECT_NE(dialog->gameObject().Find("DisconnectButton"), nullptr);
  host->PlayRandom();
  host->StartNormal();
  Run(1);
  ASSERT_TRUE(GameServices::Realtime().InRoom());
  peer = std::make_unique<Peer>(world, "Eli");
  ASSERT_TRUE(peer->client.ConnectUsingSettings());
  Run(0.3);
  ASSERT_TRUE(peer->client.JoinRoom(GameServices::Realtime().CurrentRoom()->name));
  Run(0.3);
  // Repeats are already merged, so an extra or missing stage fails here as well as a wrong order.
  const std::vector<std::string> expected = {"", NetworkDialog::kConnected, NetworkDialog::kFinding,
                                             NetworkDialog::kWaiting, NetworkDialog::kStarting};
  EXPECT_EQ(statuses, expected);
}

TEST_F(NetworkDialogTest, WithoutANetworkTheStatusSaysSoAndTheButtonIsStillMade) {
  // Switched off before the scene loads, so the dialog finds no network from its start.
  GameServices::Device().network->SetReachable(false);
  game->Engine().Scenes().LoadScene("Search");
  Run(0.2);
  ASSERT_NE(dialog.get(), nullptr);
  EXPECT_EQ(Status(), NetworkDialog::kNoNetwork);
  EXPECT_NE(dialog->gameObject().Find("DisconnectButton"), nullptr);
}

}  // namespace
}  // namespace onlinetest
