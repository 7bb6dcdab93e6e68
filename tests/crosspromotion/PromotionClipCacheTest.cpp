#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crosspromotion/PromotionClipCache.h"
#include "engine/core/Engine.h"
#include "tests/crosspromotion/ClipFiles.h"
#include "tests/hosted/TempDir.h"

namespace crosspromotiontest {
namespace {

namespace fs = std::filesystem;

// An engine with a clip cache whose reads wait in `held` until the test runs them, on its own
// thread, so that each step of a read is seen in turn.
class ClipCacheTest : public testing::Test {
 protected:
  ClipCacheTest() {
    engine::EngineOptions options;
    options.dataDir = dir_.Path() / "data";
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    cache_ = std::make_shared<PromotionClipCache>(
        engine_->MainThread(), [this](PromotionClipCache::Job job) { held_.push_back(job); });
    engine_->SetService(cache_);
  }

  void Write(const std::string& name, const std::string& png, const std::string& json) {
    if (!png.empty()) std::ofstream(Folder() / (name + ".png"), std::ios::binary) << png;
    if (!json.empty()) std::ofstream(Folder() / (name + ".json")) << json;
  }
  fs::path Folder() const { return dir_.Path(); }
  // Runs the held reads, then a frame, where their results land.
  void EndReads() {
    std::vector<PromotionClipCache::Job> jobs;
    jobs.swap(held_);
    for (auto& job : jobs) job();
    engine_->Step(1.0 / 30);
  }

  TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<PromotionClipCache> cache_;
  std::vector<PromotionClipCache::Job> held_;
};

// Whether a clip loads is known only once it has been read off the main thread (a missing file
// at once), each file pair is read once, and a clip that does not load counts as unusable.
TEST_F(ClipCacheTest, AClipsUseIsKnownFromItsReadOffTheMainThreadAndReadOnce) {
  const ClipFiles good = SmallClip(32, 3);
  std::string wideFrames = good.json;
  wideFrames.replace(wideFrames.find("\"frameWidth\": 32"), 16, "\"frameWidth\": 40");
  const struct {
    const char* name;
    std::string png, json;
    bool read;  // whether answering needs a read
    bool usable;
  } cases[] = {
      {"good", good.png, good.json, true, true},
      {"notapicture", "not a picture", good.json, true, false},
      {"badjson", good.png, "{\"frameWidth\": ", true, false},
      {"stripofanothersize", good.png, wideFrames, true, false},
      {"nodescription", good.png, "", false, false},
      {"nothing", "", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.png, c.json);
    const std::optional<bool> first = cache_->Usable(Folder(), c.name);
    if (c.read) {
      EXPECT_EQ(first, std::nullopt);
      EXPECT_EQ(held_.size(), 1u);
      // Asked again in the same frame or after a frame: the same read, still under way.
      engine_->Step(1.0 / 30);
      EXPECT_EQ(cache_->Usable(Folder(), c.name), std::nullopt);
      EXPECT_EQ(held_.size(), 1u);
      EndReads();
    } else {
      EXPECT_TRUE(held_.empty());
    }
    EXPECT_EQ(cache_->Usable(Folder(), c.name), c.usable);
    EXPECT_TRUE(held_.empty());
  }
}

// A clip stays in memory only while something shows it, or once read ahead until it is shown.
TEST_F(ClipCacheTest, OnlyTheClipsSomethingShowsOrIsAboutToShowAreKept) {
  const ClipFiles clip = SmallClip(32, 3);
  Write("one", clip.png, clip.json);
  Write("two", clip.png, clip.json);

  // A check lets its clip go: showing it reads it again.
  ASSERT_EQ(cache_->Usable(Folder(), "one"), std::nullopt);
  EndReads();
  ASSERT_EQ(cache_->Usable(Folder(), "one"), true);
  std::shared_ptr<const PendingClip> shown = cache_->Get(Folder(), "one");
  EXPECT_FALSE(shown->done);
  // Asked for twice while it is read: one read serves both.
  std::shared_ptr<const PendingClip> again = cache_->Get(Folder(), "one");
  EXPECT_EQ(held_.size(), 1u);
  EndReads();
  ASSERT_TRUE(shown->done);
  ASSERT_NE(shown->clip, nullptr);
  EXPECT_EQ(again->clip, shown->clip);
  // While it is shown, it is shared at once.
  again = cache_->Get(Folder(), "one");
  EXPECT_TRUE(again->done);
  EXPECT_EQ(again->clip, shown->clip);
  EXPECT_TRUE(held_.empty());
  std::weak_ptr<const PromotionClip> gone = shown->clip;
  shown.reset();
  again.reset();
  EXPECT_TRUE(gone.expired());

  // A clip read ahead is held until it is shown; reading ahead another lets it go.
  cache_->ReadAhead(Folder(), "one");
  EndReads();
  cache_->ReadAhead(Folder(), "two");
  EndReads();
  EXPECT_TRUE(cache_->Get(Folder(), "two")->done);
  EXPECT_FALSE(cache_->Get(Folder(), "one")->done);
}

int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// The thread count once a thread just joined has left it: the count falls a moment after the
// join returns (the kernel reaps the thread after waking the joiner), longer on a busy machine.
// Waits at most `limit` for the count to come down to `atMost`.
int ThreadCountOnceAt(int atMost, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int count = ThreadCount();
  while (count > atMost && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = ThreadCount();
  }
  return count;
}

// The engine may go while a clip is read: its cache's thread ends with it, and a read that ends
// after the engine is gone hands its clip to nobody.
TEST_F(ClipCacheTest, AReadUnderWayWhenTheEngineGoesEndsWithoutIt) {
  // A clip of 4 frames of 512 x 512 pixels takes a while to decode.
  const ClipFiles large = SmallClip(512, 4);
  Write("large", large.png, large.json);
  Write("queued", large.png, large.json);
  {
    engine::EngineOptions options;
    options.dataDir = dir_.Path() / "own";
    options.headless = true;
    auto engine = std::make_unique<engine::Engine>(std::move(options));
    // A sanitizer starts a thread of its own with the first thread made: made here first.
    const int threads = ThreadCount();
    std::thread([] {}).join();
    // The one just joined goes; a sanitizer's own thread, made with it, stays (the wait ends
    // at its limit then).
    const int before = ThreadCountOnceAt(threads, std::chrono::milliseconds(200));
    auto pending = PromotionClipCache::Of(*engine).Get(Folder(), "large");
    auto queued = PromotionClipCache::Of(*engine).Get(Folder(), "queued");
    EXPECT_TRUE(PromotionClipCache::Of(*engine).Reading());
    engine.reset();
    // The reading thread was joined: a thread still decoding would stay far longer than this.
    EXPECT_EQ(ThreadCountOnceAt(before, std::chrono::milliseconds(20)), before);
    EXPECT_FALSE(pending->done);
    EXPECT_FALSE(queued->done);
  }
  // A read held past the engine's end.
  auto pending = cache_->Get(Folder(), "large");
  ASSERT_EQ(held_.size(), 1u);
  cache_.reset();
  engine_.reset();
  std::vector<PromotionClipCache::Job> jobs;
  jobs.swap(held_);
  for (auto& job : jobs) job();
  EXPECT_FALSE(pending->done);
}

}  // namespace
}  // namespace crosspromotiontest
