/*
 * Exercises the event bus with listeners that write each call to a journal, so a test can compare
 * both the order and the payload of deliveries. The fixture owns the journal and publishes it
 * through a global pointer, because listeners are components living inside the engine. Most tests
 * register callbacks, post, and compare the journal, clearing it between phases. The last two go
 * through RealtimeNetworkExtension, which posts on this bus when offline and hands the event to
 * the realtime client when online.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/EventDispatcher.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"

using EventEnums::EventID;

// Set only while an EventDispatcherTest exists. Listener::Handle uses it without a null check, so
// no event may reach a listener outside that time. That includes engine teardown, which happens in
// the base destructor after this pointer has been cleared.
static std::vector<std::string>* gJournal = nullptr;

// At global scope so that log lines name it "Listener".
class Listener : public engine::Component {
 public:
  explicit Listener(std::string label) : label_(std::move(label)) {}
  void Handle(const std::any& payload) {
    std::string line = label_;
    // The pointer form of any_cast gives null unless the payload holds exactly an int. An empty or
    // differently typed payload therefore writes the bare label: "A" instead of "A:7".
    if (const int* value = std::any_cast<int>(&payload)) line += ":" + std::to_string(*value);
    gJournal->push_back(line);
    // Runs after the line is written, so whatever a nested post delivers appears after this
    // listener's own entry.
    if (onHandle) onHandle();
  }
  void Other(const std::any&) { gJournal->push_back(label_ + ".other"); }
  // Builds a new callback on each call. Removal still works because callbacks are matched by
  // receiver and method, not by object identity.
  EventCallback Callback() { return EventCallback::Of<&Listener::Handle>(this); }
  std::function<void()> onHandle;

 private:
  std::string label_;
};

namespace {

class EventDispatcherTest : public coretest::CoreTest {
 protected:
  EventDispatcherTest() { gJournal = &journal; }
  ~EventDispatcherTest() override { gJournal = nullptr; }

  // The component belongs to the engine's object. The returned pointer is only borrowed and must
  // not be used once that object has been destroyed.
  Listener* Make(const std::string& label) {
    return Engine().CreateObject(label)->AddComponent<Listener>(label);
  }
  EventDispatcher& Bus() { return EventDispatcher::Instance(); }

  std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

TEST_F(EventDispatcherTest, PostsInRegistrationOrderAndReRegisteringMovesToTheEnd) {
  Listener* a = Make("A");
  Listener* b = Make("B");
  Bus()
      .RegisterEvent(EventID::OnPause, a, a->Callback())
      .RegisterEvent(EventID::OnPause, b, b->Callback());
  // A null sender is accepted.
  Bus().PostEvent(EventID::OnPause, nullptr, 7);
  EXPECT_EQ(journal, (Lines{"A:7", "B:7"}));

  journal.clear();
  // Removing and registering again appends at the end, so the order changes from A, B to B, A. A
  // listener that does this gives up its earlier place.
  Bus().RemoveEvent(EventID::OnPause, a, a->Callback());
  Bus().RegisterEvent(EventID::OnPause, a, a->Callback());
  Bus().PostEvent(EventID::OnPause, nullptr);
  EXPECT_EQ(journal, (Lines{"B", "A"}));
}

TEST_F(EventDispatcherTest, SameCallbackTwiceRunsTwiceAndOneRemoveLeavesOne) {
  Listener* a = Make("A");
  Bus().RegisterEvent(EventID::OnRetry, a, a->Callback());
  Bus().RegisterEvent(EventID::OnRetry, a, EventCallback::Of<&Listener::Other>(a));
  Bus().RegisterEvent(EventID::OnRetry, a, a->Callback());
  Bus().PostEvent(EventID::OnRetry, a);
  EXPECT_EQ(journal, (Lines{"A", "A.other", "A"}));

  // The last registration of the same (receiver, method) goes; another method stays.
  journal.clear();
  Bus().RemoveEvent(EventID::OnRetry, a, a->Callback());
  Bus().PostEvent(EventID::OnRetry, a);
  // Removing the first match instead would have left "A.other", "A", so the order shows which of
  // the two registrations went.
  EXPECT_EQ(journal, (Lines{"A", "A.other"}));
  // Another receiver's "same" method is not the same callback.
  Listener* b = Make("B");
  Bus().RemoveEvent(EventID::OnRetry, b, b->Callback());
  EXPECT_EQ(Bus().ListenerCount(EventID::OnRetry), 2u);
}

TEST_F(EventDispatcherTest, EmptyChainIsDroppedSilentlyByTheNextPost) {
  Listener* a = Make("A");
  Bus().RegisterEvent(EventID::OnQuit, a, a->Callback());
  {
    engine::LogCapture log;
    Bus().RemoveEvent(EventID::OnQuit, a, a->Callback());
    EXPECT_TRUE(
        log.Contains("[EventDispatcher] Remove the event with ID: OnQuit from A (Listener)"));
  }
  // Removing the last callback leaves an empty entry behind. HasEntry is therefore not a test for
  // listeners; ListenerCount is.
  EXPECT_TRUE(Bus().HasEntry(EventID::OnQuit));
  {
    engine::LogCapture log;
    Bus().PostEvent(EventID::OnQuit, a);
    // A normal post writes a log line, but one that finds an empty chain only drops the entry and
    // stays silent. After that, a removal reports "Not Found", and registering starts a new chain.
    EXPECT_FALSE(log.Contains("[EventDispatcher]"));
  }
  EXPECT_FALSE(Bus().HasEntry(EventID::OnQuit));
  {
    engine::LogCapture log;
    Bus().RemoveEvent(EventID::OnQuit, a, a->Callback());
    EXPECT_TRUE(log.Contains("[EventDispatcher] Not Found the event with ID: OnQuit from A"));
  }
  Bus().RegisterEvent(EventID::OnQuit, a, a->Callback());
  Bus().PostEvent(EventID::OnQuit, a);
  EXPECT_EQ(journal, (Lines{"A"}));
}

TEST_F(EventDispatcherTest, LogLinesShowTheOldKeySpellings) {
  Listener* a = Make("A");
  engine::LogCapture log;
  // The log shows the string from GetEventString, not the enumerator's name, so a search of the
  // log for "OnCreateQuestion" finds nothing.
  Bus().RegisterEvent(EventID::OnCreateQuestion, a, a->Callback());
  Bus().RegisterEvent(EventID::OnCountdownCompleted, a, a->Callback());
  Bus().PostEvent(EventID::OnCreateQuestion, a);
  Bus().PostEvent(EventID::OnCountdownCompleted, a);
  EXPECT_TRUE(log.Contains("Register the new event with ID: OnCreatedQuestion from A (Listener)"));
  EXPECT_TRUE(log.Contains("Post the event with ID: OnCreatedQuestion from A (Listener)"));
  EXPECT_TRUE(log.Contains("Post the event with ID: OnCowndownCompleted from A (Listener)"));
}

TEST_F(EventDispatcherTest, PostDuringPostIsDeliveredFirstAndChainChangesWaitForTheNextPost) {
  Listener* a = Make("A");
  Listener* b = Make("B");
  Listener* c = Make("C");
  Bus().RegisterEvent(EventID::OnPause, a, a->Callback());
  Bus().RegisterEvent(EventID::OnPause, b, b->Callback());
  Bus().RegisterEvent(EventID::OnConfirm, c, c->Callback());
  bool once = true;
  // Limits the changes to the first delivery. Without the flag, the second post would register C
  // on OnPause once more and post OnConfirm again.
  a->onHandle = [&] {
    if (!once) return;
    once = false;
    Bus().PostEvent(EventID::OnConfirm, a);
    Bus().RemoveEvent(EventID::OnPause, b, b->Callback());
    Bus().RegisterEvent(EventID::OnPause, c, c->Callback());
  };
  Bus().PostEvent(EventID::OnPause, nullptr);
  // A writes its line, then its nested OnConfirm post runs C at once, before the outer post goes
  // on. B is still called although A has just removed it, and C's new OnPause registration is not
  // used yet, because the outer post keeps the chain it started with.
  EXPECT_EQ(journal, (Lines{"A", "C", "B"}));
  journal.clear();
  Bus().PostEvent(EventID::OnPause, nullptr);
  EXPECT_EQ(journal, (Lines{"A", "C"}));
}

TEST_F(EventDispatcherTest, DestroyedListenerIsNeverCalled) {
  Listener* a = Make("A");
  Listener* b = Make("B");
  Bus().RegisterEvent(EventID::OnPause, a, a->Callback());
  Bus().RegisterEvent(EventID::OnPause, b, b->Callback());
  // No RemoveEvent is called for A: the bus itself has to notice that the receiver is gone. From
  // the next frame's end the pointer is dangling and may not be touched.
  Engine().Destroy(&a->gameObject());
  Frame();  // the destroy happens at the end of the frame
  Bus().PostEvent(EventID::OnPause, nullptr);
  EXPECT_EQ(journal, (Lines{"B"}));
  EXPECT_EQ(Bus().ListenerCount(EventID::OnPause), 1u);
}

TEST_F(EventDispatcherTest, IdsOutsideTheTableAreRefused) {
  Listener* a = Make("A");
  engine::LogCapture log;
  // 37 is the first id past the table. Registering and posting are each refused with one log line,
  // which makes the two counted below.
  Bus().RegisterEvent(static_cast<EventID>(37), a, a->Callback());
  Bus().PostEvent(static_cast<EventID>(37), a);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(log.Count("Refused the unknown event id 37"), 2u);
}

TEST_F(EventDispatcherTest, PayloadsKeepTheirExactType) {
  enum class Kind : int32_t { One = 1 };
  Listener* a = Make("A");
  Bus().RegisterEvent(EventID::OnPause, a, a->Callback());
  Bus().PostEvent(EventID::OnPause, a, Kind::One);  // an enum is not a boxed int
  Bus().PostEvent(EventID::OnPause, a, int64_t{1});
  Bus().PostEvent(EventID::OnPause, a, 1);
  // All three posts reach the listener. Only the plain int matches the cast in Handle; the enum
  // and the int64_t hold the same number but are other types.
  EXPECT_EQ(journal, (Lines{"A", "A", "A:1"}));
}

TEST_F(EventDispatcherTest, TheBusIsOneNamedPersistentObject) {
  EventDispatcher& bus = Bus();
  EXPECT_EQ(bus.gameObject().name(), "EventDispatcher");
  EXPECT_TRUE(bus.gameObject().persistent());
  EXPECT_EQ(&Bus(), &bus);
}

TEST_F(EventDispatcherTest, OfflineRaiseReachesEveryLocalListenerWhateverTheGroup) {
  Listener* sender = Make("Sender");
  Listener* other = Make("Other");
  Bus().RegisterEvent(EventID::OnCountdownCompleted, sender, sender->Callback());
  Bus().RegisterEvent(EventID::OnCountdownCompleted, other, other->Callback());
  ASSERT_TRUE(GameServices::Realtime().OfflineMode());
  engine::LogCapture log;
  EXPECT_TRUE(RealtimeNetworkExtension::RaiseEvent(sender, EventID::OnCountdownCompleted,
                                                   int32_t{1},
                                                   hosted::realtime::SendOptions::SendReliable(),
                                                   hosted::realtime::ReceiverGroup::MasterClient));
  // The sender hears its own event as well, and the receiver group has no effect: MasterClient
  // here and Others below both reach the two listeners.
  EXPECT_EQ(journal, (Lines{"Sender:1", "Other:1"}));
  EXPECT_TRUE(log.Contains("[Sender (Listener)] Check is offline"));
  // The offline payload, when given, replaces the payload.
  journal.clear();
  RealtimeNetworkExtension::RaiseEvent(sender, EventID::OnCountdownCompleted, int32_t{1},
                                       hosted::realtime::SendOptions::SendReliable(),
                                       hosted::realtime::ReceiverGroup::Others, int32_t{222});
  EXPECT_EQ(journal, (Lines{"Sender:222", "Other:222"}));
  // Offline, the local player counts as master and has the number 1.
  EXPECT_TRUE(RealtimeNetworkExtension::IsMaster(sender));
  EXPECT_TRUE(RealtimeNetworkExtension::IsLocalPlayer(sender, 1));
  EXPECT_FALSE(RealtimeNetworkExtension::IsLocalPlayer(sender, 999));
}

TEST_F(EventDispatcherTest, OnlineRaiseGoesToTheClientAndNotToTheLocalBus) {
  Listener* sender = Make("Sender");
  Bus().RegisterEvent(EventID::OnTimeUp, sender, sender->Callback());
  // Services start in offline mode, so this switch is what sends the raise to the client.
  // RaiseEvent's result then matters to callers: false means that nobody received the event, not
  // even local listeners.
  GameServices::Realtime().SetOfflineMode(false);
  // Not in a room (no service): the client refuses the send and nothing is posted locally.
  EXPECT_FALSE(RealtimeNetworkExtension::RaiseEvent(sender, EventID::OnTimeUp, {},
                                                    hosted::realtime::SendOptions::SendReliable(),
                                                    hosted::realtime::ReceiverGroup::All));
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(RealtimeNetworkExtension::IsMaster(sender));
}

}  // namespace
