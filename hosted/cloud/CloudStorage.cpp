/*
 * Moves files between the local disk and the cloud service as a chain of calls, each started from
 * the reply to the one before. One shared Transfer travels through the callbacks and holds the
 * position, the buffers and the caller's functions. An upload runs putBegin, putChunk until all
 * bytes are confirmed, then putEnd; a download repeats storage.get into a part file and renames it
 * at the end. The first error ends the chain. The callbacks capture this object, so it must still
 * exist when a reply arrives.
 */
#include "hosted/cloud/CloudStorage.h"

#include <fstream>

#include "base/Log.h"
#include "hosted/cloud/CloudClient.h"

namespace hosted {
namespace {

// Must not exceed the service's kChunkBytes, since PutChunk refuses larger chunks. The chunkBytes
// value in the putBegin reply is not consulted.
constexpr std::int64_t kChunk = 48 * 1024;

std::string LocalPath(const std::string& file) {
  constexpr std::string_view kScheme = "file://";
  return file.starts_with(kScheme) ? file.substr(kScheme.size()) : file;
}

}  // namespace

// State of one transfer, kept alive by the callback that is waiting for a reply and released when
// the chain ends.
struct CloudStorage::Transfer {
  std::string objectPath;
  std::filesystem::path local;
  std::filesystem::path temp;
  std::vector<std::uint8_t> bytes;  // upload: the whole file
  std::string uploadId;
  // Bytes confirmed so far, which is also the offset of the next chunk in either direction.
  std::int64_t done = 0;
  std::int64_t total = 0;
  Progress progress;
  Done finished;

  void Fail(const CloudErrorInfo& error) {
    std::error_code ec;
    // Set for downloads only, so a failed upload leaves the caller's source file alone. The error
    // passed on below is valid just for the duration of that callback.
    if (!temp.empty()) std::filesystem::remove(temp, ec);
    if (finished) finished(TaskStatus::Faulted, &error);
  }
};

void CloudStorage::PutFile(const std::string& localFile, const std::string& objectPath,
                           Progress progress, Done done) {
  auto t = std::make_shared<Transfer>();
  t->objectPath = objectPath;
  t->local = LocalPath(localFile);
  t->progress = std::move(progress);
  t->finished = std::move(done);
  std::error_code ec;
  const auto size = std::filesystem::file_size(t->local, ec);
  if (ec || static_cast<std::int64_t>(size) > kMaxObjectBytes) {
    const CloudErrorInfo error{
        ec ? ErrorCode::NotFound : ErrorCode::PayloadTooLarge,
        ec ? "FileNotFound" : "PayloadTooLarge",
        ec ? "the local file cannot be read" : "objects are limited to 1 MiB"};
    client_.Defer([t, error] { t->Fail(error); });
    return;
  }
  t->bytes.resize(size);
  std::ifstream in(t->local, std::ios::binary);
  in.read(reinterpret_cast<char*>(t->bytes.data()), static_cast<std::streamsize>(size));
  t->total = static_cast<std::int64_t>(size);
  client_.Call("storage.putBegin", {{"path", objectPath}, {"size", t->total}},
               [this, t](const Message& r, const CloudErrorInfo* error) {
                 if (error) return t->Fail(*error);
                 t->uploadId = r.value("uploadId", std::string());
                 SendChunk(t);
               });
}

void CloudStorage::SendChunk(std::shared_ptr<Transfer> t) {
  // An empty file lands here at once: putBegin is followed by putEnd, and progress is not
  // reported.
  if (t->done >= t->total) {
    client_.Call("storage.putEnd", {{"uploadId", t->uploadId}},
                 [t](const Message&, const CloudErrorInfo* error) {
                   if (error) return t->Fail(*error);
                   if (t->finished) t->finished(TaskStatus::Completed, nullptr);
                 });
    return;
  }
  const auto n = std::min(kChunk, t->total - t->done);
  std::vector<std::uint8_t> chunk(t->bytes.begin() + t->done, t->bytes.begin() + t->done + n);
  client_.Call(
      "storage.putChunk",
      {{"uploadId", t->uploadId}, {"offset", t->done}, {"data", Message::binary(std::move(chunk))}},
      [this, t, n](const Message&, const CloudErrorInfo* error) {
        if (error) return t->Fail(*error);
        // Advances only after the service has accepted the chunk, because the next offset must
        // equal what the service has received. The last progress report therefore comes before
        // putEnd, and the transfer can still fail after it.
        t->done += n;
        if (t->progress) t->progress({t->done, t->total});
        SendChunk(t);
      },
      false);
}

void CloudStorage::GetFile(const std::string& objectPath, const std::string& localFile,
                           Progress progress, Done done) {
  auto t = std::make_shared<Transfer>();
  t->objectPath = objectPath;
  t->local = LocalPath(localFile);
  t->temp = t->local;
  t->temp += ".part";
  t->progress = std::move(progress);
  t->finished = std::move(done);
  std::error_code ec;
  if (t->local.has_parent_path()) std::filesystem::create_directories(t->local.parent_path(), ec);
  // Empties any part file left by an earlier download, since FetchChunk only appends.
  std::ofstream(t->temp, std::ios::binary | std::ios::trunc);
  FetchChunk(t);
}

void CloudStorage::FetchChunk(std::shared_ptr<Transfer> t) {
  client_.Call(
      "storage.get", {{"path", t->objectPath}, {"offset", t->done}, {"length", kChunk}},
      [this, t](const Message& r, const CloudErrorInfo* error) {
        if (error) return t->Fail(*error);
        const auto size = r.value("size", std::int64_t{-1});
        auto data = r.find("data");
        // The size comes from the reply, so it is bounded before anything is written to disk.
        if (size < 0 || size > kMaxObjectBytes || data == r.end() || !data->is_binary()) {
          return t->Fail({ErrorCode::InvalidRequest, "InvalidObject",
                          "the object is missing, malformed or over 1 MiB"});
        }
        const auto& bytes = data->get_binary();
        t->total = size;
        // Stops a chunk that would run past the reported size, and an empty one before the end,
        // which would otherwise repeat the same request forever.
        if (t->done + static_cast<std::int64_t>(bytes.size()) > size ||
            (bytes.empty() && t->done < size))
          return t->Fail({ErrorCode::InvalidRequest, "InvalidObject",
                          "the object changed during the download"});
        std::ofstream out(t->temp, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
          return t->Fail({ErrorCode::Internal, "WriteFailed", "the local file cannot be written"});
        out.close();
        t->done += static_cast<std::int64_t>(bytes.size());
        if (t->progress) t->progress({t->done, t->total});
        if (t->done < t->total) return FetchChunk(t);
        std::error_code ec;
        // The destination is first touched here, so a failure during the chunks leaves an existing
        // local file as it was.
        std::filesystem::rename(t->temp, t->local, ec);
        if (ec)
          return t->Fail({ErrorCode::Internal, "WriteFailed", "the local file cannot be replaced"});
        t->temp.clear();
        if (t->finished) t->finished(TaskStatus::Completed, nullptr);
      });
}

}  // namespace hosted
