#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "engine/text/FontTable.h"

struct _TTF_Font;  // SDL_ttf's font type

namespace engine {

// Open fonts by (file, face, style), set to the pixel size asked for, shared by layout and
// drawing. Bounded: the least recently used font is closed when more than `capacity` are open.
class FontLibrary {
 public:
  explicit FontLibrary(const FontTable& table = FontTable::Default(), size_t capacity = 48);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  const FontTable& Table() const { return table_; }
  bool Ready() const { return ready_; }
  // The open font, or null (logged once per file) when the file cannot be opened.
  _TTF_Font* Get(const FontFace& face, int size, int style);
  // Whether `face` has a glyph for `codepoint` (at any size).
  bool HasGlyph(const FontFace& face, char32_t codepoint);
  size_t OpenCount() const { return fonts_.size(); }

 private:
  struct Entry {
    _TTF_Font* font;
    std::list<std::string>::iterator lru;
    int size;
  };
  const FontTable& table_;
  size_t capacity_;
  bool ready_ = false;
  std::unordered_map<std::string, Entry> fonts_;
  std::list<std::string> lru_;  // most recent first
  std::unordered_map<std::string, bool> failed_;
  std::unordered_map<std::string, std::unordered_map<char32_t, bool>> glyphs_;
};

}  // namespace engine
