#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

namespace engine {
class Engine;
}

// Replaces the wall's animations with a newer archive from the web host, once per run: reads
// the host's version number and, when it is newer than the stored one, downloads the archive,
// unpacks it into "CrossPromotionAnim" in the persistent data folder and stores the new
// version. Only the host named by the deployment is asked; a failed step leaves the stored
// version, so the next start tries again. The first instance persists across screen loads; a
// later one destroys its own object.
class DownloadZipResource : public engine::Component {
 public:
  static constexpr const char* kVersionKey = "crossPromotionVersion";
  static constexpr const char* kArchiveFile = "moreGames.zip";
  static constexpr const char* kExtractFolder = "CrossPromotionAnim";
  static constexpr std::size_t kMaxVersionBytes = 32;
  static constexpr std::size_t kMaxArchiveBytes = 16 * 1024 * 1024;

  enum class Stage { Idle, CheckingVersion, Downloading, Finished };

  static DownloadZipResource* instance(engine::Engine& engine);

  std::string linkResource;
  std::string linkVersion;
  std::int32_t currentVersion = 1;

  Stage stage() const { return stage_; }
  // The product name as it appears in the links: trimmed, blanks removed.
  static std::string LinkFolderName(const std::string& productName);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Routine Run();
  engine::Routine Get(std::string url, std::size_t maxBytes);
  // Unpacks into a fresh folder first, so a refused archive changes none of the files in use.
  bool Install(const std::filesystem::path& archive, const std::filesystem::path& folder);

  std::unique_ptr<engine::HttpClient> http_;
  std::optional<engine::HttpResponse> response_;
  Stage stage_ = Stage::Idle;
  bool duplicate_ = false;
};
