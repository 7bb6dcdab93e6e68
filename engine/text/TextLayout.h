#pragma once

#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/text/FontTable.h"
#include "engine/text/RichText.h"
#include "engine/text/Unicode.h"

namespace engine {

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// How a text is set.
struct TextSettings {
  std::string font = std::string(FontTable::kDefaultResource);  // a font resource
  float size = 32;                                              // design pixels
  int style = kStyleNormal;  // TextStyle flags for the whole text
  Color color = colors::kWhite;
  TextAlign align = TextAlign::UpperLeft;
  bool richText = true;   // false: tags are shown as typed (outside text)
  bool wrap = true;       // break lines at the box width
  float lineSpacing = 1;  // multiple of the font's line height
  bool bestFit = false;   // the largest whole size in [minSize, maxSize] that fits
  float minSize = 10;
  float maxSize = 40;
  // Without best fit: a text that does not fit at `size` is set at the largest whole size
  // down to minSize that fits.
  bool shrinkToFit = false;
  bool rightToLeft = false;  // paragraph direction (Arabic, Persian)
  std::string language;      // the text's language code, for the rules of line breaking

  friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

// A stretch of one line set with one font, size, style, colour and direction. Right-to-left
// runs keep their text in reading order; shaping puts the glyphs in visual order.
struct TextRun {
  std::string text;
  const FontFace* face = nullptr;
  int size = 0;
  int style = kStyleNormal;
  Color color;
  bool rightToLeft = false;
  unicode::Script script = unicode::Script::Common;
  float x = 0;  // from the line's left edge
  float width = 0;
  float ascent = 0;   // the font's, above the baseline
  float descent = 0;  // the font's, below the baseline (positive)
  // How far the glyphs reach above and below the baseline (positive up and down).
  float inkAbove = 0;
  float inkBelow = 0;
};

struct TextLine {
  std::vector<TextRun> runs;  // in visual order, left to right
  float x = 0;                // from the box's left edge (alignment applied)
  float y = 0;                // top, from the box's top edge
  float width = 0;
  float height = 0;
  float ascent = 0;    // baseline, from the line's top
  float inkAbove = 0;  // the glyphs' reach above and below the baseline
  float inkBelow = 0;
};

// A laid-out text in a box of `boxWidth` x `boxHeight` (0 = unbounded).
struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // all lines
  int fontSize = 0;  // the size used (after best fit)
  // Within the box: no line wider than the box, no glyph above or below it, and no word cut
  // because it was wider than a line.
  bool fits = true;
  bool wordsCut = false;
  float boxWidth = 0;
  float boxHeight = 0;
  // Characters that no font of the text layer can draw (each once, in text order).
  std::u32string missingGlyphs;

  // The text of each line in reading order of its runs, joined (for tests and logs).
  std::vector<std::string> LineTexts() const;
};

}  // namespace engine
