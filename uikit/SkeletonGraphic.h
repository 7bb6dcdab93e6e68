#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

// The skeletal-animation view of the match screens. Our stand-in keeps the animation state a
// skeletal player would (named animations on numbered tracks, looping or played once, a time
// scale) and draws its figure from that state with plain shapes and text: the mascot bobs,
// jumps for joy or shakes its head; the countdown figure shows 3, 2, 1 on a pulsing badge.
// Every request is recorded, so tests can check which animation, track and loop flag a screen
// asked for.
class SkeletonGraphic : public engine::Graphic {
 public:
  enum class Figure { Mascot, Countdown };

  struct Request {
    int track = 0;
    std::string animation;
    bool loop = false;
    friend bool operator==(const Request&, const Request&) = default;
  };
  struct TrackEntry {
    std::string animation;
    bool loop = false;
    double time = 0;  // seconds played, in animation time
  };

  // Seconds one pass of an animation lasts; the countdown takes its three steps.
  static constexpr double kCountdownLength = 3.0;
  static constexpr double kMascotLength = 1.2;

  Figure figure = Figure::Mascot;
  // The animation state's time scale: 0 freezes every track, 1 plays at normal speed.
  float timeScale = 1;

  // Starts `animation` on `track` from its beginning, replacing what the track played.
  void SetAnimation(int track, const std::string& animation, bool loop);
  // The track's current entry, or null when nothing was played on it.
  const TrackEntry* Track(int track) const;
  const std::vector<Request>& Requests() const { return requests_; }
  // Whether a played-once animation on the track has run to its end.
  bool IsComplete(int track) const;

  void Update() override;
  void Draw(engine::UiDrawContext& context, const engine::RectF& rect) override;

 private:
  double Length(const std::string& animation) const;
  void DrawMascot(engine::UiDrawContext& context, const engine::RectF& rect) const;
  void DrawCountdown(engine::UiDrawContext& context, const engine::RectF& rect) const;

  std::map<int, TrackEntry> tracks_;
  std::vector<Request> requests_;
};
