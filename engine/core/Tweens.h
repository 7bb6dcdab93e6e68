#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ease.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {

class Component;
class GameObject;
class Tweens;

namespace detail {
struct Tween;
}

// Handle to a running tween; every setter is ignored once the tween has ended. Setters
// return the handle so calls chain: tweens.Move(obj, to, 0.2f).SetEase(Ease::InFlash).
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetUnscaled(bool unscaled = true);
  TweenHandle& OnComplete(std::function<void()> fn);
  // Stops the tween; with complete, jumps to the end value and runs the completion first.
  void Kill(bool complete = false);
  bool IsActive() const;

 private:
  friend class Tweens;
  explicit TweenHandle(std::weak_ptr<detail::Tween> t) : tween_(std::move(t)) {}
  std::weak_ptr<detail::Tween> tween_;
};

// Tweens driven by the frame. The start value is read when the tween starts (after its
// delay). A tween whose target is destroyed is dropped silently, without its completion.
// A tween created during a frame takes its first step in the next tween tick.
class Tweens {
 public:
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Default ease of new tweens.
  static constexpr Ease kDefaultEase = Ease::OutQuad;

  TweenHandle Move(GameObject& target, Vec3 to, float duration);   // local position
  TweenHandle Scale(GameObject& target, Vec3 to, float duration);  // local scale
  // Swings the local scale by `punch` and back to where it was.
  TweenHandle PunchScale(GameObject& target, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1.0f);
  // Fades a component that implements IAlpha; an error line and an inactive handle otherwise.
  TweenHandle Fade(Component& target, float to, float duration);
  // A float property bound to an object or component (its lifetime ends the tween).
  TweenHandle Float(const Tracked& target, std::function<float()> get,
                    std::function<void(float)> set, float to, float duration);
  // A float property of something outside the object tree (audio volume): `life` ends the
  // tween when it expires; `key` is what KillKey matches.
  TweenHandle Float(std::weak_ptr<const void> life, const void* key, std::function<float()> get,
                    std::function<void(float)> set, float to, float duration);

  // Every tween on the target; with complete, each jumps to its end and runs its completion.
  int Kill(const Tracked& target, bool complete = false);
  int KillKey(const void* key, bool complete = false);
  int KillAll();
  int Count() const;
  int Count(const Tracked& target) const;

  // Engine side: one tween step.
  void Tick(double delta, double unscaledDelta);

 private:
  TweenHandle Add(std::shared_ptr<detail::Tween> tween);
  void Flush();

  std::vector<std::shared_ptr<detail::Tween>> tweens_;
  std::vector<std::shared_ptr<detail::Tween>> incoming_;
  bool ticking_ = false;
};

}  // namespace engine
