/*
 * Tests two match countdowns that both end by posting OnCountdownCompleted: one writes its steps
 * into a label, the other plays a skeleton animation over a dimmed panel. The label countdown runs
 * when StartCountdown is called, the skeleton one starts by itself once its objects wake. A
 * BusRecorder has to exist before the signal is due, since it only holds what is posted during its
 * life. They also differ under a pause: the first stops counting, the second stops only its
 * animation.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "match_screens/CountdownEffect.h"
#include "match_screens/SkeletonCountdown.h"
#include "tests/match_screens/HudFixture.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;
using hudtest::BusRecorder;

namespace {

class CountdownTest : public hudtest::HudTest {
 protected:
  // The countdown sits on the canvas and the label on a child object, so the component can still
  // be called after the label has gone. The flag decides whether the end of the count is posted.
  CountdownEffect* MakeCountdown(bool post) {
    engine::GameObject* canvas = Engine().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* label = Engine().CreateObject("CountdownText", canvas);
    label->AddComponent<engine::RectTransform>();
    auto* countdown = canvas->AddComponent<CountdownEffect>();
    countdown->text = label->AddComponent<GlyphLabel>();
    countdown->isPostEvent = post;
    return countdown;
  }
  std::string Shown(CountdownEffect* c) { return HudText::Get(c->text); }

  // Steps until the recorder holds a ready signal; the seconds it took.
  double SecondsUntilReady(const BusRecorder& bus, double limit = 20) {
    double t = 0;
    // The limit is in simulated seconds and ends the loop if no signal comes. A recorder that
    // already holds a signal makes this return 0 at once.
    while (bus.Count(EventID::OnCountdownCompleted) == 0 && t < limit) {
      Frame();
      t += 1.0 / 60.0;
    }
    return t;
  }
};

// The label is read after each frame, and only a change to a new, non-empty text is kept, so the
// many frames showing "3" count as one entry.
TEST_F(CountdownTest, CountsThreeTwoOneGoThenSignalsReady) {
  CountdownEffect* countdown = MakeCountdown(true);
  Frame();
  BusRecorder bus({EventID::OnCountdownCompleted});
  ASSERT_TRUE(countdown->StartCountdown());
  std::vector<std::string> seen;
  for (int i = 0; i < 5 * 60 && bus.Count(EventID::OnCountdownCompleted) == 0; ++i) {
    Frame();
    const std::string shown = Shown(countdown);
    if (!shown.empty() && (seen.empty() || seen.back() != shown)) seen.push_back(shown);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "GO!"}));
  // The payload is the local player's actor number and must be posted as int32_t, as Payloads
  // skips other types.
  ASSERT_EQ(bus.Payloads<int32_t>(EventID::OnCountdownCompleted),
            std::vector<int32_t>{GameServices::Realtime().LocalPlayer().actorNumber});
  // The label is checked one frame after the signal, which gives its removal time to happen.
  Frame();
  EXPECT_FALSE(countdown->text) << "the label is gone once the count ends";
}

// Six seconds cover the whole count. The label is removed at the end here too, so its removal does
// not depend on the posting flag.
TEST_F(CountdownTest, WithoutPostingItEndsWithoutASignal) {
  CountdownEffect* countdown = MakeCountdown(false);
  Frame();
  BusRecorder bus({EventID::OnCountdownCompleted});
  countdown->StartCountdown();
  Seconds(6);
  EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 0u);
  EXPECT_FALSE(countdown->text);
}

// Measures a full run first, then a run with 1.5 seconds before a 3 second pause. If the pause
// costs no count time, 1.5 plus the rest equals the full run, within 0.3 seconds or 18 frames.
TEST_F(CountdownTest, APauseDelaysTheRestByThePausedTime) {
  CountdownEffect* plain = MakeCountdown(true);
  Frame();
  BusRecorder bus({EventID::OnCountdownCompleted});
  plain->StartCountdown();
  const double unpaused = SecondsUntilReady(bus);

  CountdownEffect* paused = MakeCountdown(true);
  Frame();
  // A new recorder, because the first one already holds the signal of the unpaused run and would
  // end the wait immediately.
  BusRecorder second({EventID::OnCountdownCompleted});
  paused->StartCountdown();
  Seconds(1.5);
  const std::string before = Shown(paused);
  Post(EventID::OnPause, std::any(true));
  Seconds(3);
  EXPECT_EQ(Shown(paused), before) << "no step while paused";
  Post(EventID::OnPause, std::any(false));
  const double rest = SecondsUntilReady(second);
  EXPECT_NEAR(1.5 + rest, unpaused, 0.3);
}

TEST_F(CountdownTest, ItCanStartAgainFromThreeButNotOnceItsLabelsAreGone) {
  CountdownEffect* countdown = MakeCountdown(true);
  Frame();
  BusRecorder bus({EventID::OnCountdownCompleted});
  countdown->StartCountdown();
  Seconds(2.5);
  EXPECT_EQ(Shown(countdown), "1");
  // Killing the count resets it to 0 and posts nothing, but leaves the label, which is why the
  // next StartCountdown succeeds.
  countdown->KillCountdown();
  EXPECT_EQ(countdown->count, 0);
  Seconds(3);
  EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 0u);

  // Started twice in a row: one count from "3", one signal.
  ASSERT_TRUE(countdown->StartCountdown());
  Seconds(1.5);
  // Restarts 1.5 seconds into a running count. "3" showing 0.3 seconds later proves that it began
  // anew.
  ASSERT_TRUE(countdown->StartCountdown());
  Seconds(0.3);
  EXPECT_EQ(Shown(countdown), "3");
  SecondsUntilReady(bus);
  // Extra time for a leftover first count to post a second signal, which the check below would
  // catch.
  Seconds(2);
  EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 1u);

  engine::LogCapture log;
  // The finished count has removed the label, so starting is refused with false and a log entry.
  // The log capture must be in place before this call.
  EXPECT_FALSE(countdown->StartCountdown());
  EXPECT_TRUE(log.Contains("No label"));
  Seconds(5);
  EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 1u);
}

class SkeletonCountdownTest : public hudtest::HudTest {
 protected:
  // Both references are set after AddComponent, so the build scope must hold back waking until
  // they are filled. It ends on return, and the countdown then wakes with its graphic and panel in
  // place.
  SkeletonCountdown* Make() {
    engine::Engine::BuildScope build(Engine());  // wakes the tree once it is whole
    engine::GameObject* canvas = Engine().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = Engine().CreateObject("Dim", canvas);
    panel->SetActive(false);
    engine::GameObject* view = Engine().CreateObject("Skeleton", canvas);
    auto* graphic = view->AddComponent<SkeletonGraphic>();
    graphic->figure = SkeletonGraphic::Figure::Countdown;
    auto* countdown = canvas->AddComponent<SkeletonCountdown>();
    countdown->skeletonGraphic = graphic;
    countdown->backgroundPanel = panel;
    return countdown;
  }
};

// The panel is built inactive and is active before any frame has run, so waking switches it on.
// The signal falls between 2.9 and 3.1 seconds, and the panel is off again by then. The sounds are
// checked by finding their names in the log.
TEST_F(SkeletonCountdownTest, PlaysOnceWithThreeSoundsThenSignalsReady) {
  engine::LogCapture log;
  BusRecorder bus({EventID::OnCountdownCompleted});
  SkeletonCountdown* countdown = Make();
  EXPECT_TRUE(countdown->backgroundPanel->activeSelf());
  Frame();
  ASSERT_EQ(countdown->skeletonGraphic->Requests(),
            (std::vector<SkeletonGraphic::Request>{{0, "countdown", false}}));
  Seconds(2.9);
  EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 0u);
  for (const char* sound :
       {"sx_game_countdown_1s", "sx_game_countdown_2s", "sx_game_countdown_3s"}) {
    EXPECT_TRUE(log.Contains(sound)) << sound;
  }
  Seconds(0.2);
  EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 1u);
  EXPECT_FALSE(countdown->backgroundPanel->activeSelf());
}

// The signal has its own clock: 1 second before the pause and 2.1 during it make 3.1, enough for
// it to be posted while the track time stands still. Resuming lets the track move on from where it
// froze.
TEST_F(SkeletonCountdownTest, APauseFreezesOnlyTheAnimation) {
  BusRecorder bus({EventID::OnCountdownCompleted});
  SkeletonCountdown* countdown = Make();
  Frame();
  Seconds(1);
  Post(EventID::OnPause, std::any(true));
  const double frozen = countdown->skeletonGraphic->Track(0)->time;
  Seconds(1);
  EXPECT_EQ(countdown->skeletonGraphic->Track(0)->time, frozen);
  Seconds(1.1);
  EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 1u) << "the signal keeps its rhythm";
  Post(EventID::OnPause, std::any(false));
  Frames(2);
  EXPECT_GT(countdown->skeletonGraphic->Track(0)->time, frozen);
}

}  // namespace
