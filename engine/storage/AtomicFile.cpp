/*
 * Moves whole buffers to and from files with plain POSIX calls. A write runs create, write, flush,
 * close and rename in that order and stops at the first failure, so the target's name changes
 * hands only once the new bytes are flushed. Descriptors close themselves on early returns, and
 * the text variants wrap the byte ones.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string ErrorText(int error) {
  return std::strerror(error);
}

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and reports whether the close itself succeeded.
  bool Close() {
    // The field is cleared before the close, so the destructor cannot close the same number again
    // after another thread has been given it.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A zero return sets no errno, so one is supplied for the caller's log line.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    // A write may take only part: with 100 bytes and 60 taken, the next round offers the last 40.
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // Unique among threads and processes writing into the same folder.
  const std::filesystem::path temp =
      target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  // The error number comes in as an argument because the unlink may change errno before the line
  // is logged.
  auto fail = [&](const char* step, int error) {
    ::unlink(temp.c_str());
    Log::Errorf("[AtomicFile] Cannot write {} ({}): {}", target.string(), step, ErrorText(error));
    return false;
  };

  Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (file.Get() < 0) {
    // Nothing was created, so there is nothing to remove.
    Log::Errorf("[AtomicFile] Cannot write {} (create): {}", target.string(), ErrorText(errno));
    return false;
  }
  if (!WriteAll(file.Get(), bytes.data(), bytes.size())) return fail("write", errno);
  if (::fsync(file.Get()) != 0) return fail("flush", errno);
  // Closed by hand, since the destructor would drop an error that is reported only now, and the
  // rename must not follow one.
  if (!file.Close()) return fail("close", errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename", errno);

  // The rename itself is on the disk once the folder is flushed.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Only a warning: the target already carries the new content, so false would wrongly say it was
  // left as it was.
  if (dir.Get() < 0 || ::fsync(dir.Get()) != 0) {
    Log::Warningf("[AtomicFile] Cannot flush the folder of {}: {}", target.string(),
                  ErrorText(errno));
  }
  return true;
}

bool AtomicFile::WriteText(const std::filesystem::path& target, std::string_view text) {
  return Write(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> AtomicFile::Read(const std::filesystem::path& file) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno != ENOENT) {
      Log::Errorf("[AtomicFile] Cannot open {}: {}", file.string(), ErrorText(errno));
    }
    return std::nullopt;
  }
  struct stat info {};
  // A folder can be opened for reading too, so the type is checked before the first read.
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Log::Errorf("[AtomicFile] {} is not a readable file", file.string());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  // The size is only a hint for the allocation; the loop reads until a zero return. An empty file
  // gives an empty vector, not nullopt.
  bytes.reserve(static_cast<size_t>(info.st_size));
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      Log::Errorf("[AtomicFile] Cannot read {}: {}", file.string(), ErrorText(errno));
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

std::optional<std::string> AtomicFile::ReadText(const std::filesystem::path& file) {
  auto bytes = Read(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine
