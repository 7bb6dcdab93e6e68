#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One font file behind a font resource name.
struct FontFace {
  std::string resource;        // the game's resource path, e.g. "Fonts/Lalezar-Regular"
  std::filesystem::path file;  // the installed font file
  long faceIndex = 0;          // face inside a collection (.ttc)
  // Whether the font expects text in a legacy (non-Unicode) encoding. None of the installed
  // fonts does, so callers skip any legacy conversion for them.
  bool legacyEncoded = false;
  // Where the face belongs to a script of its own (Arabic, Devanagari, Thai, CJK): the Latin
  // face of its weight that its digits and arithmetic are set in (bold text takes the bold
  // default face), so that numbers look, stand on the baseline and centre the same in every
  // language. Empty: the face's own.
  std::string numbers;
};

// The game's font resources mapped onto installed Noto fonts, and the faces tried, in order,
// for characters a font lacks. Unknown resources resolve to the default face.
class FontTable {
 public:
  static constexpr std::string_view kDefaultResource = "Fonts/Lalezar-Regular";
  static constexpr std::string_view kNumberShareResource = "Fonts/ERASBD";

  // The built-in table over the system's Noto fonts.
  static const FontTable& Default();
  FontTable(std::vector<FontFace> faces, std::vector<FontFace> fallbacks);

  // The face of `resource`; the default face for unknown resources. Never null.
  const FontFace& Resolve(std::string_view resource) const;
  bool Knows(std::string_view resource) const;
  const std::vector<FontFace>& Faces() const { return faces_; }
  const std::vector<FontFace>& Fallbacks() const { return fallbacks_; }

  // The font resource of a language by its exact code ("th", "ja", "ar", ...); every code
  // outside the game's table of fonts ("en-GB", "vi") gets the default resource.
  static std::string_view ResourceForLanguage(std::string_view code);

 private:
  std::vector<FontFace> faces_;
  std::vector<FontFace> fallbacks_;
};

}  // namespace engine
