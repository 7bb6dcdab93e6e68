#pragma once

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/net/Clock.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/realtime/RealtimeClient.h"
#include "hosted/realtime/RoomService.h"
#include "hosted/service/MessageServices.h"
#include "match/ModeAssets.h"
#include "online/NetworkController.h"
#include "services/ServicesConnection.h"

namespace onlinetest {

namespace rt = hosted::realtime;
using EventEnums::EventID;

// The room service in this process, on a clock the test moves (milliseconds); with
// `messaging` also the back-end, chat and cloud services (in memory), so games can find each
// other by id and send challenges.
struct ServiceWorld {
  explicit ServiceWorld(bool messaging = false)
      : host(std::make_shared<hosted::net::ServiceHost>(clock.Fn())) {
    host->Register(std::make_unique<rt::RoomService>(rt::RoomServiceSettings{}));
    if (messaging) {
      hosted::MessageServiceSettings settings;
      settings.startPushEndpoint = false;
      hosted::RegisterMessageServices(*host, {}, settings);
    }
    transport = std::make_shared<hosted::net::InProcessTransport>(host, clock.Fn());
  }
  hosted::net::ManualClock clock{1'000'000};
  std::shared_ptr<hosted::net::ServiceHost> host;
  std::shared_ptr<hosted::net::InProcessTransport> transport;
};

// A bare real-time client standing for another device: it sends whatever the test makes it
// send, well-formed or not, and keeps what it receives.
struct Peer {
  Peer(ServiceWorld& world, const std::string& nickName)
      : client(world.transport, world.clock.Fn()) {
    client.Settings().fixedRegion = "asia";
    client.Settings().gameVersion = GameServices::kRealtimeGameVersion;
    client.SetOfflineMode(false);
    client.SetNickName(nickName);
    client.AddEventListener([this](const rt::EventData& e) { events.push_back(e); });
    // The same wire types as the game, so its records can be sent and read.
    client.RegisterType<QuestionMessage>(77, Serializer<QuestionMessage>(), Ignore());
    client.RegisterType<AnswerMessage>(65, Serializer<AnswerMessage>(), Ignore());
    client.RegisterType<EloMessage>(69, Serializer<EloMessage>(), Ignore());
    client.RegisterType<EmotionMessage>(84, Serializer<EmotionMessage>(), Ignore());
  }
  static rt::CustomDeserializer Ignore() {
    return [](std::span<const std::uint8_t>) { return std::optional<std::any>(std::any(0)); };
  }
  template <typename T>
  static rt::CustomSerializer Serializer() {
    return [](const std::any& value, std::vector<std::uint8_t>& bytes) {
      WireOutStream out(bytes);
      const T& v = std::any_cast<const T&>(value);
      if constexpr (std::is_same_v<T, QuestionMessage>)
        NetworkController::SerializeQuestion(out, v);
      if constexpr (std::is_same_v<T, AnswerMessage>) NetworkController::SerializeAnswer(out, v);
      if constexpr (std::is_same_v<T, EloMessage>) NetworkController::SerializeElo(out, v);
      if constexpr (std::is_same_v<T, EmotionMessage>) NetworkController::SerializeEmotion(out, v);
      return true;
    };
  }
  void Raise(EventID id, const std::any& payload,
             rt::ReceiverGroup receivers = rt::ReceiverGroup::All) {
    rt::RaiseEventOptions options;
    options.receivers = receivers;
    EXPECT_TRUE(client.RaiseEvent(static_cast<std::uint8_t>(id), payload, options,
                                  rt::SendOptions::SendReliable()));
  }
  int Actor() const { return client.LocalPlayer().actorNumber; }

  rt::RealtimeClient client;
  std::vector<rt::EventData> events;
};

// One event the game's bus carried.
struct Posted {
  EventID id;
  std::any payload;
};

// One game on its own engine: its data folder, fixed seed and mode assets, its network
// controller on the shared service, and a recorder of every id the bus carries.
class GameSide {
 public:
  GameSide(ServiceWorld& world, std::uint64_t seed, const std::string& nickName)
      : GameSide(world.transport, seed, nickName) {}
  // A game that reaches its services through `transport` (a TCP transport to a server).
  GameSide(std::shared_ptr<hosted::net::Transport> transport, std::uint64_t seed,
           const std::string& nickName) {
    std::random_device device;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("arena-online-" + std::to_string(device()) + "-" + std::to_string(device()));
    std::filesystem::create_directories(dataDir_);
    engine::EngineOptions options;
    options.dataDir = dataDir_;
    options.seed = seed;
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    // No sound device: these games are heard by nobody, and they may run on threads of their own.
    engine::AudioOptions audio;
    audio.silent = true;
    engine_->SetService<engine::AudioSystem>(std::make_shared<engine::AudioSystem>(audio));
    PlayerData::ResetProcessFields();
    ModeAssets::SetDataDirectory(ARENA_SOURCE_DATA_DIR);
    PlayerData::SaveNickName(nickName);
    ServicesConnection::UseTransport(std::move(transport));
    ServicesConnection::PrepareRealtime();
    // The probe asks a port of this machine that refuses at once, never the internet.
    NetworkController::Instance().probeAddress = "http://127.0.0.1:1/";
    Record();
  }
  ~GameSide() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }
  GameSide(const GameSide&) = delete;
  GameSide& operator=(const GameSide&) = delete;

  engine::Engine& Engine() { return *engine_; }
  rt::RealtimeClient& Client() { return GameServices::Realtime(); }
  NetworkController& Network() { return NetworkController::Instance(); }
  int Actor() { return Client().LocalPlayer().actorNumber; }
  void Step(double dt) { engine_->Step(dt); }

  std::vector<Posted> PostsOf(EventID id) const {
    std::vector<Posted> out;
    for (const Posted& p : posts) {
      if (p.id == id) out.push_back(p);
    }
    return out;
  }

  std::vector<Posted> posts;

 private:
  void Record() {
    static const char keys[EventEnums::kEventCount] = {};
    for (int i = 0; i < EventEnums::kEventCount; ++i) {
      const auto id = static_cast<EventID>(i);
      EventDispatcher::Instance().RegisterEvent(
          id, nullptr, EventCallback::Make(this, &keys[i], [this, id](const std::any& payload) {
            posts.push_back({id, payload});
          }));
    }
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace onlinetest
