#include "core/AvatarStore.h"

#include <mutex>

#include "core/AvatarDrawings.h"
#include "core/GameServices.h"
#include "core/ImageUtils.h"
#include "core/SumoraUtils.h"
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

// The picture stored at `path`, or nothing when the file is missing or does not decode.
std::optional<engine::Image> ReadPicture(const std::filesystem::path& path) {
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
  if (!CheckAvatarIfExists()) SaveAvatar(DefaultAvatar(), false);
  if (!CheckAvatarNameIfExists() || LoadAvatarName().empty()) {
    engine::Log::Debug("[PlayerData] Avatar Name Return To Default");
    SaveAvatarName(kDefaultAvatarName);
    SaveAvatar(DefaultAvatar(), false);
  }
  engine::Log::Debug("[PlayerData] Avatar Name: " + LoadAvatarName());
}

void AvatarStore::SaveAvatar(const engine::Image& texture, bool isCreatedNew) {
  const engine::Image copy = ImageUtils::StandardizedTexture(texture);
  engine::Log::Debug("[PlayerData] " + GameServices::PersistentDataPath().string());
  // SaveImage writes a temporary file and renames it, so a crash never leaves half a picture.
  if (!engine::SaveStore::SaveImage(AvatarPath(), copy)) {
    engine::Log::Error("[PlayerData] The avatar could not be saved");
  }
  if (isCreatedNew && !engine::SaveStore::SaveImage(NewAvatarPath(), copy)) {
    engine::Log::Error("[PlayerData] The new avatar could not be saved");
  }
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
  return *AvatarDrawings::Draw(kDefaultAvatarName);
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
  std::error_code error;
  return std::filesystem::exists(AvatarPath(), error);
}

bool AvatarStore::CheckNewAvatarIfExists() {
  std::error_code error;
  const bool exists = std::filesystem::exists(NewAvatarPath(), error);
  if (!exists) engine::Log::Debug("[PlayerData] New Avatar Not Exist");
  return exists;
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
