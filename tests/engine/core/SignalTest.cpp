#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Signal.h"

using engine::Connection;
using engine::ScopedConnection;
using engine::Signal;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Three slots "a", "b", "c" connected in that order; the slot named `actor` does `act` the
// first time it runs. Two emits are recorded.
struct ReentrancyCase {
  const char* name;
  char actor;
  enum { DisconnectSelf, DisconnectNext, DisconnectPrevious, DisconnectAll, ConnectNew } act;
  std::vector<std::string> first;
  std::vector<std::string> second;
};

class SignalReentrancy : public testing::TestWithParam<ReentrancyCase> {};

TEST_P(SignalReentrancy, ChangesDuringAnEmitFollowTheSnapshotAndSkipRule) {
  const ReentrancyCase& c = GetParam();
  Signal<> signal;
  std::vector<std::string> log;
  Connection conns[3];
  bool acted = false;
  auto slot = [&](char name) {
    return [&, name] {
      log.emplace_back(1, name);
      if (name != c.actor || acted) return;
      acted = true;
      const int i = name - 'a';
      switch (c.act) {
        case ReentrancyCase::DisconnectSelf:
          conns[i].Disconnect();
          break;
        case ReentrancyCase::DisconnectNext:
          conns[i + 1].Disconnect();
          break;
        case ReentrancyCase::DisconnectPrevious:
          conns[i - 1].Disconnect();
          break;
        case ReentrancyCase::DisconnectAll:
          signal.DisconnectAll();
          break;
        case ReentrancyCase::ConnectNew:
          signal.Connect([&] { log.emplace_back("new"); });
          break;
      }
    };
  };
  for (int i = 0; i < 3; ++i) conns[i] = signal.Connect(slot(static_cast<char>('a' + i)));
  signal.ConnectPersistent([&] { log.emplace_back("p"); });

  signal.Emit();
  EXPECT_THAT(log, ElementsAreArray(c.first));
  log.clear();
  signal.Emit();
  EXPECT_THAT(log, ElementsAreArray(c.second));
}

INSTANTIATE_TEST_SUITE_P(
    Signal, SignalReentrancy,
    testing::Values(
        ReentrancyCase{"SlotDisconnectsItself",
                       'b',
                       ReentrancyCase::DisconnectSelf,
                       {"p", "a", "b", "c"},
                       {"p", "a", "c"}},
        ReentrancyCase{"SlotDisconnectsALaterOne",
                       'a',
                       ReentrancyCase::DisconnectNext,
                       {"p", "a", "c"},
                       {"p", "a", "c"}},
        ReentrancyCase{"SlotDisconnectsAnEarlierOne",
                       'b',
                       ReentrancyCase::DisconnectPrevious,
                       {"p", "a", "b", "c"},
                       {"p", "b", "c"}},
        ReentrancyCase{"SlotDisconnectsAll", 'a', ReentrancyCase::DisconnectAll, {"p", "a"}, {"p"}},
        ReentrancyCase{"SlotConnectsANewOne",
                       'a',
                       ReentrancyCase::ConnectNew,
                       {"p", "a", "b", "c"},
                       {"p", "a", "b", "c", "new"}}),
    [](const testing::TestParamInfo<ReentrancyCase>& param) { return param.param.name; });

TEST(Signal, PersistentSlotsRunFirstAndSurviveDisconnectAll) {
  Signal<int> signal;
  std::vector<std::string> log;
  signal.Connect([&](int v) { log.push_back("r1:" + std::to_string(v)); });
  signal.ConnectPersistent([&](int v) { log.push_back("p1:" + std::to_string(v)); });
  signal.Connect([&](int v) { log.push_back("r2:" + std::to_string(v)); });
  signal.ConnectPersistent([&](int v) { log.push_back("p2:" + std::to_string(v)); });
  EXPECT_EQ(signal.Count(), 2u);
  EXPECT_EQ(signal.PersistentCount(), 2u);

  EXPECT_TRUE(signal.Emit(7));
  EXPECT_THAT(log, ElementsAre("p1:7", "p2:7", "r1:7", "r2:7"));

  signal.DisconnectAll();
  log.clear();
  EXPECT_TRUE(signal.Emit(8));
  EXPECT_THAT(log, ElementsAre("p1:8", "p2:8"));
  EXPECT_EQ(signal.Count(), 0u);
}

TEST(Signal, EmitReportsWhetherASlotRan) {
  Signal<> signal;
  EXPECT_FALSE(signal.Emit());
  Connection c = signal.Connect([] {});
  EXPECT_TRUE(signal.Emit());
  c.Disconnect();
  EXPECT_FALSE(signal.Emit());
  signal.Connect(nullptr);  // an empty callable is kept but never called
  EXPECT_EQ(signal.Count(), 1u);
  EXPECT_FALSE(signal.Emit());
}

// A slot destroys the object that owns a later slot's connection (a screen closing another):
// the later slot is skipped, not called on a dead object.
TEST(Signal, SlotDestroyingAnotherSubscriberSkipsIt) {
  struct Subscriber {
    int* calls;
    ScopedConnection connection;
  };
  Signal<> signal;
  int calls = 0;
  auto victim = std::make_unique<Subscriber>(Subscriber{&calls, {}});
  signal.Connect([&] { victim.reset(); });
  victim->connection = signal.Connect([p = victim.get()] { ++*p->calls; });
  signal.Emit();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(signal.Count(), 1u);
}

TEST(Signal, SlotMayEmitTheSameSignalAgain) {
  Signal<int> signal;
  std::vector<int> seen;
  signal.Connect([&](int depth) {
    seen.push_back(depth);
    if (depth < 3) signal.Emit(depth + 1);
  });
  signal.Emit(1);
  EXPECT_THAT(seen, ElementsAre(1, 2, 3));
}

TEST(Signal, DisconnectReleasesTheSlotsCaptures) {
  Signal<> signal;
  auto held = std::make_shared<int>(0);
  Connection c = signal.Connect([held] {});
  EXPECT_EQ(held.use_count(), 2);
  c.Disconnect();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(c.Connected());
  c.Disconnect();  // a second time is harmless
}

// A callable whose captures disconnect from the same signal when they go: destroying it inside
// Disconnect or DisconnectAll must not take the signal's lock again.
TEST(Signal, DestroyingACallableThatDisconnectsDoesNotDeadlock) {
  Signal<> signal;
  auto inner = std::make_shared<ScopedConnection>(signal.Connect([] {}));
  Connection outer = signal.Connect([inner] {});
  inner.reset();
  EXPECT_EQ(signal.Count(), 2u);
  outer.Disconnect();
  EXPECT_EQ(signal.Count(), 0u);

  auto again = std::make_shared<ScopedConnection>(signal.Connect([] {}));
  signal.Connect([again] {});
  again.reset();
  signal.DisconnectAll();
  EXPECT_EQ(signal.Count(), 0u);
}

TEST(Signal, ConnectionsOutlivingTheSignalAreHarmless) {
  Connection plain;
  ScopedConnection scoped;
  {
    Signal<> signal;
    plain = signal.Connect([] {});
    scoped = signal.Connect([] {});
    EXPECT_TRUE(plain.Connected());
    EXPECT_TRUE(scoped.Connected());
  }
  EXPECT_FALSE(plain.Connected());
  EXPECT_FALSE(scoped.Connected());
  plain.Disconnect();
  scoped.Disconnect();
  // `scoped` disconnects again when it goes at the end of the test.
}

TEST(Signal, ScopedConnectionDisconnectsWhenItGoesAndMovesOwnership) {
  Signal<> signal;
  int calls = 0;
  {
    ScopedConnection first = signal.Connect([&] { ++calls; });
    ScopedConnection second = std::move(first);  // the moved-from one no longer owns it
    first = ScopedConnection();
    EXPECT_FALSE(first.Connected());
    EXPECT_TRUE(second.Connected());
    signal.Emit();
    EXPECT_EQ(calls, 1);
  }
  EXPECT_EQ(signal.Count(), 0u);
  signal.Emit();
  EXPECT_EQ(calls, 1);

  // Assigning a new connection disconnects the one held before.
  std::vector<std::string> log;
  ScopedConnection member = signal.Connect([&] { log.emplace_back("old"); });
  member = signal.Connect([&] { log.emplace_back("new"); });
  signal.Emit();
  EXPECT_THAT(log, ElementsAre("new"));
  EXPECT_EQ(signal.Count(), 1u);

  // Moving into a connection that holds one disconnects the held one.
  ScopedConnection other = signal.Connect([&] { log.emplace_back("other"); });
  member = std::move(other);
  log.clear();
  signal.Emit();
  EXPECT_THAT(log, ElementsAre("other"));
}

TEST(Signal, PlainConnectionDroppedKeepsItsSlot) {
  Signal<> signal;
  int calls = 0;
  {
    Connection dropped = signal.Connect([&] { ++calls; });
  }
  signal.Connect([&] { ++calls; });
  signal.Emit();
  EXPECT_EQ(calls, 2);
}

// Screens connect and disconnect on the main thread while a worker emits; every slot connected
// before the worker started and never disconnected sees every emit.
TEST(Signal, ConnectDisconnectAndEmitFromSeveralThreads) {
  Signal<int> signal;
  std::atomic<int> steady{0};
  ScopedConnection kept = signal.Connect([&](int) { steady.fetch_add(1); });
  constexpr int kEmits = 2000;
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop.load()) {
      ScopedConnection c = signal.Connect([](int) {});
      signal.Emit(0);
    }
  });
  std::thread emitter([&] {
    for (int i = 0; i < kEmits; ++i) signal.Emit(i);
  });
  emitter.join();
  stop.store(true);
  churn.join();
  EXPECT_GE(steady.load(), kEmits);
  EXPECT_EQ(signal.Count(), 1u);
}

}  // namespace
