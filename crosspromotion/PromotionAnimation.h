#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Image.h"

// A promoted game's animation: a frame strip "<name>.png" (frames of one size side by side,
// left to right) and its description "<name>.json":
//   {"frameWidth": 240, "frameHeight": 240, "fps": 8,
//    "animations": {"idle": {"from": 0, "count": 4}, "action": {"from": 4, "count": 8}}}
// Both files may come from a download, so sizes are capped and every number is checked before a
// clip is made; "idle" is required, other animations are optional.
struct PromotionClip {
  struct Range {
    int from = 0;
    int count = 0;
  };
  static constexpr int kMaxFrames = 64;
  static constexpr int kMinFrameSide = 16;
  static constexpr int kMaxFrameSide = 1024;
  static constexpr std::size_t kMaxDescriptionBytes = 16 * 1024;

  std::vector<std::shared_ptr<const engine::Image>> frames;
  double fps = 8;
  std::map<std::string, Range> animations;

  // The two files "<lowerName>.png" and "<lowerName>.json" in `folder`.
  static bool FilesExist(const std::filesystem::path& folder, const std::string& lowerName);
  // None, with a log line, when a file is missing, too large or not sound.
  static std::optional<PromotionClip> Load(const std::filesystem::path& folder,
                                           const std::string& lowerName);
};

// A clip that may still be being read: `done` and `clip` are set on the main thread when the
// read ends (`clip` stays null when the clip did not load).
struct PendingClip {
  bool done = false;
  std::shared_ptr<const PromotionClip> clip;
};

// Plays a clip on the object's UiImage, with two tracks: track 1 plays over track 0 while it
// holds an animation (the wall loops "idle" on track 0 and "action" on track 1 while a game is
// on display). An animation the clip does not have is ignored with a log line. The image is
// drawn only while it holds a frame of the clip.
class PromotionAnimationView : public engine::Component {
 public:
  std::shared_ptr<const PromotionClip> clip;

  // Shows the clip once its read has ended: at once when it has, else from the first frame
  // after. Animations asked for meanwhile are kept and start when the clip comes.
  void SetClip(std::shared_ptr<const PendingClip> pending);
  bool IsWaitingForClip() const { return pending_ != nullptr; }

  void SetAnimation(int track, const std::string& name, bool loop);
  void ClearTrack(int track);
  // The animation on show ("" when none) and its frame index in the strip.
  std::string CurrentAnimation() const;
  int CurrentFrame() const;

  void Start() override;
  void Update() override;

 private:
  struct Track {
    std::string name;
    double time = 0;
    bool loop = true;
  };
  const Track* Shown() const;
  void Show();
  // Takes the pending clip once its read has ended.
  void TakeClip();

  std::shared_ptr<const PendingClip> pending_;
  std::array<Track, 2> tracks_;
  int shownFrame_ = -1;
};
