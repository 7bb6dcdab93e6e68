/*
 * Plays named animations on numbered tracks and draws the figure from plain shapes instead of
 * skeleton data. SetAnimation starts a track, Update moves every track's clock, and Draw turns the
 * clock of track 0 into a pose; other tracks keep time but are not drawn. The animation's name
 * selects the mascot's mood and colour, while the figure field selects between mascot and
 * countdown. Drawing changes no state, so a pose depends only on the name, the time, the rectangle
 * and the draw colour.
 */
#include "uikit/SkeletonGraphic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextSystem.h"
#include "uikit/GamePalette.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

void SkeletonGraphic::SetAnimation(int track, const std::string& animation, bool loop) {
  // Each call is also appended to the request list, in order, even when it repeats the last one.
  // The track entry is replaced with its time at 0, so setting the animation already playing
  // restarts it.
  requests_.push_back({track, animation, loop});
  tracks_[track] = TrackEntry{animation, loop, 0};
}

// Null means the track has no entry, and callers must allow for it: the mascot falls back to its
// idle pose and the countdown draws nothing.
const SkeletonGraphic::TrackEntry* SkeletonGraphic::Track(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? nullptr : &it->second;
}

bool SkeletonGraphic::IsComplete(int track) const {
  const TrackEntry* entry = Track(track);
  // A looping animation never completes, and neither does an empty track. The comparison is
  // reliable for a single run because Update clamps the time to exactly this length.
  return entry && !entry->loop && entry->time >= Length(entry->animation);
}

double SkeletonGraphic::Length(const std::string& animation) const {
  // Every name but "countdown" gets the mascot's length, unknown names included.
  return animation == "countdown" ? kCountdownLength : kMascotLength;
}

void SkeletonGraphic::Update() {
  // A time scale of 0 freezes all tracks in their present pose.
  const double step = engine().Time().deltaTime() * static_cast<double>(timeScale);
  for (auto& [track, entry] : tracks_) {
    entry.time += step;
    const double length = Length(entry.animation);
    // Only single runs are held at their end. A looping entry's time keeps growing and is wrapped
    // by DrawMascot when it is used.
    if (!entry.loop) entry.time = std::min(entry.time, length);
  }
}

void SkeletonGraphic::Draw(engine::UiDrawContext& context, const engine::RectF& rect) {
  // The figure decides what is drawn but the name decides the length, so a countdown figure needs
  // the animation named "countdown" for its clock to stop at the right time.
  if (figure == Figure::Countdown) {
    DrawCountdown(context, rect);
  } else {
    DrawMascot(context, rect);
  }
}

void SkeletonGraphic::DrawMascot(engine::UiDrawContext& context, const engine::RectF& rect) const {
  engine::Renderer& r = context.renderer;
  const TrackEntry* entry = Track(0);
  const std::string name = entry ? entry->animation : std::string("idle1");
  // A finished single run has its time equal to the length, which wraps to 0. Every movement below
  // is zero there, so the mascot comes to rest upright while its face keeps the mood.
  const float t = entry ? static_cast<float>(std::fmod(entry->time, kMascotLength)) : 0.0f;
  const float phase = t / static_cast<float>(kMascotLength);  // 0..1 over one pass
  // The search mascot: looking about with a magnifier, then glad (found) or sorry (failed).
  const bool searching = name == "search_1";
  // Animations are named by side and mood: "xanh_dung" (the player's side, right),
  // "tim_sai" (the opponent's side, wrong), "xanh_win", "tim_loser", "Twoplay_tim_win".
  const bool happy = Contains(name, "dung") || Contains(name, "win") || name == "search_2";
  // Moods are found by substring, and happy is tested first wherever both would match. A new name
  // that merely contains "win" or "lose" takes on that mood: "tim_loser" is sad through "lose".
  const bool sad = Contains(name, "sai") || Contains(name, "lose") || name == "search_3";

  float dx = 0, dy = 0, tilt = 0;
  if (happy) {
    // The absolute sine gives two hops in a pass, and the minus sign lifts, as y grows downward.
    // In a rectangle 200 high the peaks are 32 up, at phases 0.25 and 0.75.
    dy = -std::abs(std::sin(phase * 2 * kPi)) * rect.h * 0.16f;
  } else if (sad) {
    // Three shakes in a pass, dying away with the last factor: in a rectangle 200 wide the swing
    // at phase 0.75 is 12 * 0.25 = 3.
    dx = std::sin(phase * 6 * kPi) * rect.w * 0.06f * (1 - phase);
  } else if (searching) {
    dx = std::sin(phase * 2 * kPi) * rect.w * 0.05f;
    tilt = std::sin(phase * 2 * kPi) * 5;
  } else if (name == "idle2") {
    tilt = std::sin(phase * 2 * kPi) * 6;
  } else {
    dy = std::sin(phase * 2 * kPi) * rect.h * 0.03f;
  }

  const engine::Color tone = DrawColor();
  // Only the alpha of the graphic's colour is used, so the figure fades with it but is not tinted.
  // At alpha 128 every colour keeps about half its own opacity.
  const auto shade = [&](engine::Color c) { return c.WithAlphaFactor(tone.a / 255.0f); };
  // The body and face hang on this point and move with it. The shadow takes only its horizontal
  // place from here and its height from the rectangle, so a hop lifts the body off the shadow.
  const engine::PointF centre{rect.x + rect.w / 2 + dx, rect.y + rect.h * 0.55f + dy};
  // Sizes follow the shorter side, so the mascot keeps its proportions in a rectangle that is not
  // square.
  const float s = std::min(rect.w, rect.h);
  // Must be matched by the pop at the end of the method; a return in between would leave the
  // rotation on whatever is drawn next.
  r.PushRotation(tilt, centre);

  // Shadow, body with two lobes, cheeks.
  r.FillEllipse({centre.x - s * 0.34f, rect.y + rect.h * 0.92f - s * 0.04f, s * 0.68f, s * 0.08f},
                shade({0, 0, 0, 50}));
  // The player's side ("xanh") is blue, the opponent's ("tim") violet, the rest pink.
  engine::Color body{255, 150, 190, 255};
  engine::Color bodyDeep{236, 104, 156, 255};
  if (Contains(name, "xanh")) {
    body = {120, 196, 255, 255};
    bodyDeep = {62, 140, 232, 255};
  } else if (Contains(name, "tim")) {
    body = {190, 150, 255, 255};
    bodyDeep = {140, 96, 230, 255};
  }
  // The lobes reach from -0.44 to 0.06 and from -0.06 to 0.44 of the size, so they overlap in the
  // middle. The line drawn after them marks the crease there.
  r.FillEllipse({centre.x - s * 0.44f, centre.y - s * 0.36f, s * 0.5f, s * 0.62f},
                engine::Paint::VerticalGradient(shade(body), shade(bodyDeep)));
  r.FillEllipse({centre.x - s * 0.06f, centre.y - s * 0.36f, s * 0.5f, s * 0.62f},
                engine::Paint::VerticalGradient(shade(body), shade(bodyDeep)));
  r.DrawLine({centre.x, centre.y - s * 0.3f}, {centre.x, centre.y + s * 0.0f}, s * 0.02f,
             shade(bodyDeep));
  r.FillCircle({centre.x - s * 0.26f, centre.y + s * 0.1f}, s * 0.05f, shade({255, 110, 140, 160}));
  r.FillCircle({centre.x + s * 0.26f, centre.y + s * 0.1f}, s * 0.05f, shade({255, 110, 140, 160}));

  // Eyes: open and looking about while idle, closed arcs of joy, or sorry little lines.
  for (const float side : {-1.0f, 1.0f}) {
    const engine::PointF eye{centre.x + side * s * 0.14f, centre.y - s * 0.06f};
    if (happy) {
      r.DrawLine({eye.x - s * 0.06f, eye.y + s * 0.01f}, {eye.x, eye.y - s * 0.04f}, s * 0.025f,
                 shade(GamePalette::kInk));
      r.DrawLine({eye.x, eye.y - s * 0.04f}, {eye.x + s * 0.06f, eye.y + s * 0.01f}, s * 0.025f,
                 shade(GamePalette::kInk));
    } else if (sad) {
      // The side's sign mirrors the slope, so on both eyes the outer end hangs lower than the
      // inner one.
      r.DrawLine({eye.x - s * 0.05f, eye.y - side * s * 0.02f},
                 {eye.x + s * 0.05f, eye.y + side * s * 0.02f}, s * 0.025f,
                 shade(GamePalette::kInk));
    } else {
      r.FillCircle(eye, s * 0.075f, shade(engine::colors::kWhite));
      // The pupil strays at most 0.02 of the size to either side; with its own radius of 0.04 it
      // stays within the white of 0.075.
      const float look = std::sin(phase * 2 * kPi) * s * 0.02f;
      r.FillCircle({eye.x + look, eye.y + s * 0.01f}, s * 0.04f, shade(GamePalette::kInk));
    }
  }
  // Mouth.
  const engine::PointF mouth{centre.x, centre.y + s * 0.14f};
  if (sad) {
    r.DrawLine({mouth.x - s * 0.07f, mouth.y + s * 0.03f}, {mouth.x, mouth.y}, s * 0.025f,
               shade(GamePalette::kInk));
    r.DrawLine({mouth.x, mouth.y}, {mouth.x + s * 0.07f, mouth.y + s * 0.03f}, s * 0.025f,
               shade(GamePalette::kInk));
  } else {
    // The height is taken off by half above, so the mouth opens evenly about its centre in either
    // mood.
    const float open = happy ? s * 0.09f : s * 0.05f;
    r.FillEllipse({mouth.x - s * 0.08f, mouth.y - open / 2, s * 0.16f, open},
                  shade(GamePalette::kInk));
  }
  if (searching) {
    // A magnifier held up beside the face, sweeping with the look.
    const float sweep = std::sin(phase * 2 * kPi) * s * 0.04f;
    const engine::PointF lens{centre.x + s * 0.34f + sweep, centre.y - s * 0.12f};
    // The handle starts inside the rim's radius and is drawn first, so the rim covers its inner
    // end.
    r.DrawLine({lens.x + s * 0.07f, lens.y + s * 0.07f}, {lens.x + s * 0.17f, lens.y + s * 0.2f},
               s * 0.045f, shade({120, 84, 60, 255}));
    r.FillCircle(lens, s * 0.12f, shade(GamePalette::kIdleDeep));
    r.FillCircle(lens, s * 0.09f, shade({214, 236, 255, 230}));
    r.FillCircle({lens.x - s * 0.035f, lens.y - s * 0.035f}, s * 0.025f,
                 shade(engine::colors::kWhite));
  }
  r.PopTransform();
}

void SkeletonGraphic::DrawCountdown(engine::UiDrawContext& context,
                                    const engine::RectF& rect) const {
  const TrackEntry* entry = Track(0);
  // Once a single run reaches its length the countdown vanishes, with no separate call to hide it.
  if (!entry || entry->time >= kCountdownLength) return;
  engine::Renderer& r = context.renderer;
  const int step = static_cast<int>(entry->time);  // 0, 1, 2
  const float within = static_cast<float>(entry->time - step);
  // At time 1.1 the step is 1 and the part within it 0.1, so the swell is 1 + 0.25 * 0.6 = 1.15.
  // It is back to 1 a quarter of the way through the step.
  const float pop = 1.0f + 0.25f * std::max(0.0f, 1.0f - within * 4);  // a quick swell per step
  // At the height of the swell 0.8 * 1.25 is 1, so the disc just fills the shorter side and never
  // leaves the rectangle.
  const float s = std::min(rect.w, rect.h) * 0.8f * pop;
  const engine::PointF c = rect.Center();
  const engine::Color tone = DrawColor();
  const auto shade = [&](engine::Color col) { return col.WithAlphaFactor(tone.a / 255.0f); };

  r.FillCircle(
      c, s / 2,
      engine::Paint::VerticalGradient(shade(GamePalette::kTime), shade(GamePalette::kTimeDeep)));
  engine::RadialFill ring;
  // The ring is full as a digit appears and has drained by the time the next one takes over.
  ring.amount = 1 - within;
  ring.innerRatio = 0.86f;
  r.FillRadial({c.x - s / 2, c.y - s / 2, s, s}, ring, shade(engine::colors::kWhite));

  engine::TextSettings settings;
  // Sized from the swollen disc, so the digit swells along with it.
  settings.size = s * 0.55f;
  settings.style = engine::kStyleBold;
  settings.color = shade(engine::colors::kWhite);
  settings.align = engine::TextAlign::MiddleCenter;
  // Steps 0, 1 and 2 read 3, 2 and 1. This relies on the countdown's length being no more than 3;
  // a longer one would go on to show 0.
  context.Text().Draw(r, std::to_string(3 - step), settings, {c.x - s / 2, c.y - s / 2, s, s});
}
