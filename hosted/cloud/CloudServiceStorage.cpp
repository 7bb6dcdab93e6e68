// File storage of the cloud service: chunked uploads and ranged reads of "<uid>/<name>"
// objects kept in the storage folder.
#include <fstream>

#include "base/Log.h"
#include "hosted/cloud/CloudService.h"
#include "hosted/service/Args.h"

namespace hosted {
namespace {

// Tests the characters of either half of an object path. A slash never passes, so a path with a
// second slash is refused as well. Empty text passes, which is why the caller tests for it first.
bool NameChars(std::string_view text, bool allowDot) {
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || (allowDot && c == '.');
    if (!ok) return false;
  }
  return true;
}

Reply Invalid(std::string message) {
  return Reply::Fail(CloudError::InvalidArgument, "InvalidArgument", std::move(message));
}

}  // namespace

// Splits at the first slash and tests both halves. Two dots in a row fail anywhere in the name, so
// "u1/a.b" passes while "u1/a..b", "u1/a/b" and "u1/" do not.
bool CloudService::ValidObjectPath(const std::string& path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) return false;
  const std::string_view uid(path.data(), slash);
  const std::string_view name(path.data() + slash + 1, path.size() - slash - 1);
  if (uid.empty() || uid.size() > 128 || !NameChars(uid, false)) return false;
  if (name.empty() || name.size() > 64 || !NameChars(name, true)) return false;
  return name != "." && name.find("..") == std::string_view::npos;
}

// Gives the file behind an object path, or nullopt when no storage folder is set or the path is
// refused. The file need not exist yet: weakly_canonical resolves links in whatever part does
// exist, so the check below also sees a link that leads elsewhere.
std::optional<std::filesystem::path> CloudService::ObjectFile(const std::string& path) {
  if (config_.storageFolder.empty() || !ValidObjectPath(path)) return std::nullopt;
  std::error_code ec;
  const auto file = std::filesystem::weakly_canonical(config_.storageFolder / path, ec);
  if (ec) return std::nullopt;
  // Belt and braces: whatever the path held, the file stays inside the storage folder.
  const auto rel = file.lexically_relative(config_.storageFolder);
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
  return file;
}

// All checks come before any change of state, so a refused request leaves no entry and no part
// file. The accepted size is binding: PutChunk takes no byte beyond it and PutEnd wants all of it.
Reply CloudService::PutBegin(SessionId session, const Message& args) {
  Reply failure;
  auto uid = Authenticate(args, failure);
  if (!uid) return failure;
  const auto path = args::String(args, "path").value_or("");
  const auto size = args::Int(args, "size").value_or(-1);
  auto file = ObjectFile(path);
  if (!file) {
    base::Log::Warning("[CloudService] refused an upload to an invalid object path");
    return Invalid("invalid object path");
  }
  if (path.substr(0, path.find('/')) != *uid) {
    base::Log::Warning("[CloudService] refused an upload outside the caller's folder");
    return Reply::Fail(ErrorCode::AccessDenied, "PermissionDenied",
                       "files go only under the caller's own uid");
  }
  if (size < 0) return Invalid("size is required");
  if (static_cast<std::size_t>(size) > config_.maxObjectBytes)
    return Reply::Fail(ErrorCode::PayloadTooLarge, "PayloadTooLarge",
                       "objects are limited to 1 MiB");
  // With the default 4 MiB quota, a user holding 3.5 MiB cannot add a new 1 MiB object, but can
  // replace a stored 1 MiB one: that one is left out, and 2.5 + 1 MiB fits.
  const auto [bytes, objects] = StorageUse(*uid, path);
  if (bytes + static_cast<std::size_t>(size) > config_.quotaBytesPerUser ||
      objects + 1 > config_.maxObjectsPerUser) {
    base::Log::Warning("[CloudService] refused an upload past the user's storage quota");
    return Reply::Fail(ErrorCode::PayloadTooLarge, "QuotaExceeded",
                       "the user's storage quota is used up");
  }
  std::error_code ec;
  // A uid cannot contain a dot, so this folder never coincides with a user's own, and StorageUse
  // does not count part files a second time.
  const auto folder = config_.storageFolder / ".uploads";
  std::filesystem::create_directories(folder, ec);
  const std::string id =
      std::to_string(nextUpload_++) + "-" + args::RandomText(8, args::kAlphaNumeric);
  Upload upload{path, folder / (id + ".part"), static_cast<std::size_t>(size), 0};
  // Creates the empty file now, so an upload of size 0 can go straight to PutEnd and still have a
  // file to rename.
  std::ofstream(upload.temp, std::ios::binary | std::ios::trunc);
  uploads_[id] = std::move(upload);
  sessionUploads_[session].push_back(id);
  return Reply::Ok({{"uploadId", id}, {"chunkBytes", kChunkBytes}});
}

// Adds the announced sizes of uploads under way to the files on disk, so uploads begun side by
// side cannot claim the same free space. Only the stored file is left out for a replacement; a
// pending upload to that path still counts.
std::pair<std::size_t, std::size_t> CloudService::StorageUse(const std::string& uid,
                                                             const std::string& replaced) const {
  std::size_t bytes = 0, objects = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(config_.storageFolder / uid, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (uid + "/" + entry.path().filename().string() == replaced) continue;
    bytes += static_cast<std::size_t>(entry.file_size(ec));
    ++objects;
  }
  for (const auto& [id, upload] : uploads_) {
    if (upload.path.substr(0, upload.path.find('/')) != uid) continue;
    bytes += upload.size;
    ++objects;
  }
  return {bytes, objects};
}

// Carries no uid check of its own: the upload must be listed under the calling session, where
// PutBegin put it after authenticating the user.
Reply CloudService::PutChunk(SessionId session, const Message& args) {
  const auto id = args::String(args, "uploadId").value_or("");
  const auto offset = args::Int(args, "offset").value_or(-1);
  auto it = uploads_.find(id);
  const auto& mine = sessionUploads_[session];
  if (it == uploads_.end() || std::find(mine.begin(), mine.end(), id) == mine.end())
    return Reply::Fail(ErrorCode::NotFound, "NotFound", "no such upload");
  auto data = args.find("data");
  if (data == args.end() || !data->is_binary()) return Invalid("data must be bytes");
  const auto& bytes = data->get_binary();
  Upload& upload = it->second;
  // Data is appended, so chunks must come in order, without gaps or repeats. An object of 100 KiB
  // arrives at offsets 0, 49152 and 98304, the last chunk holding 4096 bytes.
  if (offset != static_cast<std::int64_t>(upload.received) ||
      upload.received + bytes.size() > upload.size || bytes.size() > kChunkBytes)
    return Invalid("chunk out of order or past the announced size");
  std::ofstream out(upload.temp, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) return Reply::Fail(ErrorCode::Internal, "Internal", "the chunk could not be stored");
  upload.received += bytes.size();
  return Reply::Ok({{"received", upload.received}});
}

Reply CloudService::PutEnd(SessionId session, const Message& args) {
  const auto id = args::String(args, "uploadId").value_or("");
  auto it = uploads_.find(id);
  auto& mine = sessionUploads_[session];
  if (it == uploads_.end() || std::find(mine.begin(), mine.end(), id) == mine.end())
    return Reply::Fail(ErrorCode::NotFound, "NotFound", "no such upload");
  // The entry goes before anything can fail, so an id serves one PutEnd and an incomplete upload
  // has to begin again. This also frees the space it reserved in StorageUse.
  Upload upload = std::move(it->second);
  uploads_.erase(it);
  std::erase(mine, id);
  std::error_code ec;
  if (upload.received != upload.size) {
    std::filesystem::remove(upload.temp, ec);
    return Invalid("the upload is incomplete");
  }
  auto file = ObjectFile(upload.path);
  if (file) std::filesystem::create_directories(file->parent_path(), ec);
  // Until this rename, readers get the previous object or none, because the chunks went to the
  // part file.
  if (file) std::filesystem::rename(upload.temp, *file, ec);
  if (!file || ec) {
    std::filesystem::remove(upload.temp, ec);
    return Reply::Fail(ErrorCode::Internal, "Internal", "the object could not be stored");
  }
  return Reply::Ok({{"size", upload.size}});
}

// Returns one range along with the full size, which tells the caller when to stop. The caller must
// authenticate, but unlike in PutBegin the path is not compared with its uid.
Reply CloudService::GetObject(const Message& args) {
  Reply failure;
  auto uid = Authenticate(args, failure);
  if (!uid) return failure;
  const auto path = args::String(args, "path").value_or("");
  const auto offset = args::Int(args, "offset").value_or(0);
  const auto length =
      std::min<std::int64_t>(args::Int(args, "length").value_or(kChunkBytes), kChunkBytes);
  auto file = ObjectFile(path);
  if (!file) return Invalid("invalid object path");
  std::error_code ec;
  const auto size = std::filesystem::file_size(*file, ec);
  if (ec || !std::filesystem::is_regular_file(*file, ec))
    return Reply::Fail(ErrorCode::NotFound, "ObjectNotFound", "no object at that path");
  // An offset equal to the size is allowed and yields no bytes, which lets an empty object be
  // read. Past this test the subtraction below cannot wrap.
  if (offset < 0 || length < 0 || static_cast<std::uintmax_t>(offset) > size)
    return Invalid("range outside the object");
  std::vector<std::uint8_t> bytes(
      std::min<std::uintmax_t>(static_cast<std::uintmax_t>(length), size - offset));
  std::ifstream in(*file, std::ios::binary);
  in.seekg(offset);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return Reply::Fail(ErrorCode::Internal, "Internal", "the object could not be read");
  return Reply::Ok({{"size", size}, {"data", Message::binary(std::move(bytes))}});
}

}  // namespace hosted
