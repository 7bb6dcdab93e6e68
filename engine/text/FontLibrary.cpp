#include "engine/text/FontLibrary.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {

FontLibrary::FontLibrary(const FontTable& table, size_t capacity)
    : table_(table), capacity_(capacity < 1 ? 1 : capacity) {
  ready_ = TTF_Init() == 0;
  if (!ready_) Log::Errorf("[Fonts] Cannot start the font engine: {}", TTF_GetError());
}

FontLibrary::Mapping::~Mapping() {
  if (data) munmap(data, size);
}

std::shared_ptr<FontLibrary::Mapping> FontLibrary::Map(const std::string& file) {
  if (const auto it = mapped_.find(file); it != mapped_.end()) {
    if (std::shared_ptr<Mapping> held = it->second.lock()) return held;
  }
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  std::shared_ptr<Mapping> mapping;
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    void* data = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data != MAP_FAILED) {
      mapping = std::make_shared<Mapping>();
      mapping->data = data;
      mapping->size = static_cast<size_t>(info.st_size);
    }
  }
  close(fd);
  if (mapping) mapped_[file] = mapping;
  return mapping;
}

_TTF_Font* FontLibrary::Open(const FontFace& face, int size, std::shared_ptr<Mapping>& file) {
  file = Map(face.file.string());
  if (file) {
    if (SDL_RWops* source = SDL_RWFromConstMem(file->data, static_cast<int>(file->size))) {
      if (TTF_Font* font = TTF_OpenFontIndexRW(source, 1, size, face.faceIndex)) return font;
    }
    file.reset();
  }
  // Not mappable: FreeType reads the file itself.
  return TTF_OpenFontIndex(face.file.string().c_str(), size, face.faceIndex);
}

FontLibrary::~FontLibrary() {
  for (auto& [key, entry] : fonts_) TTF_CloseFont(entry.font);
  fonts_.clear();
  if (ready_) TTF_Quit();
}

TTF_Font* FontLibrary::Get(const FontFace& face, int size, int style) {
  if (!ready_ || size <= 0) return nullptr;
  const std::string fileKey = face.file.string() + '#' + std::to_string(face.faceIndex);
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
  // One open font per face and style, set to each size asked for: every open font holds its
  // own copy of the face's tables (a few hundred kilobytes), and layouts and pictures of text
  // are cached above this, so sizes change seldom.
  const std::string key = fileKey + '/' + std::to_string(style);
  if (const auto it = fonts_.find(key); it != fonts_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    if (it->second.size != size) {
      if (TTF_SetFontSize(it->second.font, size) != 0) {
        Log::Warningf("[Fonts] Cannot size {} at {}: {}", face.file.string(), size, TTF_GetError());
        return nullptr;
      }
      it->second.size = size;
    }
    return it->second.font;
  }
#else
  const std::string key = fileKey + '@' + std::to_string(size) + '/' + std::to_string(style);
  if (const auto it = fonts_.find(key); it != fonts_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.font;
  }
#endif
  if (failed_.count(fileKey)) return nullptr;
  std::shared_ptr<Mapping> file;
  TTF_Font* font = Open(face, size, file);
  if (!font) {
    Log::Errorf("[Fonts] Cannot open {}: {}", face.file.string(), TTF_GetError());
    failed_[fileKey] = true;
    return nullptr;
  }
  TTF_SetFontStyle(font, style);
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  lru_.push_front(key);
  fonts_[key] = {font, lru_.begin(), size, std::move(file)};
  while (fonts_.size() > capacity_) {
    const std::string oldest = lru_.back();
    lru_.pop_back();
    TTF_CloseFont(fonts_[oldest].font);
    fonts_.erase(oldest);
  }
  return font;
}

bool FontLibrary::HasGlyph(const FontFace& face, char32_t codepoint) {
  auto& known = glyphs_[face.file.string() + '#' + std::to_string(face.faceIndex)];
  if (const auto it = known.find(codepoint); it != known.end()) return it->second;
  TTF_Font* font = Get(face, 16, TTF_STYLE_NORMAL);
  const bool has = font && TTF_GlyphIsProvided32(font, codepoint) != 0;
  known[codepoint] = has;
  return has;
}

}  // namespace engine
