/*
 * Loads flip-book animations and plays them on the UiImage of the same object. Load reads a JSON
 * description and a PNG strip of frames side by side, checks them against each other and cuts the
 * strip into single images. The view is given a PendingClip that may still be loading; animations
 * requested meanwhile wait in the tracks until TakeClip, run by SetClip and at each Update, finds
 * it done. From then on Update advances the tracks and Show puts up the frame of the highest track
 * in use.
 */
#include "crosspromotion/PromotionAnimation.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "crosspromotion/Utils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UiImage.h"

namespace {

// Absent, of the wrong type and out of range all give an empty result, so callers need a single
// test. The 64-bit read keeps large numbers from wrapping into the range.
std::optional<int> IntIn(const nlohmann::json& object, const char* key, int low, int high) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  const auto value = it->get<std::int64_t>();
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

// Lets Load log the reason and return its empty result in one statement.
std::optional<PromotionClip> Refuse(const std::string& name, const std::string& why) {
  engine::Log::Warningf("[CrossPromotion] refusing the animation {}: {}", name, why);
  return std::nullopt;
}

}  // namespace

// The error_code overloads make a failed lookup count as absent instead of throwing. Only presence
// is checked; Load may still refuse the files.
bool PromotionClip::FilesExist(const std::filesystem::path& folder, const std::string& lowerName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / (lowerName + ".png"), ec) &&
         std::filesystem::is_regular_file(folder / (lowerName + ".json"), ec);
}

// Returns a complete clip or nothing. The name is used as given, so the caller must already have
// lower-cased it.
std::optional<PromotionClip> PromotionClip::Load(const std::filesystem::path& folder,
                                                 const std::string& lowerName) {
  const auto text =
      Utils::LoadTextAssetFromFile(folder / (lowerName + ".json"), kMaxDescriptionBytes);
  if (!text) return Refuse(lowerName, "no readable description");
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return Refuse(lowerName, "description not JSON");
  const auto width = IntIn(json, "frameWidth", kMinFrameSide, kMaxFrameSide);
  const auto height = IntIn(json, "frameHeight", kMinFrameSide, kMaxFrameSide);
  if (!width || !height) return Refuse(lowerName, "frame size missing or out of range");
  PromotionClip clip;
  if (const auto fps = json.find("fps"); fps != json.end()) {
    // Fractions are accepted. The lower bound of 1 also keeps the later divisions by fps away from
    // zero.
    if (!fps->is_number() || !std::isfinite(fps->get<double>()) || fps->get<double>() < 1 ||
        fps->get<double>() > 60)
      return Refuse(lowerName, "fps out of range");
    clip.fps = fps->get<double>();
  }

  auto picture = Utils::LoadTexture2DFromFile(folder / (lowerName + ".png"));
  if (!picture) return Refuse(lowerName, "no readable frame strip");
  // The strip is one row high and holds whole frames only: with a frame width of 128, a strip of
  // 1024 gives 8 frames, while 1000 leaves 104 over and is refused.
  if (picture->height != *height || picture->width % *width != 0)
    return Refuse(lowerName, "frame strip does not match the frame size");
  const int count = picture->width / *width;
  // A picture of width 0 passes the remainder test above, so a count of 0 is caught here.
  if (count < 1 || count > kMaxFrames) return Refuse(lowerName, "too many frames");

  const auto animations = json.find("animations");
  if (animations == json.end() || !animations->is_object() || animations->size() > 8)
    return Refuse(lowerName, "animations missing");
  for (const auto& [name, range] : animations->items()) {
    if (!range.is_object() || name.size() > 32) return Refuse(lowerName, "bad animation " + name);
    // In a strip of 10 frames, from 6 with count 4 uses frames 6 to 9; count 5 would reach 11 and
    // is refused. A count of at least 1 matters because CurrentFrame takes a remainder by it.
    const auto from = IntIn(range, "from", 0, count - 1);
    const auto length = IntIn(range, "count", 1, count);
    if (!from || !length || *from + *length > count)
      return Refuse(lowerName, "animation " + name + " outside the strip");
    clip.animations[name] = {*from, *length};
  }
  if (!clip.animations.count("idle")) return Refuse(lowerName, "no idle animation");

  const std::size_t rowBytes = static_cast<std::size_t>(*width) * 4;
  for (int f = 0; f < count; ++f) {
    auto frame = std::make_shared<engine::Image>();
    frame->width = *width;
    frame->height = *height;
    frame->rgba.resize(rowBytes * static_cast<std::size_t>(*height));
    for (int y = 0; y < *height; ++y) {
      // Byte offset of row y of frame f. In a strip 400 wide with frames of 100, row 3 of frame 2
      // starts at (3 * 400 + 2 * 100) * 4 = 5600. Frames lie side by side, so each row has to be
      // copied separately.
      const std::size_t from =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->width) +
           static_cast<std::size_t>(f) * static_cast<std::size_t>(*width)) *
          4;
      std::memcpy(frame->rgba.data() + static_cast<std::size_t>(y) * rowBytes,
                  picture->rgba.data() + from, rowBytes);
    }
    clip.frames.push_back(std::move(frame));
  }
  return clip;
}

// The tracks are kept, so animations already requested carry over to the new clip. Resetting
// shownFrame_ makes Show set the picture again even if the new frame has the same number as the
// old. A clip that is already done is taken at once.
void PromotionAnimationView::SetClip(std::shared_ptr<const PendingClip> pending) {
  clip = nullptr;
  shownFrame_ = -1;
  pending_ = std::move(pending);
  TakeClip();
}

void PromotionAnimationView::TakeClip() {
  if (!pending_ || !pending_->done) return;
  // The clip is read only once done is set, so the loader must fill it in before that. Dropping
  // pending_ afterwards makes this step run once per clip.
  clip = pending_->clip;
  pending_.reset();
  // The animations asked for while the clip was on its way start now, from their beginning.
  for (Track& track : tracks_) {
    if (track.name.empty()) continue;
    if (!clip || !clip->animations.count(track.name)) {
      engine::Log::Warningf("[CrossPromotion] {} has no animation {}", gameObject().name(),
                            track.name);
      // Emptying the track keeps the rule that, with a clip present, a named track exists in it.
      // After a failed load the clip is null and every named track is dropped.
      track = {};
    } else {
      track.time = 0;
    }
  }
  Show();
}

// Starts from the beginning even if the same animation is already playing. With a clip loaded, an
// unknown name leaves the track as it was; a track number out of range is ignored.
void PromotionAnimationView::SetAnimation(int track, const std::string& name, bool loop) {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
  if (!clip && pending_) {
    // Checked against the clip when it comes.
    tracks_[static_cast<std::size_t>(track)] = {name, 0, loop};
    Show();
    return;
  }
  if (!clip || !clip->animations.count(name)) {
    engine::Log::Warningf("[CrossPromotion] {} has no animation {}", gameObject().name(), name);
    return;
  }
  tracks_[static_cast<std::size_t>(track)] = {name, 0, loop};
  Show();
}

// A lower track that is in use shows again from its current time, since Update also advances
// covered tracks.
void PromotionAnimationView::ClearTrack(int track) {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
  tracks_[static_cast<std::size_t>(track)] = {};
  Show();
}

// The highest numbered track with a name wins. The pointer leads into tracks_, so it must not be
// kept across a change of tracks.
const PromotionAnimationView::Track* PromotionAnimationView::Shown() const {
  for (auto it = tracks_.rbegin(); it != tracks_.rend(); ++it)
    if (!it->name.empty()) return &*it;
  return nullptr;
}

std::string PromotionAnimationView::CurrentAnimation() const {
  const Track* track = Shown();
  return track ? track->name : std::string();
}

// Gives -1 without a clip or a track. With from 4, count 6 and 12 fps, a time of 0.75 is step 9:
// looping shows 4 + 9 % 6 = 7, otherwise it stays on the last frame, 9. The at() call throws for
// an unknown name, so tracks must match the clip.
int PromotionAnimationView::CurrentFrame() const {
  const Track* track = Shown();
  if (!clip || !track) return -1;
  const PromotionClip::Range range = clip->animations.at(track->name);
  auto step = static_cast<long long>(std::floor(track->time * clip->fps));
  step = track->loop ? step % range.count : std::min<long long>(step, range.count - 1);
  return range.from + static_cast<int>(step);
}

void PromotionAnimationView::Start() {
  Show();
}

void PromotionAnimationView::Update() {
  TakeClip();
  const double dt = engine().Time().deltaTime();
  for (Track& track : tracks_) {
    if (track.name.empty() || !clip) continue;
    track.time += dt;
    // Kept within one loop so the time never grows without bound.
    if (track.loop && clip) {
      const double period = clip->animations.at(track.name).count / clip->fps;
      // The remainder also covers a long pause spanning several loops: with a period of 0.5, a
      // time of 1.3 becomes 0.3.
      if (track.time >= period) track.time = std::fmod(track.time, period);
    }
  }
  Show();
  // The next frame of the strip is due at a known time: ask for a frame then, so the strip
  // keeps its pace while the rest of the screen is still.
  const Track* shown = Shown();
  if (!shown || !clip || clip->fps <= 0) return;
  const double step = 1.0 / clip->fps;
  const bool ended = !shown->loop && shown->time >= clip->animations.at(shown->name).count * step;
  // At 10 fps and a time of 0.23 the next frame is due in 0.07 seconds. An ended animation holds
  // its last frame and asks for no wake-up.
  if (!ended) engine().WakeIn(step - std::fmod(shown->time, step));
}

// Does nothing without a UiImage on the same object. When the tracks are cleared after a frame was
// shown, the last picture stays up.
void PromotionAnimationView::Show() {
  auto* image = GetComponent<engine::UiImage>();
  if (!image) return;
  const int frame = CurrentFrame();
  if (frame < 0 || !clip) {
    // Nothing shown yet (the clip is on its way or did not load): the image, which would draw
    // a plain square without a picture, stays off.
    if (shownFrame_ < 0 && image->enabled()) image->SetEnabled(false);
    return;
  }
  if (frame == shownFrame_) return;
  // The picture is set before the image is enabled, so it never turns on without one.
  image->SetPixels(clip->frames[static_cast<std::size_t>(frame)]);
  if (!image->enabled()) image->SetEnabled(true);
  shownFrame_ = frame;
}
