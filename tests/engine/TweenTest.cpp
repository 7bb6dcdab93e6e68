/*
 * Checks tweens by stepping an engine for a known number of frames and reading the animated value
 * back. A tween is created with a target value and duration, configured by chained calls, and then
 * advanced by Step until it finishes, is killed or loses its target. Completion callbacks write to
 * locals of the test, which shows whether they ran, how often and in which order. The last test
 * evaluates the easing curves directly, without an engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/IAlpha.h"
#include "engine/core/Log.h"

using engine::Ease;
using engine::Engine;
using engine::GameObject;
using engine::Vec3;
using enginetest::kFrame;

namespace {

// The smallest target that Fade accepts: a component that also implements IAlpha. The value is
// public so that tests can set and read it directly.
class Label : public engine::Component, public engine::IAlpha {
 public:
  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }
  float alpha = 1;
};
// A component without IAlpha, used to make Fade refuse its target.
struct Plain : engine::Component {};

void RunSeconds(Engine& e, double seconds) {
  // Rounded to the nearest frame, so 0.25 seconds is 15 frames and two such runs make exactly the
  // 30 frames of a half-second tween.
  const int frames = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

}  // namespace

TEST(Tweens, MoveLandsExactlyOnTimeAndCompletesOnce) {
  Engine engine;
  GameObject* o = engine.CreateObject("o");
  o->transform().localPosition = {10, 0, 0};
  int completions = 0;
  engine.Tweens().Move(*o, {20, 40, 0}, 0.5f).SetEase(Ease::InOutBack).OnComplete([&] {
    ++completions;
  });
  RunSeconds(engine, 0.25);
  EXPECT_GT(o->transform().localPosition.x, 10);
  EXPECT_LT(o->transform().localPosition.x, 20);
  EXPECT_EQ(completions, 0);
  RunSeconds(engine, 0.25);
  // Compared exactly although the easing overshoots on the way, so the last update has to store
  // the target value itself.
  EXPECT_EQ(o->transform().localPosition, (Vec3{20, 40, 0}));
  EXPECT_EQ(completions, 1);
  RunSeconds(engine, 1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(engine.Tweens().Count(), 0);
}

TEST(Tweens, DelayedTweenReadsItsStartValueWhenItStarts) {
  Engine engine;
  GameObject* o = engine.CreateObject("o");
  engine.Tweens().Scale(*o, {2, 2, 2}, 1.0f).SetDelay(1.0f).SetEase(Ease::Linear);
  RunSeconds(engine, 0.5);
  o->transform().localScale = {0, 0, 0};  // changed during the delay
  RunSeconds(engine, 1.0);
  // 1.5 seconds have passed and the first was delay, so the tween is half done: 0 + (2 - 0) * 0.5
  // = 1. A start value read at creation would have missed the 0 written during the delay.
  EXPECT_NEAR(o->transform().localScale.x, 1.0f, 0.02f) << "halfway from 0 to 2";
}

TEST(Tweens, KillStopsWithoutCompletionAndCompleteJumpsToTheEnd) {
  Engine engine;
  GameObject* a = engine.CreateObject("a");
  GameObject* b = engine.CreateObject("b");
  std::vector<std::string> done;
  engine.Tweens().Move(*a, {100, 0, 0}, 1.0f).OnComplete([&] { done.push_back("a"); });
  engine.Tweens().Move(*b, {100, 0, 0}, 1.0f).OnComplete([&] { done.push_back("b"); });
  // A second tween on the same object with a delay far longer than the test, so "b2" can only come
  // from the completing Kill.
  engine.Tweens().Scale(*b, {3, 3, 3}, 1.0f).SetDelay(5).OnComplete([&] { done.push_back("b2"); });
  RunSeconds(engine, 0.5);
  const float aHalf = a->transform().localPosition.x;
  EXPECT_EQ(engine.Tweens().Kill(*a), 1);
  // With true, both tweens of b jump to their end values and run their callbacks, in the order
  // they were created. The plain Kill above leaves a where it was and runs none.
  EXPECT_EQ(engine.Tweens().Kill(*b, true), 2);
  RunSeconds(engine, 2);
  EXPECT_EQ(a->transform().localPosition.x, aHalf);
  EXPECT_EQ(b->transform().localPosition.x, 100);
  EXPECT_EQ(b->transform().localScale, (Vec3{3, 3, 3})) << "a tween still in its delay jumps too";
  EXPECT_THAT(done, testing::ElementsAre("b", "b2"));
}

TEST(Tweens, TweenOfADestroyedTargetIsDroppedSilently) {
  Engine engine;
  engine::LogCapture log;
  GameObject* o = engine.CreateObject("o");
  auto* label = engine.CreateObject("label")->AddComponent<Label>();
  bool completed = false;
  engine::TweenHandle move =
      engine.Tweens().Move(*o, {5, 5, 0}, 1.0f).OnComplete([&] { completed = true; });
  engine.Tweens().Fade(*label, 0, 1.0f).OnComplete([&] { completed = true; });
  // Lets both tweens get under way, so that the targets disappear in the middle of the animation.
  RunSeconds(engine, 0.2);
  engine::Destroy(o);
  engine::Destroy(&label->gameObject());
  RunSeconds(engine, 2);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(move.IsActive());
  move.Kill(true);  // a handle to a dropped tween is harmless
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine.Tweens().Count(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(Tweens, UnscaledTweensRunWhileTimeIsStopped) {
  Engine engine;
  auto* label = engine.CreateObject("label")->AddComponent<Label>();
  GameObject* o = engine.CreateObject("o");
  engine.Time().SetTimeScale(0);
  engine.Tweens().Fade(*label, 0.0f, 0.5f).SetUnscaled();
  engine.Tweens().Move(*o, {1, 0, 0}, 0.5f);
  RunSeconds(engine, 1);
  EXPECT_EQ(label->alpha, 0.0f);
  // The scaled tween runs for the same second but sees no time pass, so its target has not moved
  // at all.
  EXPECT_EQ(o->transform().localPosition.x, 0.0f);
}

TEST(Tweens, FadeChainsAndRejectsTargetsWithoutAlpha) {
  Engine engine;
  auto* label = engine.CreateObject("label")->AddComponent<Label>();
  label->alpha = 0;
  // The toast pattern: fade in, then fade out after a pause.
  engine.Tweens().Fade(*label, 1.0f, 1.0f).OnComplete([&] {
    // Started from inside the first tween's callback at about 1 second. The pause lasts until
    // about 3 and the fade until about 4, so the checks at 3.5 and 4.1 seconds see it halfway and
    // finished.
    engine.Tweens().Fade(*label, 0.0f, 1.0f).SetDelay(2.0f);
  });
  RunSeconds(engine, 1.0);
  EXPECT_EQ(label->alpha, 1.0f);
  RunSeconds(engine, 2.5);
  EXPECT_GT(label->alpha, 0.0f);
  EXPECT_LT(label->alpha, 1.0f);
  RunSeconds(engine, 0.6);
  EXPECT_EQ(label->alpha, 0.0f);

  engine::LogCapture log;
  auto* plain = engine.CreateObject("plain")->AddComponent<Plain>();
  // A refused target still gives back a handle, an inactive one, and the reason goes to the log.
  EXPECT_FALSE(engine.Tweens().Fade(*plain, 0, 1).IsActive());
  EXPECT_TRUE(log.Contains("has no alpha"));
}

TEST(Tweens, PunchSwingsOutAndReturnsToTheOriginalScale) {
  Engine engine;
  GameObject* o = engine.CreateObject("o");
  o->transform().localScale = {2, 2, 2};
  engine.Tweens().PunchScale(*o, {1.5f, 1.5f, 1.5f}, 0.4f, 1, 0.5f);
  // Both start outside the range the scale takes here, so the first sample replaces them.
  float widest = 0;
  float narrowest = 10;
  // 24 frames are the whole 0.4 seconds, so the loop samples the full swing and ends on the
  // restored scale.
  for (int i = 0; i < 24; ++i) {
    engine.Step(kFrame);
    widest = std::max(widest, o->transform().localScale.x);
    narrowest = std::min(narrowest, o->transform().localScale.x);
  }
  EXPECT_GT(widest, 2.5f);
  EXPECT_LT(narrowest, 2.0f);
  EXPECT_EQ(o->transform().localScale, (Vec3{2, 2, 2}));
}

TEST(Tweens, FloatPropertyOutsideTheTreeEndsWithItsOwner) {
  Engine engine;
  auto volume = std::make_shared<float>(1.0f);
  // The shared pointer is passed as the owner and its address as the key for KillKey. The getter
  // and setter capture only the raw pointer, so they do not add to the ownership.
  engine.Tweens()
      .Float(
          volume, volume.get(), [v = volume.get()] { return *v; },
          [v = volume.get()](float x) { *v = x; }, 0.0f, 1.0f)
      .SetEase(Ease::Linear);
  RunSeconds(engine, 0.5);
  EXPECT_NEAR(*volume, 0.5f, 0.02f);
  EXPECT_EQ(engine.Tweens().KillKey(volume.get(), true), 1);
  // Killed halfway with completion, so the value jumps from about 0.5 to the target 0.
  EXPECT_EQ(*volume, 0.0f);
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                 Ease::OutCubic, Ease::InOutCubic, Ease::InBack, Ease::OutBack, Ease::InOutBack,
                 Ease::InOutSine, Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
    // Adds the curve's number to a failure message, since the checks in the loop are the same for
    // each curve.
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(engine::Evaluate(e, 0), 0, 1e-6);
    EXPECT_NEAR(engine::Evaluate(e, 1), 1, 1e-6);
    EXPECT_NEAR(engine::Evaluate(e, 2), 1, 1e-6) << "progress is clamped";
  }
  EXPECT_LT(engine::Evaluate(Ease::InOutBack, 0.1f), 0) << "back eases overshoot";
  EXPECT_GT(engine::Evaluate(Ease::InOutBack, 0.9f), 1);
  EXPECT_NEAR(engine::Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
  // The sine ease gives (1 - cos(pi * 0.25)) / 2, about 0.1464, well below the 0.25 of a linear
  // curve.
  EXPECT_NEAR(engine::Evaluate(Ease::InOutSine, 0.25f), 0.1464f, 1e-3) << "slow at both ends";
}
