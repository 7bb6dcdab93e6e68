#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/Image.h"

// The player's avatar: its picture files, its name and index in the preference store, the
// default drawings, and the notification raised when it changes.
class AvatarStore {
 public:
  static constexpr const char* kDefaultAvatarName = "adolescent_female";
  static constexpr const char* kCustomAvatarName = "custom_avatar";

  // The start hook run before the first screen: writes the default avatar picture and name when
  // they are missing.
  static void InitializeAvatar();
  // The picture is standardised and written to "avatar.png" (and "avatar_new.png", the upload's,
  // when isCreatedNew) on a thread of its own while an engine runs; the store's readers see it
  // at once.
  static void SaveAvatar(const engine::Image& texture, bool isCreatedNew);
  static void SaveAvatar(const engine::Image& texture) { SaveAvatar(texture, true); }
  static void ChangeAvatar(int32_t index);
  static int32_t AvatarIndex();
  static void SetAvatarIndex(int32_t index);
  // The picture of "avatar.png" when the index is -1, else the drawing of the index; the default
  // drawing when either is missing or unreadable.
  static engine::Image CurrentAvatar();
  // The drawing `index` of the avatar list, or nothing (logged) when there is none.
  static std::optional<engine::Image> GetAvatar(int32_t index);
  static const std::vector<engine::Image>& LoadAllDefaultAvatars();
  static engine::Image DefaultAvatar();
  static std::optional<engine::Image> LoadDefaultAvatar(const std::string& name);
  static engine::Image LoadRandomDefaultAvatar();
  static engine::Image LoadAvatar();
  static engine::Image LoadAvatar(const std::filesystem::path& path);
  static bool CheckAvatarIfExists();
  static bool CheckNewAvatarIfExists();
  static bool CheckAvatarNameIfExists();
  // Returns when the pictures saved so far are in their files: for a reader of the files
  // themselves rather than the store (an upload).
  static void FinishPictureWrites();
  static std::string LoadAvatarName();
  static void SaveAvatarName(const std::string& name);
  static std::filesystem::path AvatarPath();
  static std::filesystem::path NewAvatarPath();
  static std::filesystem::path AvatarOpponentPath();
  static std::filesystem::path SHARE_PATH();

  // Subscribers of the avatar-changed notification (parameterless handlers). The handle returned
  // by Subscribe removes the handler again.
  using AvatarHandler = std::function<void()>;
  static int OnChangedAvatarSubscribe(AvatarHandler handler);
  static void OnChangedAvatarUnsubscribe(int handle);
  static bool OnChangedAvatarHasSubscribers();
};
