#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace hosted::files {

// Writes a whole file through a temporary sibling and a rename, so a crash leaves either the
// old or the new content. Creates the parent folder. False on failure (logged).
bool WriteAtomically(const std::filesystem::path& path, const std::string& content);
// Reads a JSON object file; nullopt when missing or not a JSON object (logged when unreadable).
std::optional<nlohmann::json> ReadJsonObject(const std::filesystem::path& path);

}  // namespace hosted::files
