// Hot paths of the back-end, chat and cloud stand-ins.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/Log.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"
#include "hosted/chat/ChatClient.h"
#include "hosted/chat/ChatService.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/service/ChannelLink.h"
#include "hosted/service/HostedJsonService.h"

namespace {

using hosted::Message;

// One chat message record as the game sends it, in and out of a frame.
void BM_MessageCodec(benchmark::State& state) {
  // The inner record is JSON held as a string value, so the codec carries it as text and not as
  // nested fields.
  const Message message = {
      {"op", "private"},
      {"id", 12345},
      {"to", "4021937761"},
      {"message",
       R"({"msgType":"1","nickName":"Ann","userId":"1234567890","room":"Room1234567890",)"
       R"("questionType":"1","difficulty":2,"region":"asia"})"}};
  // Both live outside the loop so that their storage can be reused from one iteration to the next.
  std::vector<std::uint8_t> bytes;
  Message decoded;
  for (auto _ : state) {
    hosted::EncodeMessage(message, bytes);
    hosted::DecodeMessage(bytes, decoded);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageCodec);

// The member order matters: the host is built with the clock's function and the transport with the
// host, and destruction runs the other way, so the transport goes first and the clock last.
// Nothing in these benchmarks advances either clock.
struct Host {
  hosted::net::ManualClock clock;
  std::shared_ptr<hosted::ManualServiceClock> utc =
      std::make_shared<hosted::ManualServiceClock>(1'700'000'000'000);
  hosted::net::ServiceHost host{clock.Fn()};
  std::unique_ptr<hosted::net::InProcessTransport> transport =
      std::make_unique<hosted::net::InProcessTransport>(host, clock.Fn());
};

// Counts deliveries, so the benchmark can report messages that arrived and not merely those sent.
struct Sink : hosted::ChatListener {
  std::int64_t received = 0;
  void OnPrivateMessage(const std::string&, const std::string&, const std::string&) override {
    ++received;
  }
};

// Private messages from one user to another through the in-process host, delivered.
void BM_ChatPrivateMessage(benchmark::State& state) {
  base::Log::SetEnabled(false);
  Host h;
  auto backend = std::make_shared<hosted::BackendService>(hosted::BackendServiceConfig{}, h.utc);
  hosted::ChatServiceConfig config;
  // Chat tokens are checked by the backend itself. The lambda holds a shared reference, so the
  // backend lives as long as a copy of this function does.
  config.verifyToken = [backend](const std::string& u, const std::string& t) {
    return backend->VerifyChatToken(u, t);
  };
  h.host.Register(
      std::make_unique<hosted::HostedJsonService>(hosted::ServiceIds::Backend, backend));
  h.host.Register(std::make_unique<hosted::HostedJsonService>(
      hosted::ServiceIds::Chat, std::make_shared<hosted::ChatService>(config)));
  // Given to the backend logins and to both chat clients, which is what links the two sides. The
  // logins therefore run before the chat clients connect, under the same ids, 100 and 200.
  auto credentials = std::make_shared<hosted::ChatCredentials>();
  std::vector<std::unique_ptr<hosted::BackendClient>> logins;
  for (const char* id : {"100", "200"}) {
    hosted::BackendClientConfig c;
    // Refers to h, which is declared before the clients and so outlives them.
    c.openLink = [&] {
      return hosted::ChannelLink::Open(*h.transport, hosted::ServiceIds::Backend);
    };
    c.chatUserId = id;
    c.chatCredentials = credentials;
    logins.push_back(std::make_unique<hosted::BackendClient>(c));
    logins.back()->LoginWithCustomId(std::string("secret-") + id, true, nullptr, nullptr);
    logins.back()->Service();
  }
  Sink a, b;
  hosted::ChatClientConfig c;
  c.openLink = [&] { return hosted::ChannelLink::Open(*h.transport, hosted::ServiceIds::Chat); };
  c.credentials = credentials;
  // Declared after their listeners a and b, so the clients are destroyed first.
  hosted::ChatClient sender(a, c), receiver(b, c);
  sender.Connect("", "1", "100");
  receiver.Connect("", "1", "200");
  sender.Service();
  receiver.Service();
  const std::string text(200, 'x');
  for (auto _ : state) {
    sender.SendPrivateMessage("200", text);
    receiver.Service();
  }
  // b is the receiver's listener, so a message that was not delivered does not raise the rate.
  state.SetItemsProcessed(b.received);
  base::Log::SetEnabled(true);
}
BENCHMARK(BM_ChatPrivateMessage);

// The "Elo" page of 100 entries out of many players, as every leaderboard screen asks.
void BM_LeaderboardPage(benchmark::State& state) {
  base::Log::SetEnabled(false);
  Host h;
  auto backend = std::make_shared<hosted::BackendService>(hosted::BackendServiceConfig{}, h.utc);
  h.host.Register(
      std::make_unique<hosted::HostedJsonService>(hosted::ServiceIds::Backend, backend));
  hosted::BackendClientConfig c;
  c.openLink = [&] { return hosted::ChannelLink::Open(*h.transport, hosted::ServiceIds::Backend); };
  hosted::BackendClient client(c);
  // One client logs in under a new device id each time round, which fills the board with range(0)
  // players. Service() follows each call so that the login is handled before the score is sent.
  for (int i = 0; i < state.range(0); ++i) {
    client.LoginWithCustomId("device-" + std::to_string(i), true, nullptr, nullptr);
    client.Service();
    // 7919 shares no factor with 1000, so 1000 players get 1000 different scores from 1000 to 1999
    // in scattered order: i = 1 gives 1919, i = 2 gives 1838. The product fits an int up to about
    // 271,000 players.
    client.UpdatePlayerStatistics({{"Elo", 1000 + (i * 7919) % 1000}}, nullptr, nullptr);
    client.Service();
  }
  std::size_t entries = 0;
  for (auto _ : state) {
    client.GetLeaderboard(
        "Elo", 0, 100, std::nullopt,
        [&](const hosted::LeaderboardResult& r) { entries += r.leaderboard.size(); }, nullptr);
    // Inside the loop so that handling the request and its reply is part of the time measured.
    client.Service();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(entries);
  base::Log::SetEnabled(true);
}
BENCHMARK(BM_LeaderboardPage)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
