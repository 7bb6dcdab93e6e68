#include "core/AvatarStore.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/AvatarDrawings.h"
#include "core/GameServices.h"
#include "core/ImageUtils.h"
#include "core/SumoraUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"

namespace {

constexpr const char* kAvatarNameKey = "AvatarN";
constexpr const char* kAvatarIndexKey = "AvatarIndex";

struct AvatarSubscribers {
  std::mutex mutex;
  std::vector<std::pair<int, std::shared_ptr<AvatarStore::AvatarHandler>>> handlers;
  int nextHandle = 1;
};

AvatarSubscribers& Subscribers() {
  static AvatarSubscribers subscribers;
  return subscribers;
}

// Writes `picture` to `path` now (a temporary file renamed into place, so a crash never leaves
// half a picture); a failure is logged.
void WritePicture(const std::filesystem::path& path, const engine::Image& picture) {
  if (!engine::SaveStore::SaveImage(path, picture)) {
    engine::Log::Error("[PlayerData] The avatar picture " + path.filename().string() +
                       " could not be saved");
  }
}

// Writes the avatar's pictures on a thread of its own: encoding a PNG takes several
// milliseconds, longer than a frame has. Until a picture is renamed into place the store reads
// it from here, so the game never sees the old file (or none) after a save. One writer per
// engine, made at its first save; the engine's end waits for the writes still queued. A picture
// saved again before its first write started is written once, the last one.
class PictureWriter {
 public:
  ~PictureWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void Write(const std::filesystem::path& path, const engine::Image& picture) {
    auto shared = std::make_shared<const engine::Image>(picture);
    {
      std::lock_guard lock(mutex_);
      const uint64_t generation = ++generation_;
      pending_[path] = {shared, generation};
      queue_.push_back({path, std::move(shared), generation});
      if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  // The picture saved for `path` and not yet in the file.
  std::shared_ptr<const engine::Image> Pending(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(path);
    return it == pending_.end() ? nullptr : it->second.picture;
  }

  // Returns when every picture saved so far is in its file (or failed and was logged).
  void Finish() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && !writing_; });
  }

 private:
  struct Saved {
    std::shared_ptr<const engine::Image> picture;
    uint64_t generation = 0;
  };
  struct Job {
    std::filesystem::path path;
    std::shared_ptr<const engine::Image> picture;
    uint64_t generation = 0;
  };

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, with nothing left to write
      Job job = std::move(queue_.front());
      queue_.pop_front();
      auto saved = pending_.find(job.path);
      // A later save of the same file is queued behind this one: only that one is written.
      if (saved != pending_.end() && saved->second.generation == job.generation) {
        writing_ = true;
        lock.unlock();
        WritePicture(job.path, *job.picture);
        lock.lock();
        writing_ = false;
        saved = pending_.find(job.path);
        if (saved != pending_.end() && saved->second.generation == job.generation)
          pending_.erase(saved);
      }
      if (queue_.empty()) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Job> queue_;
  std::map<std::filesystem::path, Saved> pending_;
  uint64_t generation_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

PictureWriter* Writer() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->Service<PictureWriter>() : nullptr;
}

// Saves `picture` at `path`: through the engine's writer while an engine runs, at once without.
void SavePicture(const std::filesystem::path& path, const engine::Image& picture) {
  if (engine::Engine* engine = engine::Engine::Current()) {
    engine->EnsureService<PictureWriter>().Write(path, picture);
  } else {
    WritePicture(path, picture);
  }
}

bool PictureExists(const std::filesystem::path& path) {
  if (PictureWriter* writer = Writer(); writer && writer->Pending(path)) return true;
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The picture stored at `path`, or nothing when the file is missing or does not decode.
std::optional<engine::Image> ReadPicture(const std::filesystem::path& path) {
  if (PictureWriter* writer = Writer()) {
    if (auto pending = writer->Pending(path)) return *pending;
  }
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::optional<engine::Image> image = engine::SaveStore::LoadImage(path);
  if (!image || !image->Valid()) {
    engine::Log::Warning("[PlayerData] Avatar file " + path.filename().string() +
                         " cannot be read, using the default drawing");
    return std::nullopt;
  }
  return image;
}

}  // namespace

std::filesystem::path AvatarStore::AvatarPath() {
  return GameServices::PersistentDataPath() / "avatar.png";
}
std::filesystem::path AvatarStore::NewAvatarPath() {
  return GameServices::PersistentDataPath() / "avatar_new.png";
}
std::filesystem::path AvatarStore::AvatarOpponentPath() {
  return GameServices::PersistentDataPath() / "opponent.png";
}
std::filesystem::path AvatarStore::SHARE_PATH() {
  return GameServices::TemporaryCachePath() / "shareImage.png";
}

void AvatarStore::InitializeAvatar() {
  bool saved = false;
  if (!CheckAvatarIfExists()) {
    SaveAvatar(DefaultAvatar(), false);
    saved = true;
  }
  if (!CheckAvatarNameIfExists() || LoadAvatarName().empty()) {
    engine::Log::Debug("[PlayerData] Avatar Name Return To Default");
    SaveAvatarName(kDefaultAvatarName);
    // On a first start the default picture was saved just above.
    if (!saved) SaveAvatar(DefaultAvatar(), false);
  }
  engine::Log::Debug("[PlayerData] Avatar Name: " + LoadAvatarName());
}

void AvatarStore::SaveAvatar(const engine::Image& texture, bool isCreatedNew) {
  const engine::Image copy = ImageUtils::StandardizedTexture(texture);
  engine::Log::Debug("[PlayerData] " + GameServices::PersistentDataPath().string());
  SavePicture(AvatarPath(), copy);
  if (isCreatedNew) SavePicture(NewAvatarPath(), copy);
  ChangeAvatar(-1);
}

void AvatarStore::ChangeAvatar(int32_t index) {
  if (AvatarIndex() != index) SetAvatarIndex(index);
  std::vector<std::shared_ptr<AvatarHandler>> handlers;
  {
    auto& subscribers = Subscribers();
    std::lock_guard lock(subscribers.mutex);
    for (auto& entry : subscribers.handlers) handlers.push_back(entry.second);
  }
  for (auto& handler : handlers) (*handler)();
}

int32_t AvatarStore::AvatarIndex() {
  return GameServices::Prefs().GetInt(kAvatarIndexKey, 0);
}
void AvatarStore::SetAvatarIndex(int32_t index) {
  GameServices::Prefs().SetInt(kAvatarIndexKey, index);
}

engine::Image AvatarStore::CurrentAvatar() {
  const int32_t index = AvatarIndex();
  if (index == -1) return LoadAvatar();
  if (std::optional<engine::Image> drawing = GetAvatar(index)) return *drawing;
  return DefaultAvatar();
}

std::optional<engine::Image> AvatarStore::GetAvatar(int32_t index) {
  const auto& avatars = AvatarData::avatars();
  if (index < 0 || static_cast<size_t>(index) >= avatars.size()) {
    engine::Log::Error("Avatar not exist");
    return std::nullopt;
  }
  return avatars[static_cast<size_t>(index)];
}

const std::vector<engine::Image>& AvatarStore::LoadAllDefaultAvatars() {
  return AvatarData::avatars();
}

engine::Image AvatarStore::DefaultAvatar() {
  // Drawn once: the first start asks for it several times before its first frame.
  static const engine::Image drawing = *AvatarDrawings::Draw(kDefaultAvatarName);
  return drawing;
}

std::optional<engine::Image> AvatarStore::LoadDefaultAvatar(const std::string& name) {
  return AvatarDrawings::Draw(name);
}

engine::Image AvatarStore::LoadRandomDefaultAvatar() {
  const auto& avatars = AvatarData::avatars();
  const int pick = SumoraUtils::RandomRange(0, static_cast<int>(avatars.size()) - 1);
  return ImageUtils::StandardizedTexture(avatars[static_cast<size_t>(pick)]);
}

engine::Image AvatarStore::LoadAvatar() {
  return LoadAvatar(AvatarPath());
}

engine::Image AvatarStore::LoadAvatar(const std::filesystem::path& path) {
  if (std::optional<engine::Image> picture = ReadPicture(path)) return *picture;
  return DefaultAvatar();
}

bool AvatarStore::CheckAvatarIfExists() {
  return PictureExists(AvatarPath());
}

bool AvatarStore::CheckNewAvatarIfExists() {
  const bool exists = PictureExists(NewAvatarPath());
  if (!exists) engine::Log::Debug("[PlayerData] New Avatar Not Exist");
  return exists;
}

void AvatarStore::FinishPictureWrites() {
  if (PictureWriter* writer = Writer()) writer->Finish();
}

bool AvatarStore::CheckAvatarNameIfExists() {
  return GameServices::Prefs().HasKey(kAvatarNameKey);
}

std::string AvatarStore::LoadAvatarName() {
  return GameServices::Prefs().GetString(kAvatarNameKey, kDefaultAvatarName);
}
void AvatarStore::SaveAvatarName(const std::string& name) {
  GameServices::Prefs().SetString(kAvatarNameKey, name);
}

int AvatarStore::OnChangedAvatarSubscribe(AvatarHandler handler) {
  auto& subscribers = Subscribers();
  std::lock_guard lock(subscribers.mutex);
  const int handle = subscribers.nextHandle++;
  subscribers.handlers.emplace_back(handle, std::make_shared<AvatarHandler>(std::move(handler)));
  return handle;
}

void AvatarStore::OnChangedAvatarUnsubscribe(int handle) {
  auto& subscribers = Subscribers();
  std::lock_guard lock(subscribers.mutex);
  std::erase_if(subscribers.handlers,
                [handle](const auto& entry) { return entry.first == handle; });
}

bool AvatarStore::OnChangedAvatarHasSubscribers() {
  auto& subscribers = Subscribers();
  std::lock_guard lock(subscribers.mutex);
  return !subscribers.handlers.empty();
}
