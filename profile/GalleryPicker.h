#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

namespace engine {
class Engine;
class GameObject;
class VirtualList;
}  // namespace engine

// The desktop's photo-gallery pick: a full-screen list of the pictures of the gallery folder
// (thumbnail and file name), one tap picks, Cancel (or Escape) picks nothing. Only pictures the
// gallery lists can be picked.
class GalleryPicker : public engine::Component {
 public:
  static constexpr const char* kObjectName = "GalleryPicker";
  static constexpr int kThumbnail = 96;
  using Done = std::function<void(std::optional<std::filesystem::path>)>;

  // Opens the pick (one at a time: a second call closes the first, which picks nothing).
  static GalleryPicker* Open(engine::Engine& engine, const std::string& title, Done done);

  std::vector<std::filesystem::path> pictures;
  engine::Ref<engine::VirtualList> list;

  void Pick(int index);
  void Cancel();
  void OnDestroy() override;

 private:
  void Finish(std::optional<std::filesystem::path> picked);
  std::shared_ptr<const engine::Image> Thumbnail(int index);
  void BindRow(engine::GameObject& row, int index);
  Done done_;
  std::map<int, std::shared_ptr<const engine::Image>> thumbnails_;
};
