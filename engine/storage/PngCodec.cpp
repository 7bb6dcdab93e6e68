/*
 * Turns an Image into PNG bytes and picture bytes back into an Image, with an SDL surface as the
 * middle form in both directions. Encoding copies the rows into a surface and lets SDL_image save
 * it into a VectorStream, which grows a byte vector. DecodePng puts a signature check in front of
 * DecodeImage, which tests the size a PNG claims before the decoder runs and the size of another
 * format after it. Surfaces are held by SurfacePtr, so an early return frees them, while a stream
 * is closed by the SDL_image call that receives it.
 */
#include "engine/storage/PngCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace engine {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores integers with the most significant byte first, and the shifts give the same result on
// any machine: 00 00 01 00 becomes 256. The caller makes sure that four bytes can be read.
std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

void InitPng() {
  // Threads that arrive together wait here until the first one is done. A failure is logged once,
  // is not retried and is not told to the caller.
  static std::once_flag once;
  std::call_once(once, [] {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
      Log::Errorf("[Image] PNG support is not available: {}", SDL_GetError());
    }
  });
}

// An SDL stream that appends to a byte vector, so PNG encoding needs no file.
struct VectorStream {
  // The stream keeps only the address of `out`, so the vector must outlive it and stay where it
  // is. The callbacks are plain function pointers without captures, which is why their state sits
  // in hidden.unknown.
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
      // The end itself is a legal target, since writing goes on from there. With 100 bytes held,
      // -4 from the end gives 96 and 101 from the start fails. SDL_SetError returns -1, the
      // failure value of a seek.
      if (target < 0 || target > size) return SDL_SetError("seek outside the buffer");
      SetPosition(self, target);
      return target;
    };
    // The stream is for writing only, so a read yields no objects.
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
      auto& bytes = Bytes(self);
      const auto at = static_cast<size_t>(Position(self));
      const size_t length = size * count;
      // Only the part past the end grows the vector: with 10 bytes held and the position at 8, a
      // write of 4 leaves 12. The resize may move the storage, so data() is taken after it.
      if (bytes.size() < at + length) bytes.resize(at + length);
      if (length > 0) std::memcpy(bytes.data() + at, data, length);
      SetPosition(self, static_cast<Sint64>(at + length));
      // SDL counts objects here, not bytes.
      return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
      // Frees the stream alone; the vector belongs to whoever called Open.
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

bool HasPngSignature(std::span<const std::uint8_t> bytes) {
  // The length is tested first, so memcmp does not read past a short input.
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
}

// The 64-bit parameters keep the product of two 32-bit sides from wrapping. Under the default
// limits 16384 x 1024 just passes, being 4096 * 4096 pixels, and 16384 x 1025 does not.
bool WithinLimits(std::uint64_t width, std::uint64_t height, const ImageLimits& limits) {
  return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
         width * height <= limits.maxPixels;
}

// The signature, then the IHDR chunk (length, type, width, height) at its fixed place.
bool PngHeaderWithinLimits(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  // Bytes 0-7 are the signature, 8-11 the chunk length, 12-15 its type, 16-19 the width and 20-23
  // the height, so 24 bytes are the least that can be checked.
  if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    Log::Warning("[Image] Not a PNG image");
    return false;
  }
  const std::uint32_t width = ReadBigEndian32(bytes.data() + 16);
  const std::uint32_t height = ReadBigEndian32(bytes.data() + 20);
  if (!WithinLimits(width, height, limits)) {
    Log::Warningf("[Image] Refusing a PNG image of {} x {}", width, height);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image) {
  if (!image.Valid()) {
    Log::Errorf("[Image] Cannot encode an image of {} x {} with {} bytes", image.width,
                image.height, image.rgba.size());
    return std::nullopt;
  }
  InitPng();
  // RGBA32 means the bytes R, G, B, A in memory on either byte order, which is the layout of
  // Image, so whole rows can be copied unchanged.
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    Log::Errorf("[Image] Cannot make a surface: {}", SDL_GetError());
    return std::nullopt;
  }
  const size_t row = static_cast<size_t>(image.width) * 4;
  // Rows are copied one by one because the surface may pad them: its pitch can be larger than
  // width * 4.
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                image.rgba.data() + static_cast<size_t>(y) * row, row);
  }
  std::vector<std::uint8_t> bytes;
  SDL_RWops* stream = VectorStream::Open(bytes);
  if (stream == nullptr) return std::nullopt;
  // With freedst set the call closes the stream, so it must not be touched afterwards; `bytes`
  // lives on and holds the result.
  const int rc = IMG_SavePNG_RW(surface.get(), stream, /*freedst=*/1);
  if (rc != 0 || bytes.empty()) {
    Log::Errorf("[Image] Cannot encode a PNG: {}", SDL_GetError());
    return std::nullopt;
  }
  return bytes;
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  if (!HasPngSignature(bytes)) {
    Log::Warning("[Image] Not a PNG image");
    return std::nullopt;
  }
  return DecodeImage(bytes, limits);
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  // SDL takes the length as an int, so anything longer than INT32_MAX is turned away before the
  // cast below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    Log::Warningf("[Image] Cannot decode {} bytes as a picture", bytes.size());
    return std::nullopt;
  }
  const bool png = HasPngSignature(bytes);
  if (png && !PngHeaderWithinLimits(bytes, limits)) return std::nullopt;
  InitPng();
  // The stream reads the caller's memory without a copy, so `bytes` must stay alive until the load
  // returns; freesrc then closes the stream.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return std::nullopt;
  SurfacePtr loaded(IMG_Load_RW(stream, /*freesrc=*/1));
  if (!loaded) {
    Log::Warningf("[Image] Cannot decode a picture: {}", IMG_GetError());
    return std::nullopt;
  }
  if (!png && !WithinLimits(static_cast<std::uint64_t>(loaded->w),
                            static_cast<std::uint64_t>(loaded->h), limits)) {
    Log::Warningf("[Image] Refusing a picture of {} x {}", loaded->w, loaded->h);
    return std::nullopt;
  }
  // The decoder may hand back a palette or three-byte pixels; the conversion makes a second
  // surface with four bytes per pixel, as Image needs.
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    Log::Warningf("[Image] Cannot convert a picture: {}", SDL_GetError());
    return std::nullopt;
  }
  Image image;
  image.width = rgba->w;
  image.height = rgba->h;
  const size_t row = static_cast<size_t>(image.width) * 4;
  image.rgba.resize(row * static_cast<size_t>(image.height));
  // SDL asks for the lock before the pixels of some surfaces may be read. Nothing may return
  // between here and the unlock.
  if (SDL_LockSurface(rgba.get()) != 0) return std::nullopt;
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(image.rgba.data() + static_cast<size_t>(y) * row,
                static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
  }
  SDL_UnlockSurface(rgba.get());
  return image;
}

bool WritePngFile(const std::filesystem::path& path, const Image& image) {
  // The picture is encoded in memory before the file is touched, so a failed encode leaves an
  // existing file as it was.
  auto bytes = EncodePng(image);
  if (!bytes) {
    Log::Errorf("[Image] Cannot write the picture {}", path.string());
    return false;
  }
  return AtomicFile::Write(path, *bytes);
}

}  // namespace engine
