#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace hosted::files {

// Writes a whole file through a temporary sibling and a rename, so a crash leaves either the
// old or the new content. Creates the parent folder. The file is readable by its owner only
// when `secret` is set. False on failure (logged).
bool WriteAtomically(const std::filesystem::path& path, const std::string& content,
                     bool secret = false);
// The bytes of a regular file of at most maxBytes; nullopt when it is missing (silently), or is
// a folder or anything else but a file, too large or unreadable (each logged as what it is).
std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                    std::size_t maxBytes = 4 * 1024 * 1024);
// Reads a JSON object file; nullopt when missing or not a JSON object (logged when unreadable).
// Nesting deeper than any file of ours counts as unreadable.
std::optional<nlohmann::json> ReadJsonObject(const std::filesystem::path& path);

}  // namespace hosted::files
