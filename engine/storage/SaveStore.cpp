#include "engine/storage/SaveStore.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace engine {
namespace {

// Pictures larger than this are refused before decoding: a few bytes of PNG header can claim
// gigabytes of pixels, and the files read here may come from elsewhere (downloaded avatars).
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool AllNumbersFinite(const nlohmann::json& json) {
  if (json.is_number_float()) return std::isfinite(json.get<double>());
  if (json.is_structured()) {
    for (const auto& element : json) {
      if (!AllNumbersFinite(element)) return false;
    }
  }
  return true;
}

std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

void InitPng() {
  static std::once_flag once;
  std::call_once(once, [] {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
      Log::Errorf("[SaveStore] PNG support is not available: {}", SDL_GetError());
    }
  });
}

// An SDL stream that appends to a byte vector, so PNG encoding needs no file.
struct VectorStream {
  static SDL_RWops* Open(std::vector<std::uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->hidden.unknown.data2 = nullptr;  // unused
    rw->size = [](SDL_RWops* self) -> Sint64 { return static_cast<Sint64>(Bytes(self).size()); };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
      const auto size = static_cast<Sint64>(Bytes(self).size());
      Sint64 base = 0;
      if (whence == RW_SEEK_CUR) base = Position(self);
      if (whence == RW_SEEK_END) base = size;
      const Sint64 target = base + offset;
      if (target < 0 || target > size) return SDL_SetError("seek outside the buffer");
      SetPosition(self, target);
      return target;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
      auto& bytes = Bytes(self);
      const auto at = static_cast<size_t>(Position(self));
      const size_t length = size * count;
      if (bytes.size() < at + length) bytes.resize(at + length);
      if (length > 0) std::memcpy(bytes.data() + at, data, length);
      SetPosition(self, static_cast<Sint64>(at + length));
      return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
      SDL_FreeRW(self);
      return 0;
    };
    SetPosition(rw, 0);
    return rw;
  }

  static std::vector<std::uint8_t>& Bytes(SDL_RWops* rw) {
    return *static_cast<std::vector<std::uint8_t>*>(rw->hidden.unknown.data1);
  }
  // The write position is kept in the second pointer slot as a number.
  static Sint64 Position(SDL_RWops* rw) {
    return static_cast<Sint64>(reinterpret_cast<std::uintptr_t>(rw->hidden.unknown.data2));
  }
  static void SetPosition(SDL_RWops* rw, Sint64 at) {
    rw->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(at));
  }
};

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

SaveStore::SaveStore(std::shared_ptr<Database> database) : database_(std::move(database)) {
  database_->Lock().Execute(
      "CREATE TABLE IF NOT EXISTS save_values("
      "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID");
}

bool SaveStore::SaveJson(std::string_view key, const nlohmann::json& json) {
  if (!AllNumbersFinite(json)) {
    Log::Errorf("[SaveStore] Cannot save \"{}\": a number is not finite", key);
    return false;
  }
  std::string text;
  try {
    text = json.dump();
  } catch (const nlohmann::json::exception& error) {
    Log::Errorf("[SaveStore] Cannot save \"{}\": {}", key, error.what());
    return false;
  }
  auto session = database_->Lock();
  auto stmt = session.Prepare("INSERT OR REPLACE INTO save_values(key, value) VALUES(?1, ?2)");
  if (stmt && stmt->Bind(1, key).Bind(2, text).Run()) return true;
  Log::Errorf("[SaveStore] Cannot store \"{}\"", key);
  return false;
}

std::optional<nlohmann::json> SaveStore::LoadJson(std::string_view key) const {
  std::string text;
  {
    auto session = database_->Lock();
    auto stmt = session.Prepare("SELECT value FROM save_values WHERE key = ?1");
    if (!stmt || stmt->Bind(1, key).Step() != Database::StepResult::Row) return std::nullopt;
    text = stmt->Text(0);
  }
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    LogUndecodable(key, "not JSON");
    return std::nullopt;
  }
  return json;
}

void SaveStore::LogMistyped(std::string_view key) {
  Log::Debugf("[SaveStore] \"{}\" holds a value of another type; using the default", key);
}

void SaveStore::LogUndecodable(std::string_view key, std::string_view why) {
  Log::Warningf("[SaveStore] \"{}\" cannot be decoded ({}); using the default", key, why);
}

bool SaveStore::Exists(std::string_view key) const {
  auto session = database_->Lock();
  auto stmt = session.Prepare("SELECT 1 FROM save_values WHERE key = ?1");
  return stmt && stmt->Bind(1, key).Step() == Database::StepResult::Row;
}

bool SaveStore::Delete(std::string_view key) {
  auto session = database_->Lock();
  auto stmt = session.Prepare("DELETE FROM save_values WHERE key = ?1");
  if (stmt && stmt->Bind(1, key).Run()) return true;
  Log::Errorf("[SaveStore] Cannot delete \"{}\"", key);
  return false;
}

// Images

std::optional<std::vector<std::uint8_t>> SaveStore::EncodePng(const Image& image) {
  if (!image.Valid()) {
    Log::Errorf("[SaveStore] Cannot encode an image of {} x {} with {} bytes", image.width,
                image.height, image.rgba.size());
    return std::nullopt;
  }
  InitPng();
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    Log::Errorf("[SaveStore] Cannot make a surface: {}", SDL_GetError());
    return std::nullopt;
  }
  const size_t row = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                image.rgba.data() + static_cast<size_t>(y) * row, row);
  }
  std::vector<std::uint8_t> bytes;
  SDL_RWops* stream = VectorStream::Open(bytes);
  if (stream == nullptr) return std::nullopt;
  const int rc = IMG_SavePNG_RW(surface.get(), stream, /*freedst=*/1);
  if (rc != 0 || bytes.empty()) {
    Log::Errorf("[SaveStore] Cannot encode a PNG: {}", SDL_GetError());
    return std::nullopt;
  }
  return bytes;
}

std::optional<Image> SaveStore::DecodePng(const std::vector<std::uint8_t>& bytes) {
  // Signature, then the IHDR chunk (length, type, width, height) at its fixed place.
  if (bytes.size() < 24 || bytes.size() > static_cast<size_t>(INT32_MAX) ||
      std::memcmp(bytes.data(), kPngSignature, 8) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    Log::Warning("[SaveStore] Not a PNG image");
    return std::nullopt;
  }
  const std::uint32_t width = ReadBigEndian32(bytes.data() + 16);
  const std::uint32_t height = ReadBigEndian32(bytes.data() + 20);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      std::uint64_t{width} * height > kMaxPixels) {
    Log::Warningf("[SaveStore] Refusing a PNG image of {} x {}", width, height);
    return std::nullopt;
  }
  InitPng();
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return std::nullopt;
  SurfacePtr loaded(IMG_LoadPNG_RW(stream));
  SDL_RWclose(stream);
  if (!loaded) {
    Log::Warningf("[SaveStore] Cannot decode a PNG image: {}", SDL_GetError());
    return std::nullopt;
  }
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    Log::Warningf("[SaveStore] Cannot convert a PNG image: {}", SDL_GetError());
    return std::nullopt;
  }
  Image image;
  image.width = rgba->w;
  image.height = rgba->h;
  const size_t row = static_cast<size_t>(image.width) * 4;
  image.rgba.resize(row * static_cast<size_t>(image.height));
  if (SDL_LockSurface(rgba.get()) != 0) return std::nullopt;
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(image.rgba.data() + static_cast<size_t>(y) * row,
                static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
  }
  SDL_UnlockSurface(rgba.get());
  return image;
}

bool SaveStore::SaveImage(const std::filesystem::path& path, const Image& image) {
  auto bytes = EncodePng(image);
  if (!bytes) {
    Log::Errorf("[SaveStore] Cannot save the image {}", path.string());
    return false;
  }
  return AtomicFile::Write(path, *bytes);
}

std::optional<Image> SaveStore::LoadImage(const std::filesystem::path& path) {
  auto bytes = AtomicFile::Read(path);
  if (!bytes) return std::nullopt;
  auto image = DecodePng(*bytes);
  if (!image) Log::Warningf("[SaveStore] Cannot load the image {}", path.string());
  return image;
}

}  // namespace engine
