/*
 * Reads and writes small local files whole, treating whatever is found at the path with suspicion.
 * Writing fills a temporary sibling, syncs it and renames it over the target; reading checks the
 * file type, then collects bytes up to a limit. The JSON reader builds on the plain one and adds
 * the parse and the object test. Failures are reported through the return value and the log.
 */
#include "hosted/cloud/LocalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Log.h"
#include "hosted/service/BoundedJson.h"

namespace hosted::files {

bool WriteAtomically(const std::filesystem::path& path, const std::string& content, bool secret) {
  std::error_code ec;
  if (path.has_parent_path()) {
    // True only when the folder was created by this call, so the permissions of a folder that
    // already existed are not changed.
    const bool made = std::filesystem::create_directories(path.parent_path(), ec);
    // The game's own folder of secrets: its owner alone may look inside.
    if (made && secret)
      std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
  }
  auto temp = path;
  temp += ".tmp";
  // The mode given to open applies only when it creates the file. Reusing a leftover would keep
  // that file's old permissions, even for a secret.
  std::filesystem::remove_all(temp, ec);  // whatever a crash left in its place
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
  bool ok = fd >= 0;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the data: if 4096 of 10000 bytes go through, the next round
    // starts at 4096. A result of 0 counts as failure, so the loop cannot spin.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // The content must reach the disk before the rename does, or a crash could leave the new name on
  // an empty file.
  if (ok) ok = ::fsync(fd) == 0;
  // Saved here because close may overwrite errno before it is logged.
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) {
    base::Log::Errorf("[LocalFiles] cannot write {}: {}", temp.string(), std::strerror(error));
    std::filesystem::remove(temp, ec);
    return false;
  }
  // Something else than a file in the way (a folder): moved aside, never deleted.
  const auto existing = std::filesystem::symlink_status(path, ec);
  // A symbolic link is not followed, so the link itself is moved aside and its target stays
  // untouched. Names go ".damaged", ".damaged-2", ".damaged-3" until one is free.
  if (!ec && existing.type() != std::filesystem::file_type::not_found &&
      existing.type() != std::filesystem::file_type::regular) {
    auto aside = path;
    aside += ".damaged";
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
      aside = path;
      aside += ".damaged-" + std::to_string(n);
    }
    std::filesystem::rename(path, aside, ec);
    base::Log::Warningf("[LocalFiles] {} was not a file; moved it to {}", path.string(),
                        aside.string());
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    base::Log::Errorf("[LocalFiles] cannot replace {}: {}", path.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes) {
  std::error_code ec;
  // Follows links, so a link to a regular file is read like the file. Checking the type before
  // open matters too: opening a pipe could block.
  const auto status = std::filesystem::status(path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (status.type() == std::filesystem::file_type::directory) {
    base::Log::Warningf("[LocalFiles] {} is a folder, not a file; ignored", path.string());
    return std::nullopt;
  }
  if (status.type() != std::filesystem::file_type::regular) {
    base::Log::Warningf("[LocalFiles] {} is not a regular file; ignored", path.string());
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    base::Log::Warningf("[LocalFiles] cannot open {}: {}", path.string(), std::strerror(errno));
    return std::nullopt;
  }
  std::string text;
  char chunk[16 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      base::Log::Warningf("[LocalFiles] cannot read {}: {}", path.string(), std::strerror(errno));
      ok = false;
      break;
    }
    if (n == 0) break;
    // Counted while reading, so a file that grows meanwhile stays bounded. Exactly maxBytes is
    // accepted; one byte more discards everything rather than returning a cut text.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
      base::Log::Warningf("[LocalFiles] {} is larger than {} bytes; ignored", path.string(),
                          maxBytes);
      ok = false;
      break;
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<nlohmann::json> ReadJsonObject(const std::filesystem::path& path) {
  const auto text = ReadFile(path);
  if (!text) return std::nullopt;
  auto json = ParseBoundedJson(*text);
  if (!json || !json->is_object()) {
    base::Log::Warningf("[LocalFiles] ignoring unreadable {}", path.string());
    return std::nullopt;
  }
  return json;
}

}  // namespace hosted::files
