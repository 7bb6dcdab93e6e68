#include "crosspromotion/PromotionClipCache.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// One thread that runs the reads in the order they come, one at a time (a read holds a whole
// decoded strip, so reads side by side would only add to the memory they take).
class PromotionClipCache::Reader {
 public:
  ~Reader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Post(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

  bool Busy() const {
    std::lock_guard lock(mutex_);
    return busy_ || !jobs_.empty();
  }

  void WaitIdle() const {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || (!busy_ && jobs_.empty()); });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) break;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      busy_ = false;
      idle_.notify_all();
      if (jobs_.empty()) ReturnMemoryWhenQuiet(lock);
    }
    busy_ = false;
    idle_.notify_all();
  }

  // The reads leave this thread's share of the heap (the strips, the clips that were only
  // checked, freed once their results land) holding memory that nothing uses: once no read has
  // come for a moment, the heap's free pages go back to the system.
  void ReturnMemoryWhenQuiet(std::unique_lock<std::mutex>& lock) {
    if (wake_.wait_for(lock, std::chrono::milliseconds(250),
                       [this] { return stop_ || !jobs_.empty(); }))
      return;
#if defined(__GLIBC__)
    lock.unlock();
    malloc_trim(0);
    lock.lock();
#endif
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  mutable std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

PromotionClipCache::PromotionClipCache(std::weak_ptr<engine::MainThreadQueue> mainThread,
                                       Runner runner)
    : mainThread_(std::move(mainThread)), runner_(std::move(runner)) {}

PromotionClipCache::~PromotionClipCache() {
  reader_.reset();
}

PromotionClipCache& PromotionClipCache::Of(engine::Engine& engine) {
  if (auto* cache = engine.Service<PromotionClipCache>()) return *cache;
  auto cache = std::make_shared<PromotionClipCache>(engine.MainThread());
  engine.SetService(cache);
  engine.AddThreadWork([weak = std::weak_ptr<PromotionClipCache>(cache)] {
    if (auto live = weak.lock()) live->WaitIdle();
  });
  return *cache;
}

std::string PromotionClipCache::Key(const std::filesystem::path& folder,
                                    const std::string& lowerName) {
  return (folder / lowerName).string();
}

bool PromotionClipCache::StartRead(Entry& entry, const std::filesystem::path& folder,
                                   const std::string& lowerName) {
  if (!PromotionClip::FilesExist(folder, lowerName)) {
    entry.usable = false;
    return false;
  }
  entry.reading = true;
  // The read owns copies of what it needs: it may end after the cache, or the engine, is gone.
  Job job = [folder, lowerName, key = Key(folder, lowerName), queue = mainThread_,
             entries = std::weak_ptr<Entries>(entries_)] {
    auto loaded = PromotionClip::Load(folder, lowerName);
    ClipPtr clip = loaded ? std::make_shared<const PromotionClip>(std::move(*loaded)) : nullptr;
    if (auto main = queue.lock()) {
      main->Post([entries, key, clip = std::move(clip)]() mutable {
        if (auto live = entries.lock()) Finished(*live, key, std::move(clip));
      });
    }
  };
  if (runner_) {
    runner_(std::move(job));
  } else {
    if (!reader_) reader_ = std::make_unique<Reader>();
    reader_->Post(std::move(job));
  }
  return true;
}

std::shared_ptr<PendingClip> PromotionClipCache::Done(ClipPtr clip) {
  auto done = std::make_shared<PendingClip>();
  done->done = true;
  done->clip = std::move(clip);
  return done;
}

std::shared_ptr<PendingClip> PromotionClipCache::Request(Entry& entry,
                                                         const std::filesystem::path& folder,
                                                         const std::string& lowerName) {
  if (auto waiting = entry.waiting.lock()) return waiting;
  if (!entry.reading && !StartRead(entry, folder, lowerName)) return Done(nullptr);
  auto pending = std::make_shared<PendingClip>();
  entry.waiting = pending;
  return pending;
}

void PromotionClipCache::Finished(Entries& entries, const std::string& key, ClipPtr clip) {
  Entry& entry = entries[key];
  entry.reading = false;
  entry.usable = clip != nullptr;
  entry.live = clip;
  if (auto waiting = entry.waiting.lock()) {
    waiting->clip = clip;
    waiting->done = true;
  }
  entry.waiting.reset();
  // Nobody waiting: a check, whose clip goes with this call.
}

std::optional<bool> PromotionClipCache::Usable(const std::filesystem::path& folder,
                                               const std::string& lowerName) {
  Entry& entry = (*entries_)[Key(folder, lowerName)];
  if (!entry.usable && !entry.reading) StartRead(entry, folder, lowerName);
  return entry.usable;
}

std::shared_ptr<const PendingClip> PromotionClipCache::Get(const std::filesystem::path& folder,
                                                           const std::string& lowerName) {
  Entry& entry = (*entries_)[Key(folder, lowerName)];
  // A clip read ahead is for this show: the caller holds it from here.
  const std::shared_ptr<PendingClip> ahead = std::move(entry.ahead);
  entry.ahead.reset();
  if (ClipPtr clip = entry.live.lock()) return Done(std::move(clip));
  if (ahead) return ahead;
  if (entry.usable == false) return Done(nullptr);
  return Request(entry, folder, lowerName);
}

void PromotionClipCache::ReadAhead(const std::filesystem::path& folder,
                                   const std::string& lowerName) {
  const std::string key = Key(folder, lowerName);
  for (auto& [other, entry] : *entries_)
    if (other != key) entry.ahead.reset();
  Entry& entry = (*entries_)[key];
  if (entry.ahead || entry.usable == false || !entry.live.expired()) return;
  entry.ahead = Request(entry, folder, lowerName);
}

bool PromotionClipCache::Reading() const {
  return reader_ && reader_->Busy();
}

void PromotionClipCache::WaitIdle() const {
  if (reader_) reader_->WaitIdle();
}
