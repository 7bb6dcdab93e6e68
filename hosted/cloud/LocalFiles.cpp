#include "hosted/cloud/LocalFiles.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace hosted::files {

bool WriteAtomically(const std::filesystem::path& path, const std::string& content) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  auto temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) {
      engine::Log::Errorf("[LocalFiles] cannot write {}", temp.string());
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    engine::Log::Errorf("[LocalFiles] cannot replace {}: {}", path.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<nlohmann::json> ReadJsonObject(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  auto json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Warningf("[LocalFiles] ignoring unreadable {}", path.string());
    return std::nullopt;
  }
  return json;
}

}  // namespace hosted::files
