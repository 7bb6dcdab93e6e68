// The room service under load: events routed in process, and over TCP loopback with many
// rooms of two clients (throughput and delivery time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "hosted/ServiceCatalog.h"
#include "hosted/net/Clock.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/TcpServer.h"
#include "hosted/net/TcpTransport.h"
#include "hosted/realtime/RealtimeClient.h"
#include "hosted/realtime/RoomService.h"

namespace {

using namespace hosted;
using realtime::RealtimeClient;
using SteadyClock = std::chrono::steady_clock;

// Event content carrying the moment it was raised.
struct Stamp {
  // Steady-clock nanoseconds, which have meaning only inside this process. Sender and receiver
  // share it here, so subtracting the stamp from NowNs() gives the delivery time.
  std::int64_t ns = 0;
};

// Gives a client the two converters for Stamp under type code 83. Both clients of a pair get the
// same registration, so either can raise a Stamp or receive one.
void RegisterStamp(RealtimeClient& c) {
  c.RegisterType<Stamp>(
      83,
      [](const std::any& v, std::vector<std::uint8_t>& out) {
        const auto& s = std::any_cast<const Stamp&>(v);
        out.resize(8);
        // The eight bytes go out in the machine's own byte order, which is enough because the same
        // process reads them back.
        std::memcpy(out.data(), &s.ns, 8);
        return true;
      },
      [](std::span<const std::uint8_t> in) -> std::optional<std::any> {
        // The length must be checked first, since the copy below always reads eight bytes.
        if (in.size() != 8) return std::nullopt;
        Stamp s;
        std::memcpy(&s.ns, in.data(), 8);
        return s;
      });
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
      .count();
}

// Client a creates the room and b joins it. Listeners keep the address of a Pair or of its
// counters, so a vector of pairs has to reach its final size before listeners are added.
// ThreadedRig counts per group and leaves these two counters at zero.
struct Pair {
  std::unique_ptr<RealtimeClient> a, b;
  std::int64_t receivedByB = 0;
  std::int64_t receivedByA = 0;
};

// Connects both clients of every pair and seats each pair in a room of its own.
template <typename Pump>
bool SeatPairs(std::vector<Pair>& pairs, Pump pump) {
  // Goes through all the a clients, then all the b clients, by pointer to member. Every connect is
  // started before the first wait, so the connections come up together.
  for (auto side : {&Pair::a, &Pair::b}) {
    for (auto& p : pairs) (p.*side)->ConnectUsingSettings();
  }
  // The pump takes a condition, services the clients until it holds and returns true, or returns
  // false when it gives up. It is called once per stage (connect, create, join), so a limit inside
  // it applies to each stage separately.
  if (!pump([&] {
        return std::all_of(pairs.begin(), pairs.end(), [](const Pair& p) {
          return p.a->IsConnectedAndReady() && p.b->IsConnectedAndReady();
        });
      })) {
    return false;
  }
  realtime::RoomOptions options;
  options.maxPlayers = 2;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i].a->CreateRoom("Room" + std::to_string(i), options, {});
  }
  // Every room must exist before the first b asks to join it by name, so this wait cannot be
  // merged with the next one.
  if (!pump([&] {
        return std::all_of(pairs.begin(), pairs.end(), [](const Pair& p) { return p.a->InRoom(); });
      })) {
    return false;
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].b->JoinRoom("Room" + std::to_string(i));
  return pump([&] {
    return std::all_of(pairs.begin(), pairs.end(), [](const Pair& p) { return p.b->InRoom(); });
  });
}

void BM_InProcessEventsRouted(benchmark::State& state) {
  base::Log::SetEnabled(false);
  const int rooms = static_cast<int>(state.range(0));
  // Nothing in this benchmark advances the manual clock, so the measured work does not depend on
  // time passing.
  net::ManualClock clock;
  net::ServiceHost host(clock.Fn());
  host.Register(std::make_unique<realtime::RoomService>());
  auto transport = std::make_shared<net::InProcessTransport>(host, clock.Fn());
  std::vector<Pair> pairs(static_cast<std::size_t>(rooms));
  for (auto& p : pairs) {
    p.a = std::make_unique<RealtimeClient>(transport, clock.Fn());
    p.b = std::make_unique<RealtimeClient>(transport, clock.Fn());
    // The listener refers to the element itself, which stays put because the vector was sized
    // above and does not grow. Only b listens, so events are counted in one direction.
    p.b->AddEventListener([&p](const realtime::EventData&) { ++p.receivedByB; });
  }
  auto pump = [&](auto done) {
    // Limited by rounds instead of by time: after 50 passes over all pairs the stage counts as
    // failed.
    for (int i = 0; i < 50; ++i) {
      for (auto& p : pairs) {
        p.a->Service();
        p.b->Service();
      }
      if (done()) return true;
    }
    return false;
  };
  if (!SeatPairs(pairs, pump)) {
    state.SkipWithError("could not seat the pairs");
    return;
  }
  constexpr int kBurst = 50;
  std::int64_t routed = 0;
  for (auto _ : state) {
    for (auto& p : pairs) {
      // Starts from zero in each iteration, because the total below adds the whole counter every
      // time.
      p.receivedByB = 0;
      for (int i = 0; i < kBurst; ++i) {
        p.a->RaiseEvent(4, std::any(std::int32_t{i}), {}, realtime::SendOptions::SendReliable());
      }
      p.a->Service();  // sends
      p.b->Service();  // pumps the host and receives
    }
    // Counts what arrived and not what was raised. With 200 rooms and bursts of 50, a full
    // iteration adds 10,000.
    for (const auto& p : pairs) routed += p.receivedByB;
  }
  state.SetItemsProcessed(routed);
  base::Log::SetEnabled(true);
}
BENCHMARK(BM_InProcessEventsRouted)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

// A TCP server in this process with `rooms` pairs of clients seated, spread over two client
// transports (two client I/O threads); the bench thread services every client.
class TcpRig {
 public:
  // Leaves ready false if the server cannot listen or the pairs cannot be seated, so callers must
  // check it before using the rig. The services are registered before Start, while the server's
  // thread is not yet using the host.
  explicit TcpRig(int rooms) : host_(net::SteadyMillisClock()), server_(host_, 50) {
    RegisterServices(host_, ServiceOptions{});
    if (!server_.Listen("127.0.0.1", 0)) return;
    server_.Start();
    for (int i = 0; i < 2; ++i) {
      // Port 0 above lets the system choose a free port, so the real one is asked of the server.
      // The a clients take the first transport and the b clients the second, so each event leaves
      // on one and arrives on the other.
      transports_.push_back(std::make_shared<net::TcpTransport>("127.0.0.1", server_.Port()));
    }
    // Sized once, before the listeners below take pointers to the counters inside the elements.
    pairs.resize(static_cast<std::size_t>(rooms));
    for (auto& p : pairs) {
      p.a = std::make_unique<RealtimeClient>(transports_[0], net::SteadyMillisClock());
      p.b = std::make_unique<RealtimeClient>(transports_[1], net::SteadyMillisClock());
      for (auto* c : {p.a.get(), p.b.get()}) {
        RegisterStamp(*c);
        std::int64_t* counter = c == p.a.get() ? &p.receivedByA : &p.receivedByB;
        c->AddEventListener([this, counter](const realtime::EventData& e) {
          // The pointer form of any_cast gives null for any other content, so only stamped events
          // are timed and counted.
          if (const auto* st = std::any_cast<Stamp>(&e.customData)) {
            // The time runs until the listener is called, so it includes any wait for the bench
            // thread to service this client.
            latencies.push_back(NowNs() - st->ns);
            ++*counter;
          }
        });
      }
    }
    ready = SeatPairs(pairs, [this](auto done) { return Pump(done); });
  }
  // The order matters: the clients go first, then the transports they share, then the server. Left
  // to the implicit member destruction, pairs would outlive both, since it is declared before
  // them.
  ~TcpRig() {
    pairs.clear();
    transports_.clear();
    server_.Stop(true);
  }

  void ServiceAll() {
    for (auto& p : pairs) {
      p.a->Service();
      p.b->Service();
    }
  }
  // Services every client without sleeping and tests the condition after each full pass, for at
  // most 20 seconds per call.
  template <typename Done>
  bool Pump(Done done) {
    const auto deadline = SteadyClock::now() + std::chrono::seconds(20);
    while (SteadyClock::now() < deadline) {
      ServiceAll();
      if (done()) return true;
    }
    return false;
  }
  std::int64_t Received() const {
    std::int64_t n = 0;
    for (const auto& p : pairs) n += p.receivedByA + p.receivedByB;
    return n;
  }
  // Sorts the samples in place and picks by rank, rounding the index down. With 5 samples, p50
  // takes index 2, p99 takes index 3 (3.96 cut off) and the maximum index 4. The empty check also
  // keeps size() - 1 from wrapping round.
  void ReportLatencies(benchmark::State& state) {
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
      const auto i = static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1));
      return static_cast<double>(latencies[i]) / 1e6;
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = at(1.0);
  }

  std::vector<Pair> pairs;
  std::vector<std::int64_t> latencies;
  bool ready = false;

 private:
  net::ServiceHost host_;  // used by the server's thread only
  // Declared after host_ because its constructor takes host_; the host is thus built first and
  // destroyed last.
  net::TcpServer server_;
  std::vector<std::shared_ptr<net::TcpTransport>> transports_;
};

// The stamp is taken at the moment of raising, and the explicit send keeps the event from waiting
// for the client's next Service call, which would add to the measured time.
void Raise(RealtimeClient& c) {
  c.RaiseEvent(4, std::any(Stamp{NowNs()}), {}, realtime::SendOptions::SendReliable());
  c.SendAllOutgoingCommands();
}

// As fast as it goes: every client raises a burst, then everything is delivered.
void BM_TcpLoopbackBursts(benchmark::State& state) {
  base::Log::SetEnabled(false);
  TcpRig rig(static_cast<int>(state.range(0)));
  if (!rig.ready) {
    state.SkipWithError("could not seat the pairs");
    return;
  }
  constexpr int kPerClient = 4;
  std::int64_t delivered = 0;
  for (auto _ : state) {
    // Resetting is possible here because the previous iteration ended only when all its events had
    // arrived, so none is left to be counted in this one.
    for (auto& p : rig.pairs) p.receivedByA = p.receivedByB = 0;
    for (auto& p : rig.pairs) {
      for (int i = 0; i < kPerClient; ++i) {
        Raise(*p.a);
        Raise(*p.b);
      }
    }
    // Both clients of each pair raise 4 events and each goes to the other member: 2 * 4 * 200
    // pairs = 1,600 per iteration.
    const std::int64_t expected = 2LL * kPerClient * static_cast<std::int64_t>(rig.pairs.size());
    if (!rig.Pump([&] { return rig.Received() == expected; })) {
      state.SkipWithError("events went missing");
      break;
    }
    delivered += expected;
  }
  state.SetItemsProcessed(delivered);
  // The samples are not cleared between iterations, so the percentiles cover every burst of the
  // run.
  rig.ReportLatencies(state);
  base::Log::SetEnabled(true);
}
BENCHMARK(BM_TcpLoopbackBursts)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A steady offered load (events per second, spread over every client in turn), the way a
// game's traffic arrives; reports what was delivered and how long delivery took.
void BM_TcpLoopbackPaced(benchmark::State& state) {
  base::Log::SetEnabled(false);
  TcpRig rig(static_cast<int>(state.range(0)));
  if (!rig.ready) {
    state.SkipWithError("could not seat the pairs");
    return;
  }
  const double rate = static_cast<double>(state.range(1));
  const auto period = std::chrono::seconds(2);
  std::int64_t sent = 0;
  std::size_t next = 0;
  std::vector<RealtimeClient*> clients;
  for (auto& p : rig.pairs) {
    // Alternates a and b of each pair. At 50,000 events a second over 400 clients, each client
    // raises about 125 a second.
    clients.push_back(p.a.get());
    clients.push_back(p.b.get());
  }
  for (auto _ : state) {
    rig.latencies.clear();
    const auto start = SteadyClock::now();
    std::int64_t sentThisRun = 0;
    // The counters are not reset here, so arrivals are measured as the difference from this
    // starting value.
    const std::int64_t receivedBefore = rig.Received();
    while (SteadyClock::now() - start < period) {
      const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
      // The number owed follows from the time elapsed: 1 ms in, 50 events are due at 50,000 a
      // second. After a slow pass the loop sends all the missing ones at once, which holds the
      // average rate.
      const auto due = static_cast<std::int64_t>(elapsed * rate);
      for (; sentThisRun < due; ++sentThisRun) {
        Raise(*clients[next]);
        next = (next + 1) % clients.size();
      }
      rig.ServiceAll();
    }
    sent += sentThisRun;
    if (!rig.Pump([&] { return rig.Received() - receivedBefore == sentThisRun; })) {
      state.SkipWithError("events went missing");
      break;
    }
  }
  state.SetItemsProcessed(sent);
  rig.ReportLatencies(state);
  base::Log::SetEnabled(true);
}
// One iteration already lasts two seconds or more, so it is not repeated. Wall time is used
// because the rate should refer to the time that passed, not to the CPU time of the bench thread.
BENCHMARK(BM_TcpLoopbackPaced)
    ->Args({200, 50000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The load of issue-sized games: `rooms` rooms of two clients (1,000 clients at 500 rooms), each
// room raising `perRoom` events a second between its two members, the clients serviced by four
// threads of their own (each with its own transport), as four game processes would. Reports the
// delivery time of every event (raise to receipt, p50 and p99) over a 5 s run.
class ThreadedRig {
 public:
  static constexpr int kThreads = 4;
  // All that one client thread works with during the run. Its samples and count have no lock,
  // which relies on the listeners running on the thread that services the group.
  struct Group {
    std::shared_ptr<net::TcpTransport> transport;
    std::vector<Pair> pairs;
    std::vector<std::int64_t> latencies;
    std::int64_t received = 0;
  };

  explicit ThreadedRig(int rooms) : host_(net::SteadyMillisClock()), server_(host_) {
    RegisterServices(host_, ServiceOptions{});
    if (!server_.Listen("127.0.0.1", 0)) return;
    server_.Start();
    // Must not be resized after this, because the listeners keep references to the groups.
    groups.resize(kThreads);
    for (int g = 0; g < kThreads; ++g) {
      Group& group = groups[static_cast<std::size_t>(g)];
      group.transport = std::make_shared<net::TcpTransport>("127.0.0.1", server_.Port());
      // The first groups take one extra room each until the remainder is used up: 10 rooms give 3,
      // 3, 2 and 2, and 500 give 125 each.
      group.pairs.resize(static_cast<std::size_t>(rooms / kThreads + (g < rooms % kThreads)));
      for (auto& p : group.pairs) {
        p.a = std::make_unique<RealtimeClient>(group.transport, net::SteadyMillisClock());
        p.b = std::make_unique<RealtimeClient>(group.transport, net::SteadyMillisClock());
        for (auto* c : {p.a.get(), p.b.get()}) {
          RegisterStamp(*c);
          c->AddEventListener([&group](const realtime::EventData& e) {
            if (const auto* st = std::any_cast<Stamp>(&e.customData)) {
              group.latencies.push_back(NowNs() - st->ns);
              ++group.received;
            }
          });
        }
      }
    }
    // Seated one group after the other, each with room names of its own.
    ready = true;
    // Stops at the first group that cannot be seated, leaving ready false.
    for (std::size_t g = 0; g < groups.size() && ready; ++g) {
      auto& pairs = groups[g].pairs;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i].a->Settings().appId = "bench";
        pairs[i].b->Settings().appId = "bench";
      }
      // Pair numbers start from 0 in every group, so the group number in the name, as in G0Room0
      // and G1Room0, keeps the rooms apart on the shared server.
      ready = SeatPairsNamed(pairs, "G" + std::to_string(g) + "Room", [&](auto done) {
        const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
        while (SteadyClock::now() < deadline) {
          for (auto& p : pairs) {
            p.a->Service();
            p.b->Service();
          }
          if (done()) return true;
          groups[g].transport->WaitForActivity(std::chrono::milliseconds(1));
        }
        return false;
      });
    }
  }
  ~ThreadedRig() {
    // Within a Group the pairs are declared after the transport and so are destroyed before it;
    // the server is stopped once all clients are gone.
    groups.clear();
    server_.Stop(true);
  }

  // The same three stages as SeatPairs, with a room name prefix chosen by the caller.
  template <typename Pump>
  static bool SeatPairsNamed(std::vector<Pair>& pairs, const std::string& prefix, Pump pump) {
    for (auto side : {&Pair::a, &Pair::b})
      for (auto& p : pairs) (p.*side)->ConnectUsingSettings();
    if (!pump([&] {
          return std::all_of(pairs.begin(), pairs.end(), [](const Pair& p) {
            return p.a->IsConnectedAndReady() && p.b->IsConnectedAndReady();
          });
        }))
      return false;
    realtime::RoomOptions options;
    options.maxPlayers = 2;
    for (std::size_t i = 0; i < pairs.size(); ++i)
      pairs[i].a->CreateRoom(prefix + std::to_string(i), options, {});
    if (!pump([&] {
          return std::all_of(pairs.begin(), pairs.end(),
                             [](const Pair& p) { return p.a->InRoom(); });
        }))
      return false;
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].b->JoinRoom(prefix + std::to_string(i));
    return pump([&] {
      return std::all_of(pairs.begin(), pairs.end(), [](const Pair& p) { return p.b->InRoom(); });
    });
  }

  std::vector<Group> groups;
  bool ready = false;

 private:
  net::ServiceHost host_;
  net::TcpServer server_;
};

void BM_TcpLoopbackGameLoad(benchmark::State& state) {
  base::Log::SetEnabled(false);
  const int rooms = static_cast<int>(state.range(0));
  const double perRoom = static_cast<double>(state.range(1));
  ThreadedRig rig(rooms);
  if (!rig.ready) {
    state.SkipWithError("could not seat the pairs");
    return;
  }
  const auto period = std::chrono::seconds(5);
  std::int64_t sent = 0, received = 0;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    // One slot per thread, allocated before any thread starts. Each thread writes only its own
    // slot and the totals are read after the joins, so no lock is needed.
    std::vector<std::int64_t> sentBy(rig.groups.size(), 0);
    for (std::size_t g = 0; g < rig.groups.size(); ++g) {
      // The index is captured by value because the loop changes it while the thread runs.
      threads.emplace_back([&, g] {
        auto& group = rig.groups[g];
        group.latencies.clear();
        group.received = 0;
        std::vector<RealtimeClient*> clients;
        for (auto& p : group.pairs) {
          clients.push_back(p.a.get());
          clients.push_back(p.b.get());
        }
        // With 20 events a second per room and 125 rooms, a group raises 2,500 a second, about
        // 12,500 over the run. A group without rooms has rate 0, so nothing falls due and the
        // modulo by an empty client list is not reached.
        const double rate = perRoom * static_cast<double>(group.pairs.size());
        const auto start = SteadyClock::now();
        std::size_t next = 0;
        std::int64_t done = 0;
        while (SteadyClock::now() - start < period) {
          const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
          for (const auto due = static_cast<std::int64_t>(elapsed * rate); done < due; ++done) {
            Raise(*clients[next]);
            next = (next + 1) % clients.size();
          }
          for (auto* c : clients) c->Service();
          // Waits briefly instead of spinning, so four client threads leave processor time for the
          // server. The events that fall due meanwhile are caught up on the next pass.
          group.transport->WaitForActivity(std::chrono::milliseconds(1));
        }
        // What is still on its way arrives.
        const auto drain = SteadyClock::now();
        // Ends as soon as the group has received as many events as it raised, or after 5 seconds,
        // so a lost event cannot hang the thread.
        while (group.received < done && SteadyClock::now() - drain < std::chrono::seconds(5)) {
          for (auto* c : clients) c->Service();
          group.transport->WaitForActivity(std::chrono::milliseconds(1));
        }
        sentBy[g] = done;
      });
    }
    for (auto& t : threads) t.join();
    for (std::size_t g = 0; g < rig.groups.size(); ++g) {
      sent += sentBy[g];
      received += rig.groups[g].received;
    }
  }
  std::vector<std::int64_t> all;
  // The percentiles are taken over the samples of all groups together, since percentiles of
  // separate groups cannot simply be averaged.
  for (auto& g : rig.groups) all.insert(all.end(), g.latencies.begin(), g.latencies.end());
  std::sort(all.begin(), all.end());
  if (!all.empty()) {
    const auto at = [&](double q) {
      return static_cast<double>(
                 all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]) /
             1e6;
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = at(1.0);
  }
  // Missing events are reported as a counter here, while the other two TCP benchmarks stop with an
  // error.
  state.counters["lost"] = static_cast<double>(sent - received);
  state.SetItemsProcessed(received);
  base::Log::SetEnabled(true);
}
// 1,000 clients in 500 rooms at 20 events a second per room.
BENCHMARK(BM_TcpLoopbackGameLoad)
    ->Args({500, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
