#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

// The photo gallery: the pictures a chooser offers, and loading one of them.
class IPhotoGallery {
 public:
  virtual ~IPhotoGallery() = default;
  virtual std::vector<std::filesystem::path> ListPictures() const = 0;
  virtual std::optional<Image> Load(const std::filesystem::path& picture) const = 0;
  // Where the pictures are looked for, to tell a player where to put some (empty: nowhere
  // a player can reach).
  virtual std::filesystem::path Folder() const { return {}; }
};

// The PNG and JPEG files directly inside one folder (the user's Pictures folder unless a
// setting names another), sorted by name. Only files of that folder are loaded.
class FolderGallery final : public IPhotoGallery {
 public:
  explicit FolderGallery(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // $XDG_PICTURES_DIR, else $HOME/Pictures.
  static std::filesystem::path DefaultFolder();

  std::filesystem::path Folder() const override { return folder_; }
  std::vector<std::filesystem::path> ListPictures() const override;
  std::optional<Image> Load(const std::filesystem::path& picture) const override;

 private:
  std::filesystem::path folder_;
};

}  // namespace engine
