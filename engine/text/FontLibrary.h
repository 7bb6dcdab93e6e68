#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/text/FontTable.h"

struct _TTF_Font;  // SDL_ttf's font type

namespace engine {

// Open fonts by (file, face, style) and pixel size, shared by layout and drawing: a few sizes
// of each face and style at once, the least recently used of them set to a new size past that.
// Bold asked of a bold face is its plain style. Bounded: the least recently used font is closed
// when more than `capacity` are open.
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
  static constexpr size_t kSizesPerFace = 4;
  // A font file mapped into memory, shared by the fonts opened from it: FreeType then reads
  // glyphs from memory rather than with a seek and a read per glyph, which a font set to a new
  // size (its glyph cache emptied) does for every glyph again.
  struct Mapping {
    void* data = nullptr;
    size_t size = 0;
    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping();
  };
  struct Entry {
    _TTF_Font* font;
    std::list<std::string>::iterator lru;
    int size;
    std::shared_ptr<Mapping> file;  // outlives the font, which reads from it
  };
  std::shared_ptr<Mapping> Map(const std::string& file);
  _TTF_Font* Open(const FontFace& face, int size, std::shared_ptr<Mapping>& file);
  // Whether bold text in `face` is drawn as plain text (the face is bold itself).
  bool BoldAlready(const FontFace& face, const std::string& fileKey, int size);
  const FontTable& table_;
  size_t capacity_;
  bool ready_ = false;
  std::unordered_map<std::string, Entry> fonts_;
  std::list<std::string> lru_;  // most recent first
  std::unordered_map<std::string, bool> failed_;
  std::unordered_map<std::string, std::weak_ptr<Mapping>> mapped_;
  std::unordered_map<std::string, std::unordered_map<char32_t, bool>> glyphs_;
  std::unordered_map<std::string, bool> boldAlready_;
};

}  // namespace engine
