/*
 * Lists the pictures of one folder and loads one on request. Load checks the path again instead of
 * relying on ListPictures, so a path from elsewhere is refused even when it names a picture.
 */
#include "engine/device/PhotoGallery.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/ImageFile.h"

namespace engine {
namespace {

bool IsPictureFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // Lowercased so that "PHOTO.JPG" counts too; the unsigned char cast keeps tolower defined for
  // bytes above 127.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

std::filesystem::path FolderGallery::DefaultFolder() {
  // A variable that is set but empty counts as unset. With neither variable the result is an empty
  // path, which ListPictures reports as no folder.
  if (const char* dir = std::getenv("XDG_PICTURES_DIR"); dir && *dir) return dir;
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / "Pictures";
  }
  return {};
}

std::vector<std::filesystem::path> FolderGallery::ListPictures() const {
  std::vector<std::filesystem::path> pictures;
  std::error_code ec;
  if (folder_.empty() || !std::filesystem::is_directory(folder_, ec)) {
    Log::Warningf("[Device] No picture folder at \"{}\"", folder_.string());
    return pictures;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.is_regular_file(ec) && IsPictureFile(entry.path())) pictures.push_back(entry.path());
  }
  // Directory iteration has no fixed order, so the sort keeps the list stable between calls.
  std::sort(pictures.begin(), pictures.end());
  return pictures;
}

std::optional<Image> FolderGallery::Load(const std::filesystem::path& picture) const {
  std::error_code ec;
  // Both paths are resolved first, so ".." and symbolic links cannot lead outside:
  // "Pictures/../a.png" has a parent other than Pictures and is refused. Pictures in subfolders
  // fail the same test.
  const auto folder = std::filesystem::weakly_canonical(folder_, ec);
  const auto file = std::filesystem::weakly_canonical(picture, ec);
  if (ec || file.parent_path() != folder || !IsPictureFile(file)) {
    Log::Warningf("[Device] Refused to load \"{}\": not a picture of the gallery",
                  picture.string());
    return std::nullopt;
  }
  return LoadImageFile(file);
}

}  // namespace engine
