#include "engine/text/FontLibrary.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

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

bool FontLibrary::BoldAlready(const FontFace& face, const std::string& fileKey, int size) {
  if (const auto it = boldAlready_.find(fileKey); it != boldAlready_.end()) return it->second;
  TTF_Font* font = Get(face, size, TTF_STYLE_NORMAL);
  if (!font) return false;
  // The font engine emboldens only faces that are not bold themselves: where asking for bold
  // changes no pixel of a sample, the two styles are one font.
  auto sample = [&](int style) {
    TTF_SetFontStyle(font, style);
    return TTF_RenderUTF8_Blended(font, "Hb", SDL_Color{255, 255, 255, 255});
  };
  SDL_Surface* plain = sample(TTF_STYLE_NORMAL);
  SDL_Surface* bold = sample(TTF_STYLE_BOLD);
  TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
  bool same = plain && bold && plain->w == bold->w && plain->h == bold->h &&
              plain->format->format == bold->format->format;
  for (int y = 0; same && y < plain->h; ++y) {
    same = std::memcmp(static_cast<const uint8_t*>(plain->pixels) + y * plain->pitch,
                       static_cast<const uint8_t*>(bold->pixels) + y * bold->pitch,
                       static_cast<size_t>(plain->w) * plain->format->BytesPerPixel) == 0;
  }
  SDL_FreeSurface(plain);
  SDL_FreeSurface(bold);
  boldAlready_[fileKey] = same;
  return same;
}

TTF_Font* FontLibrary::Get(const FontFace& face, int size, int style) {
  if (!ready_ || size <= 0) return nullptr;
  const std::string fileKey = face.file.string() + '#' + std::to_string(face.faceIndex);
  if ((style & TTF_STYLE_BOLD) && BoldAlready(face, fileKey, size)) style &= ~TTF_STYLE_BOLD;
  const std::string styleKey = fileKey + '/' + std::to_string(style) + '@';
  const std::string key = styleKey + std::to_string(size);
  if (const auto it = fonts_.find(key); it != fonts_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.font;
  }
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
  // A few open fonts per face and style, each at a size of its own: setting a font to a new
  // size empties its glyph cache, and a screen's texts are laid out at their design sizes
  // (best fit trying several) and drawn at the window's, so one font set to each size in turn
  // would load every glyph again at each change. More than a few cost memory (every open font
  // holds its own copy of the face's tables, a few hundred kilobytes): past them the least
  // recently used of the face's fonts is set to the new size.
  std::string* oldest = nullptr;
  size_t open = 0;
  for (auto it = lru_.rbegin(); it != lru_.rend(); ++it) {
    if (it->compare(0, styleKey.size(), styleKey) != 0) continue;
    if (!oldest) oldest = &*it;
    ++open;
  }
  if (oldest && open >= kSizesPerFace) {
    auto node = fonts_.extract(*oldest);
    Entry entry = std::move(node.mapped());
    if (TTF_SetFontSize(entry.font, size) != 0) {
      Log::Warningf("[Fonts] Cannot size {} at {}: {}", face.file.string(), size, TTF_GetError());
      lru_.erase(entry.lru);
      TTF_CloseFont(entry.font);
      return nullptr;
    }
    entry.size = size;
    *entry.lru = key;
    lru_.splice(lru_.begin(), lru_, entry.lru);
    return fonts_.emplace(key, std::move(entry)).first->second.font;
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
    const std::string oldestKey = lru_.back();
    lru_.pop_back();
    TTF_CloseFont(fonts_[oldestKey].font);
    fonts_.erase(oldestKey);
  }
  return font;
}

bool FontLibrary::HasGlyph(const FontFace& face, char32_t codepoint) {
  auto& known = glyphs_[face.file.string() + '#' + std::to_string(face.faceIndex)];
  if (const auto it = known.find(codepoint); it != known.end()) return it->second;
  // Any open font of the face will do: which glyphs it has depends on neither size nor style.
  const std::string fileKey = face.file.string() + '#' + std::to_string(face.faceIndex) + '/';
  TTF_Font* font = nullptr;
  for (const std::string& key : lru_) {
    if (key.compare(0, fileKey.size(), fileKey) == 0) {
      font = fonts_.at(key).font;
      break;
    }
  }
  if (!font) font = Get(face, 16, TTF_STYLE_NORMAL);
  const bool has = font && TTF_GlyphIsProvided32(font, codepoint) != 0;
  known[codepoint] = has;
  return has;
}

}  // namespace engine
