/*
 * Animates values by calling a pair of closures per tween: one captures the start value, the other
 * writes the value for an eased progress. New tweens wait in an incoming list, which the next Tick
 * moves into the running list before stepping it. Ending a tween, by kill, completion or loss of
 * its target, only sets its killed mark; Flush erases marked entries from both lists once no tick
 * is running. Handles hold weak references, so they expire when the lists and any running callback
 * let go of the tween.
 */
#include "engine/core/Tweens.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/IAlpha.h"
#include "engine/core/Log.h"

namespace engine {

namespace detail {
// `life` tells whether the target still exists, while `key` is only compared as an address and
// never dereferenced.
struct Tween {
  std::weak_ptr<const void> life;
  const void* key = nullptr;
  float duration = 0;
  float delay = 0;
  Ease ease = Tweens::kDefaultEase;
  bool unscaled = false;
  std::function<void()> begin;       // reads the start value
  std::function<void(float)> apply;  // writes the value at eased progress
  std::function<void()> onComplete;
  // Counts from the first step and includes the delay; Tick subtracts the delay to get the run
  // time.
  double elapsed = 0;
  bool begun = false;
  bool killed = false;

  bool TargetAlive() const { return !life.expired(); }
  // Jumps to the end value; the caller runs the completion.
  void JumpToEnd() {
    if (!TargetAlive()) return;
    // A tween killed before its first step, or during its delay, still needs its start value,
    // because `apply` interpolates from it even at the end.
    if (!begun) {
      begun = true;
      if (begin) begin();
    }
    if (apply) apply(Evaluate(ease, 1.0f));
  }
};
}  // namespace detail

using detail::Tween;

namespace {
constexpr double kTimeEpsilon = 1e-9;

// A tween of `target` (it dies with it and is killed by its key).
std::shared_ptr<Tween> NewTween(const Tracked& target, float duration) {
  auto t = std::make_shared<Tween>();
  t->life = target.LifeToken();
  t->key = &target;
  t->duration = duration;
  return t;
}

// Moves one vector of the object's transform (position or scale) from where it is to `to`.
std::shared_ptr<Tween> NewTransformTween(GameObject& target, Vec3 Transform::*member, Vec3 to,
                                         float duration) {
  auto t = NewTween(target, duration);
  // The start value lives in shared storage because `begin` and `apply` are separate closures: one
  // writes it, the other reads it on each step.
  auto from = std::make_shared<Vec3>();
  GameObject* obj = &target;
  t->begin = [obj, from, member] { *from = obj->transform().*member; };
  t->apply = [obj, from, to, member](float e) {
    obj->transform().*member = Vec3::Lerp(*from, to, e);
  };
  return t;
}
}  // namespace

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto t = tween_.lock()) t->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto t = tween_.lock()) t->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (auto t = tween_.lock()) t->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (auto t = tween_.lock()) t->onComplete = std::move(fn);
  return *this;
}

void TweenHandle::Kill(bool complete) {
  auto t = tween_.lock();
  if (!t || t->killed) return;
  // Marking first makes a Kill from inside the completion return at the check above, so the
  // completion runs once. The entry stays in its list until the next Flush.
  t->killed = true;
  if (complete && t->TargetAlive()) {
    t->JumpToEnd();
    if (t->onComplete) t->onComplete();
  }
}

bool TweenHandle::IsActive() const {
  auto t = tween_.lock();
  return t && !t->killed && t->TargetAlive();
}

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

TweenHandle Tweens::Add(std::shared_ptr<Tween> tween) {
  TweenHandle handle(tween);
  // Appending to the incoming list keeps the running list from growing under Tick's loop, and lets
  // chained setters take effect before the first step.
  incoming_.push_back(std::move(tween));
  return handle;
}

TweenHandle Tweens::Move(GameObject& target, Vec3 to, float duration) {
  return Add(NewTransformTween(target, &Transform::localPosition, to, duration));
}

TweenHandle Tweens::Scale(GameObject& target, Vec3 to, float duration) {
  return Add(NewTransformTween(target, &Transform::localScale, to, duration));
}

TweenHandle Tweens::PunchScale(GameObject& target, Vec3 punch, float duration, int vibrato,
                               float elasticity) {
  auto t = NewTween(target, duration);
  auto origin = std::make_shared<Vec3>();
  GameObject* obj = &target;
  // PunchCurve gets plain progress this way; the default ease would bend its timing.
  t->ease = Ease::Linear;
  t->begin = [obj, origin] { *origin = obj->transform().localScale; };
  t->apply = [obj, origin, punch, vibrato, elasticity](float e) {
    // At the end the curve is exactly 0: the scale is back where it started.
    obj->transform().localScale = *origin + punch * PunchCurve(e, vibrato, elasticity);
  };
  return Add(std::move(t));
}

TweenHandle Tweens::Fade(Component& target, float to, float duration) {
  auto* alpha = dynamic_cast<IAlpha*>(&target);
  if (!alpha) {
    Log::Errorf("[Tweens] cannot fade {}: it has no alpha", target.TypeName());
    return {};
  }
  auto t = NewTween(target, duration);
  auto from = std::make_shared<float>(0.0f);
  t->begin = [alpha, from] { *from = alpha->Alpha(); };
  // Fading from 1 to 0, an eased progress of 0.25 sets 1 + (0 - 1) * 0.25 = 0.75.
  t->apply = [alpha, from, to](float e) { alpha->SetAlpha(*from + (to - *from) * e); };
  return Add(std::move(t));
}

TweenHandle Tweens::Float(const Tracked& target, std::function<float()> get,
                          std::function<void(float)> set, float to, float duration) {
  return Float(target.LifeToken(), &target, std::move(get), std::move(set), to, duration);
}

TweenHandle Tweens::Float(std::weak_ptr<const void> life, const void* key,
                          std::function<float()> get, std::function<void(float)> set, float to,
                          float duration) {
  if (!get || !set) {
    Log::Error("[Tweens] a float tween needs a getter and a setter");
    return {};
  }
  auto t = std::make_shared<Tween>();
  auto from = std::make_shared<float>(0.0f);
  t->life = std::move(life);
  t->key = key;
  t->duration = duration;
  t->begin = [get = std::move(get), from] { *from = get(); };
  t->apply = [set = std::move(set), from, to](float e) { set(*from + (to - *from) * e); };
  return Add(std::move(t));
}

int Tweens::Kill(const Tracked& target, bool complete) {
  // The key is the address of the Tracked base, the same one stored at creation, so the match does
  // not depend on the derived type's layout.
  return KillKey(static_cast<const void*>(&target), complete);
}

int Tweens::KillKey(const void* key, bool complete) {
  // Shared ownership keeps the matches alive when a completion adds tweens or triggers a Flush
  // that erases them from the lists.
  std::vector<std::shared_ptr<Tween>> hit;
  for (auto* list : {&tweens_, &incoming_}) {
    for (auto& t : *list) {
      if (!t->killed && t->key == key) {
        t->killed = true;
        hit.push_back(t);
      }
    }
  }
  if (complete) {
    // Completions may start or kill tweens; they run after the marks are set.
    for (auto& t : hit) {
      // An earlier completion may have destroyed this target; its tween still counts in the
      // result.
      if (!t->TargetAlive()) continue;
      t->JumpToEnd();
      if (t->onComplete) t->onComplete();
    }
  }
  Flush();
  return static_cast<int>(hit.size());
}

// Completions are not run, and tweens whose target is already gone are counted too if not yet
// marked.
int Tweens::KillAll() {
  int count = 0;
  for (auto* list : {&tweens_, &incoming_}) {
    for (auto& t : *list) {
      if (!t->killed) {
        t->killed = true;
        ++count;
      }
    }
  }
  Flush();
  return count;
}

int Tweens::Count() const {
  int count = 0;
  for (const auto* list : {&tweens_, &incoming_}) {
    // A tween with a dead target stays listed until a tick marks it, so the lists' sizes would
    // overstate the count.
    for (const auto& t : *list) count += (!t->killed && t->TargetAlive()) ? 1 : 0;
  }
  return count;
}

int Tweens::Count(const Tracked& target) const {
  int count = 0;
  for (const auto* list : {&tweens_, &incoming_}) {
    for (const auto& t : *list) {
      count += (!t->killed && t->TargetAlive() && t->key == &target) ? 1 : 0;
    }
  }
  return count;
}

void Tweens::Tick(double delta, double unscaledDelta) {
  for (auto& t : incoming_) tweens_.push_back(std::move(t));
  incoming_.clear();

  ticking_ = true;
  // Callbacks cannot change this size through Add or Flush: one fills only the incoming list, the
  // other returns early during a tick.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<Tween> t = tweens_[i];  // kept alive through its callbacks
    // A callback earlier in this same tick may have killed it.
    if (t->killed) continue;
    if (!t->TargetAlive()) {
      t->killed = true;
      continue;
    }
    t->elapsed += t->unscaled ? unscaledDelta : delta;
    // Time past the delay is carried into the run: with a 0.5 s delay and 0.2 s steps, the third
    // step reaches 0.6 s and starts the tween 0.1 s in. For a 0.4 s duration that is progress
    // 0.25.
    if (t->elapsed + kTimeEpsilon < t->delay) continue;
    if (!t->begun) {
      t->begun = true;
      if (t->begin) t->begin();
    }
    // Frame steps add up in floating point; thirty steps of 1/60 s finish a 0.5 s tween.
    const double run = t->elapsed - t->delay;
    // A zero or negative duration finishes on its first step and never reaches the division.
    const double progress =
        (t->duration <= 0 || run + kTimeEpsilon >= t->duration) ? 1.0 : run / t->duration;
    t->apply(Evaluate(t->ease, static_cast<float>(progress)));
    if (progress >= 1.0) {
      // Set before the completion, which therefore sees the tween as inactive and cannot complete
      // it again through Kill.
      t->killed = true;
      if (t->onComplete) t->onComplete();
    }
  }
  ticking_ = false;
  Flush();
}

void Tweens::Flush() {
  // Erasing now would shift entries under Tick's index; Tick clears the flag and flushes when its
  // loop ends.
  if (ticking_) return;
  for (auto* list : {&tweens_, &incoming_}) {
    std::erase_if(*list, [](const auto& t) { return t->killed; });
  }
}

}  // namespace engine
