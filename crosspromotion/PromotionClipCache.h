#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "crosspromotion/PromotionAnimation.h"

namespace engine {
class Engine;
class MainThreadQueue;
}  // namespace engine

// The wall's animation clips of this run, by folder and name. A clip is a dozen frames of
// 300 x 300 pixels (some 4 MB, about 20 ms to decode), so clips are read on a thread of the
// cache's own, never on the main thread, and the main thread never waits for one: a read's
// result is handed to the main thread, where it lands at the start of a frame. Each file pair
// is checked once (a check is a read whose clip is let go); only the clips something shows are
// kept, plus the one clip read ahead for the wall's next game until it is shown.
// Main thread only, but for the thread it owns.
class PromotionClipCache {
 public:
  using ClipPtr = std::shared_ptr<const PromotionClip>;
  using Job = std::function<void()>;
  // Runs a read somewhere off the main thread. Empty: the cache's own thread.
  using Runner = std::function<void(Job)>;

  explicit PromotionClipCache(std::weak_ptr<engine::MainThreadQueue> mainThread,
                              Runner runner = {});
  // Waits for the read under way on its thread, if any; reads queued behind it are dropped.
  ~PromotionClipCache();
  PromotionClipCache(const PromotionClipCache&) = delete;
  PromotionClipCache& operator=(const PromotionClipCache&) = delete;

  // The engine's cache (an engine service), made on first use; scripted runs wait for its
  // reads between frames (the engine's thread work).
  static PromotionClipCache& Of(engine::Engine& engine);

  // Whether the clip loads: known once it has been read. While unknown, a read is started (a
  // missing file pair is known at once) and the answer is none.
  std::optional<bool> Usable(const std::filesystem::path& folder, const std::string& lowerName);
  // The clip for showing: done at once when it is shown already (or known not to load), else
  // done in a later frame when its read ends.
  std::shared_ptr<const PendingClip> Get(const std::filesystem::path& folder,
                                         const std::string& lowerName);
  // Starts reading the clip to show next and holds it until it is asked for; a clip read ahead
  // before and not asked for is let go.
  void ReadAhead(const std::filesystem::path& folder, const std::string& lowerName);

  // Whether reads are queued or under way on the cache's own thread.
  bool Reading() const;
  // Blocks until the cache's own thread has no read queued or under way.
  void WaitIdle() const;

 private:
  struct Entry {
    std::optional<bool> usable;
    bool reading = false;                     // a read is queued or under way
    std::weak_ptr<const PromotionClip> live;  // while something shows it
    std::weak_ptr<PendingClip> waiting;       // done when the read under way ends
    std::shared_ptr<PendingClip> ahead;       // read ahead, held until asked for
  };
  using Entries = std::map<std::string, Entry>;
  class Reader;

  static std::string Key(const std::filesystem::path& folder, const std::string& lowerName);
  // Starts a read of the entry; false, with the clip known not to load, when a file is missing.
  bool StartRead(Entry& entry, const std::filesystem::path& folder, const std::string& lowerName);
  // The pending clip that the entry's read fills, the read started when none is under way.
  std::shared_ptr<PendingClip> Request(Entry& entry, const std::filesystem::path& folder,
                                       const std::string& lowerName);
  static void Finished(Entries& entries, const std::string& key, ClipPtr clip);
  // A pending clip whose read has ended already, with `clip` (null: it does not load).
  static std::shared_ptr<PendingClip> Done(ClipPtr clip);

  std::weak_ptr<engine::MainThreadQueue> mainThread_;
  Runner runner_;
  // Held by a pointer so that a result handed over after the cache is gone finds nothing.
  std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
  std::unique_ptr<Reader> reader_;  // made at the first read
};
