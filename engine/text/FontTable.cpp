/*
 * Maps font resource names to installed Noto files and looks faces up by name. The built-in table
 * is made once, on the first call of Default, and each of its files is looked for on disk at that
 * moment, so a missing one is logged and replaced before anything is drawn. Lookups scan the list
 * in order and compare names exactly, so the first of two equal names wins. ResourceForLanguage
 * only yields a name, which still has to go through Resolve to become a face.
 */
#include "engine/text/FontTable.h"

#include <array>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

// These paths are constructed during static initialization, so Default must not be called from
// another file's static initializer, which may run earlier.
const std::filesystem::path kTrueType = "/usr/share/fonts/truetype/noto";
const std::filesystem::path kOpenType = "/usr/share/fonts/opentype/noto";
constexpr std::string_view kLatinRegular = "NotoSans-Regular.ttf";

// Faces inside NotoSansCJK-*.ttc.
constexpr long kCjkJapanese = 0, kCjkKorean = 1, kCjkSimplifiedChinese = 2;

FontFace Face(std::string resource, const std::filesystem::path& folder, std::string_view file,
              long index = 0) {
  FontFace face{std::move(resource), folder / file, index, false, {}};
  // With an error code the check does not throw; a path that cannot be examined counts as missing.
  std::error_code ec;
  if (!std::filesystem::exists(face.file, ec)) {
    // Keep the resource usable: its characters then come from the fallback faces.
    Log::Warningf("[Fonts] {} is not installed; {} uses {}", face.file.string(), face.resource,
                  kLatinRegular);
    face.file = kTrueType / kLatinRegular;
    // The index belonged to the requested collection. The Latin file holds a single face, so
    // keeping, say, index 2 of a CJK collection would make the open fail.
    face.faceIndex = 0;
  }
  return face;
}

// The Latin faces numbers of the script faces are set in, of the same weight.
constexpr std::string_view kNumbersRegular = "numbers/regular";

// A face of a script of its own: its numbers come from the Latin face of its weight.
FontFace ScriptFace(std::string resource, const std::filesystem::path& folder,
                    std::string_view file, long index = 0) {
  FontFace face = Face(std::move(resource), folder, file, index);
  // The weight is read from the requested file name, not from face.file, which may already be the
  // replacement. A missing NotoSansThai-Bold.ttf is drawn with regular Latin, yet its numbers
  // still come from the bold default face.
  const bool regular = file.find("-Regular") != std::string_view::npos;
  face.numbers = std::string(regular ? kNumbersRegular : FontTable::kDefaultResource);
  return face;
}

}  // namespace

FontTable::FontTable(std::vector<FontFace> faces, std::vector<FontFace> fallbacks)
    : faces_(std::move(faces)), fallbacks_(std::move(fallbacks)) {}

const FontTable& FontTable::Default() {
  // A local static is built once even when several threads arrive together, and it lasts until
  // exit, so a FontLibrary can hold a reference to it.
  static const FontTable table(
      {
          Face("Fonts/Lalezar-Regular", kTrueType, "NotoSans-Bold.ttf"),
          ScriptFace("Fonts/paaymaay_regular", kTrueType, "NotoSansThai-Bold.ttf"),
          ScriptFace("Fonts/Itim-Regular", kTrueType, "NotoSansThai-Regular.ttf"),
          ScriptFace("Fonts/SawarabiGothic-Regular", kOpenType, "NotoSansCJK-Regular.ttc",
                     kCjkJapanese),
          ScriptFace("Fonts/UnJamoDotum", kOpenType, "NotoSansCJK-Regular.ttc", kCjkKorean),
          Face("Fonts/Kramola", kTrueType, "NotoSans-Bold.ttf"),
          ScriptFace("Fonts/BENMO", kOpenType, "NotoSansCJK-Bold.ttc", kCjkSimplifiedChinese),
          ScriptFace("Fonts/KrutiBold", kTrueType, "NotoSansDevanagari-Bold.ttf"),
          ScriptFace("Fonts/MANGAL", kTrueType, "NotoSansDevanagari-Regular.ttf"),
          ScriptFace("Fonts/Amiri-Regular", kTrueType, "NotoNaskhArabic-Regular.ttf"),
          ScriptFace("Fonts/FreeFarsi-Bold", kTrueType, "NotoNaskhArabic-Bold.ttf"),
          Face("Fonts/ERASBD", kTrueType, "NotoSansDisplay-Bold.ttf"),
          Face("Fonts/iCielSoupofJustice", kTrueType, "NotoSansDisplay-Bold.ttf"),
          Face(std::string(kNumbersRegular), kTrueType, kLatinRegular),
      },
      {
          Face("fallback/latin", kTrueType, "NotoSans-Bold.ttf"),
          Face("fallback/arabic", kTrueType, "NotoNaskhArabic-Bold.ttf"),
          Face("fallback/devanagari", kTrueType, "NotoSansDevanagari-Bold.ttf"),
          Face("fallback/thai", kTrueType, "NotoSansThai-Bold.ttf"),
          Face("fallback/cjk", kOpenType, "NotoSansCJK-Bold.ttc", kCjkJapanese),
          Face("fallback/symbols", kTrueType, "NotoSansSymbols2-Regular.ttf"),
      });
  return table;
}

bool FontTable::Knows(std::string_view resource) const {
  for (const auto& face : faces_) {
    // An entry whose file was replaced still counts as known, because its resource name is
    // unchanged.
    if (face.resource == resource) return true;
  }
  return false;
}

const FontFace& FontTable::Resolve(std::string_view resource) const {
  for (const auto& face : faces_) {
    if (face.resource == resource) return face;
  }
  // An unknown name gets the default resource, then the first face when the table lacks that one
  // too.
  for (const auto& face : faces_) {
    if (face.resource == kDefaultResource) return face;
  }
  // At least one of the two lists must hold a face, since front() on an empty vector is undefined.
  // The reference returned lives as long as the table.
  return faces_.empty() ? fallbacks_.front() : faces_.front();
}

std::string_view FontTable::ResourceForLanguage(std::string_view code) {
  // The array size must equal the number of rows. Spare slots would be pairs of empty strings, and
  // an empty code would match one instead of reaching the default.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kByCode{{
      {"th", "Fonts/paaymaay_regular"},
      {"ja", "Fonts/SawarabiGothic-Regular"},
      {"ko", "Fonts/UnJamoDotum"},
      {"ru", "Fonts/Kramola"},
      {"zh", "Fonts/BENMO"},
      {"hi", "Fonts/KrutiBold"},
      {"ar", "Fonts/Amiri-Regular"},
      {"fa", "Fonts/FreeFarsi-Bold"},
  }};
  for (const auto& [c, resource] : kByCode) {
    if (c == code) return resource;
  }
  return kDefaultResource;
}

}  // namespace engine
