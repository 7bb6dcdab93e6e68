#include "engine/text/TextSystem.h"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/text/Bidi.h"
#include "engine/text/LineBreaks.h"

namespace engine {

using unicode::Script;

template <typename V>
V* TextSystem::Lru<V>::Find(const std::string& key) {
  const auto it = map.find(key);
  if (it == map.end()) return nullptr;
  order.splice(order.begin(), order, it->second.second);
  return &it->second.first;
}

template <typename V>
void TextSystem::Lru<V>::Put(const std::string& key, V value) {
  if (auto* existing = Find(key)) {
    *existing = std::move(value);
    return;
  }
  order.push_front(key);
  map.emplace(key, std::make_pair(std::move(value), order.begin()));
  while (map.size() > capacity) {
    map.erase(order.back());
    order.pop_back();
  }
}

std::vector<std::string> TextLayout::LineTexts() const {
  std::vector<std::string> texts;
  for (const auto& line : lines) {
    std::string text;
    for (const auto& run : line.runs) text += run.text;
    texts.push_back(std::move(text));
  }
  return texts;
}

namespace {

// How one character is set (from its rich-text span).
struct CharStyle {
  int size = 0;
  int style = kStyleNormal;
  Color color;
  friend bool operator==(const CharStyle&, const CharStyle&) = default;
};

// One paragraph: its characters, their styles and everything resolved about them.
struct Paragraph {
  std::u32string text;
  std::vector<size_t> style;  // index into the styles of the text, per character
  std::vector<uint8_t> levels;
  uint8_t baseLevel = 0;
  std::vector<Script> scripts;
  std::vector<const FontFace*> faces;
  std::vector<linebreak::Break> breaks;
};

struct Measurer {
  FontLibrary& fonts;
  std::unordered_map<std::string, float> widths{};

  TTF_Font* Prepare(const FontFace& face, int size, int style, bool rtl, Script script) {
    TTF_Font* font = fonts.Get(face, size, style);
    if (!font) return nullptr;
    TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, unicode::ScriptTag(script));
    return font;
  }
  // The shaped width of `text` (one font, one direction).
  float Width(const FontFace& face, int size, int style, bool rtl, Script script,
              const std::string& text) {
    if (text.empty()) return 0;
    const FontFace* facePointer = &face;
    const int fields[] = {size, style, rtl ? 1 : 0, static_cast<int>(script)};
    std::string key(reinterpret_cast<const char*>(&facePointer), sizeof facePointer);
    key.append(reinterpret_cast<const char*>(fields), sizeof fields);
    key += text;
    if (const auto it = widths.find(key); it != widths.end()) return it->second;
    TTF_Font* font = Prepare(face, size, style, rtl, script);
    int w = 0, h = 0;
    const float width =
        font && TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? static_cast<float>(w) : 0.0f;
    widths.emplace(std::move(key), width);
    return width;
  }
};

bool IsWhite(char32_t cp) {
  return unicode::IsSpace(cp) || cp == '\t';
}

// Characters that need no glyph of their own.
bool NeedsNoGlyph(char32_t cp) {
  return IsWhite(cp) || unicode::IsFormatCharacter(cp) || cp < 0x20;
}

// Digits and the arithmetic around them, set in the face's number face where it has one.
std::vector<bool> NumberCharacters(std::u32string_view text) {
  std::vector<bool> number(text.size(), false);
  if (unicode::IsArithmeticOnly(text)) {
    number.assign(text.size(), true);
    return number;
  }
  for (const auto& span : unicode::MathSpans(text)) {
    for (size_t i = span.begin; i < span.end; ++i) number[i] = true;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (unicode::IsEuropeanDigit(text[i])) number[i] = true;
    // 1.5, 1,000, 0:30
    const bool separator = text[i] == '.' || text[i] == ',' || text[i] == ':';
    if (separator && i > 0 && i + 1 < text.size() && unicode::IsEuropeanDigit(text[i - 1]) &&
        unicode::IsEuropeanDigit(text[i + 1])) {
      number[i] = true;
    }
  }
  return number;
}

// Each character's script, with common characters (spaces, punctuation, digits) and marks
// taking the script of the text they stand in.
std::vector<Script> ResolveScripts(std::u32string_view text) {
  std::vector<Script> scripts(text.size(), Script::Common);
  Script last = Script::Common;
  for (size_t i = 0; i < text.size(); ++i) {
    const Script own = unicode::ScriptOf(text[i]);
    if (own != Script::Common) last = own;
    scripts[i] = last;
  }
  // Common characters before the first letter take the script that follows them.
  Script next = Script::Common;
  for (size_t i = text.size(); i-- > 0;) {
    if (scripts[i] == Script::Common) {
      scripts[i] = next;
    } else {
      next = scripts[i];
    }
  }
  return scripts;
}

}  // namespace

TextSystem::TextSystem(std::shared_ptr<FontLibrary> fonts, size_t textureCapacity,
                       size_t layoutCapacity)
    : fonts_(fonts ? std::move(fonts) : std::make_shared<FontLibrary>()) {
  textures_.capacity = std::max<size_t>(1, textureCapacity);
  layouts_.capacity = std::max<size_t>(1, layoutCapacity);
}

TextSystem::~TextSystem() = default;

void TextSystem::ClearCaches() {
  textures_.clear();
  layouts_.clear();
}

std::shared_ptr<const TextLayout> TextSystem::Layout(std::string_view text, const TextSettings& s,
                                                     float width, float height) {
  const std::string key = fmt::format(
      "{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{:08x}\x1f{}{}{}{}{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}",
      text, s.font, s.size, s.style, static_cast<int>(s.align),
      (s.color.r << 24) | (s.color.g << 16) | (s.color.b << 8) | s.color.a, s.richText, s.wrap,
      s.bestFit, s.shrinkToFit, s.rightToLeft, s.lineSpacing, s.minSize, s.maxSize, s.language,
      width, height);
  if (auto* cached = layouts_.Find(key); cached) return *cached;

  // Best fit does without the text's own size: sizes in rich-text tags then scale from the
  // largest size allowed.
  TextSettings settings = s;
  if (s.bestFit && settings.size <= 0) settings.size = s.maxSize;
  // The largest whole size in [lo, hi] whose layout fits (lo when none does). Most texts fit at
  // the largest: it is tried first, then the halves. Each size tried loads its glyphs, so the
  // layout found is kept rather than laid out again.
  auto at = [&](int size) {
    return LayoutAtSize(text, settings, static_cast<float>(size) / settings.size, width, height);
  };
  auto largestFitting = [&](int lo, int hi) {
    if (lo > hi) return at(lo);
    TextLayout fitting = at(hi);
    if (fitting.fits || lo >= hi) return fitting;
    int best = lo;
    bool found = false;
    --hi;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      TextLayout tried = at(mid);
      if (tried.fits) {
        best = mid;
        fitting = std::move(tried);
        found = true;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return found ? fitting : at(best);
  };
  TextLayout result;
  if (s.bestFit && s.maxSize >= s.minSize && s.minSize > 0 && settings.size > 0) {
    result = largestFitting(static_cast<int>(std::ceil(s.minSize)),
                            static_cast<int>(std::floor(s.maxSize)));
  } else {
    result = LayoutAtSize(text, settings, 1.0f, width, height);
    const int floor = static_cast<int>(std::ceil(s.minSize));
    const int size = static_cast<int>(std::lround(s.size));
    if (s.shrinkToFit && !result.fits && floor > 0 && floor < size) {
      result = largestFitting(floor, size - 1);
    }
  }
  auto shared = std::make_shared<const TextLayout>(std::move(result));
  layouts_.Put(key, shared);
  return shared;
}

TextLayout TextSystem::LayoutAtSize(std::string_view text, const TextSettings& s, float scale,
                                    float boxWidth, float boxHeight) {
  TextLayout layout;
  layout.boxWidth = boxWidth;
  layout.boxHeight = boxHeight;
  layout.fontSize = std::max(1, static_cast<int>(std::lround(s.size * scale)));
  const FontTable& table = fonts_->Table();
  const FontFace& primary = table.Resolve(s.font);
  // A script face's numbers: from the Latin face of its weight, or the bold one in bold text.
  const FontFace* numbers = primary.numbers.empty() ? nullptr : &table.Resolve(primary.numbers);
  const FontFace* boldNumbers =
      primary.numbers.empty() ? nullptr : &table.Resolve(FontTable::kDefaultResource);
  Measurer measure{*fonts_};
  const bool bounded = boxWidth > 0;
  const bool wrapping = bounded && s.wrap;

  // 1. Rich-text spans to paragraphs of styled characters.
  std::vector<CharStyle> styles;
  std::vector<Paragraph> paragraphs(1);
  for (const auto& span : ParseRichText(text, s.richText)) {
    float size = span.size ? *span.size * scale : static_cast<float>(layout.fontSize);
    if (span.sizeScale) size *= *span.sizeScale;
    styles.push_back({std::max(1, static_cast<int>(std::lround(size))), s.style | span.style,
                      span.color.value_or(s.color)});
    for (char32_t cp : unicode::Decode(span.text)) {
      if (cp == '\r') continue;
      if (cp == '\n' || cp == 0x2029) {
        paragraphs.emplace_back();
        continue;
      }
      paragraphs.back().text.push_back(cp == '\t' ? U' ' : cp);
      paragraphs.back().style.push_back(styles.size() - 1);
    }
  }

  // 2. Per paragraph: direction levels, scripts, faces and where lines may end.
  std::unordered_map<uint64_t, bool> coverage;  // (face, character) -> has a glyph
  std::unordered_map<const FontFace*, uint64_t> faceNumbers;
  auto covers = [&](const FontFace& face, char32_t cp) {
    if (NeedsNoGlyph(cp)) return true;
    const uint64_t number = faceNumbers.emplace(&face, faceNumbers.size()).first->second;
    const uint64_t key = number << 32 | cp;
    if (const auto it = coverage.find(key); it != coverage.end()) return it->second;
    return coverage.emplace(key, fonts_->HasGlyph(face, cp)).first->second;
  };
  for (auto& p : paragraphs) {
    const size_t n = p.text.size();
    p.baseLevel = bidi::BaseLevel(p.text, s.rightToLeft);
    p.levels = bidi::ParagraphLevels(p.text, s.rightToLeft);
    p.scripts = ResolveScripts(p.text);
    p.breaks = linebreak::Opportunities(p.text, s.language);
    p.faces.assign(n, &primary);
    const std::vector<bool> number = NumberCharacters(p.text);
    size_t i = 0;
    while (i < n) {
      // A stretch of one script (or of numbers) takes the first face that has all of it.
      size_t end = i + 1;
      while (end < n && number[end] == number[i] && p.scripts[end] == p.scripts[i] &&
             (!number[i] || p.style[end] == p.style[i])) {
        ++end;
      }
      std::vector<const FontFace*> candidates;
      if (number[i] && numbers) {
        const bool bold = (styles[p.style[i]].style & kStyleBold) != 0;
        candidates.push_back(bold ? boldNumbers : numbers);
      }
      candidates.push_back(&primary);
      for (const auto& face : table.Fallbacks()) candidates.push_back(&face);
      const FontFace* whole = nullptr;
      for (const FontFace* face : candidates) {
        bool all = true;
        for (size_t k = i; k < end && all; ++k) all = covers(*face, p.text[k]);
        if (all) {
          whole = face;
          break;
        }
      }
      for (size_t k = i; k < end; ++k) {
        if (whole) {
          p.faces[k] = whole;
          continue;
        }
        // None has it all: each cluster takes the first face that has its base character.
        if (k > i && !linebreak::IsClusterBoundary(p.text, k - 1)) {
          p.faces[k] = p.faces[k - 1];
          continue;
        }
        const FontFace* found = nullptr;
        for (const FontFace* face : candidates) {
          if (covers(*face, p.text[k])) {
            found = face;
            break;
          }
        }
        p.faces[k] = found ? found : &primary;
      }
      for (size_t k = i; k < end; ++k) {
        const char32_t cp = p.text[k];
        if (!covers(*p.faces[k], cp) && layout.missingGlyphs.find(cp) == std::u32string::npos) {
          layout.missingGlyphs.push_back(cp);
        }
      }
      i = end;
    }
  }

  // Characters of one style, face, script and level are set together.
  auto sameItem = [](const Paragraph& p, size_t a, size_t b) {
    return p.style[a] == p.style[b] && p.faces[a] == p.faces[b] && p.scripts[a] == p.scripts[b] &&
           p.levels[a] == p.levels[b];
  };
  auto pieceText = [](const Paragraph& p, size_t from, size_t to) {
    std::string out;
    for (size_t k = from; k < to; ++k) {
      if (!unicode::IsBidiControl(p.text[k])) unicode::Append(out, p.text[k]);
    }
    return out;
  };
  // The width of characters [from, to) of a paragraph, each stretch of one item shaped whole.
  auto rangeWidth = [&](const Paragraph& p, size_t from, size_t to) {
    float width = 0;
    size_t k = from;
    while (k < to) {
      size_t end = k + 1;
      while (end < to && sameItem(p, k, end)) ++end;
      const CharStyle& cs = styles[p.style[k]];
      width += measure.Width(*p.faces[k], cs.size, cs.style, p.levels[k] % 2 == 1, p.scripts[k],
                             pieceText(p, k, end));
      k = end;
    }
    return width;
  };
  auto trimEnd = [](const Paragraph& p, size_t from, size_t to) {
    while (to > from && IsWhite(p.text[to - 1])) --to;
    return to;
  };

  // 3. Lines: each as long as fits, ending where a line may end; a word wider than the box is
  // cut between clusters.
  struct LineRange {
    const Paragraph* paragraph;
    size_t begin, end;
  };
  std::vector<LineRange> ranges;
  const float limit = boxWidth + 0.01f;
  for (const auto& p : paragraphs) {
    const size_t n = p.text.size();
    if (n == 0 || !wrapping) {
      ranges.push_back({&p, 0, n});
      continue;
    }
    // The stretches between two places a line may end, each measured once: its width and its
    // width without the spaces at its end. A line's width is nearly their sum (shaping does not
    // reach across a break); the line chosen is then measured whole.
    std::unordered_map<size_t, std::pair<float, float>> units;
    auto unitEnd = [&](size_t from) {
      size_t end = from + 1;
      while (end < n && p.breaks[end - 1] == linebreak::Break::None) ++end;
      return end;
    };
    auto unit = [&](size_t from) {
      auto it = units.find(from);
      if (it == units.end()) {
        const size_t end = unitEnd(from);
        it = units
                 .emplace(from, std::pair{rangeWidth(p, from, end),
                                          rangeWidth(p, from, trimEnd(p, from, end))})
                 .first;
      }
      return it->second;
    };
    size_t start = 0;
    while (start < n) {
      std::vector<size_t> ends;  // the line ends that fit, by the sum of their stretches
      float width = 0;
      for (size_t at = start; at < n;) {
        const auto [full, trimmed] = unit(at);
        if (width + trimmed > limit) break;
        width += full;
        at = unitEnd(at);
        ends.push_back(at);
        if (p.breaks[at - 1] == linebreak::Break::Mandatory) break;
      }
      while (ends.size() > 1 && rangeWidth(p, start, trimEnd(p, start, ends.back())) > limit) {
        ends.pop_back();
      }
      size_t fitEnd = ends.empty() ? start : ends.back();
      if (fitEnd == start) {
        // Not even the first word fits: cut it after the last cluster that does.
        size_t wordEnd = start + 1;
        while (wordEnd < n && p.breaks[wordEnd - 1] == linebreak::Break::None) ++wordEnd;
        size_t cut = start;
        for (size_t k = start + 1; k <= wordEnd; ++k) {
          if (!linebreak::IsClusterBoundary(p.text, k - 1)) continue;
          if (cut > start && rangeWidth(p, start, trimEnd(p, start, k)) > limit) break;
          cut = k;
        }
        fitEnd = std::max(cut, start + 1);
        if (fitEnd < wordEnd) layout.wordsCut = true;
      }
      ranges.push_back({&p, start, fitEnd});
      start = fitEnd;
    }
  }

  // 4. Each line's runs in visual order, its metrics and glyph reach.
  TTF_Font* baseFont = fonts_->Get(primary, layout.fontSize, s.style);
  const float baseSkip = baseFont ? static_cast<float>(TTF_FontLineSkip(baseFont)) : s.size;
  const float baseAscent = baseFont ? static_cast<float>(TTF_FontAscent(baseFont)) : s.size;
  float y = 0;
  std::vector<std::pair<float, float>> lineBlanks;
  for (const auto& range : ranges) {
    const Paragraph& p = *range.paragraph;
    const size_t begin = range.begin;
    // Spaces at the end of a wrapped line are dropped.
    const size_t end = wrapping ? trimEnd(p, begin, range.end) : range.end;
    std::vector<uint8_t> levels(p.levels.begin() + static_cast<long>(begin),
                                p.levels.begin() + static_cast<long>(end));
    bidi::ResetTrailingWhitespace(std::u32string_view(p.text).substr(begin, end - begin), levels,
                                  p.baseLevel);
    struct Piece {
      size_t from, to;
      uint8_t level;
    };
    std::vector<Piece> pieces;
    for (size_t k = begin; k < end;) {
      size_t stop = k + 1;
      while (stop < end && sameItem(p, k, stop) && levels[stop - begin] == levels[k - begin]) {
        ++stop;
      }
      pieces.push_back({k, stop, levels[k - begin]});
      k = stop;
    }
    std::vector<uint8_t> pieceLevels;
    for (const auto& piece : pieces) pieceLevels.push_back(piece.level);
    TextLine line;
    float lineSkip = 0;
    for (size_t index : bidi::VisualOrder(pieceLevels)) {
      const Piece& piece = pieces[index];
      TextRun run;
      run.text = pieceText(p, piece.from, piece.to);
      if (run.text.empty()) continue;
      const CharStyle& cs = styles[p.style[piece.from]];
      run.face = p.faces[piece.from];
      run.size = cs.size;
      run.style = cs.style;
      run.color = cs.color;
      run.rightToLeft = piece.level % 2 == 1;
      run.script = p.scripts[piece.from];
      run.width =
          measure.Width(*run.face, run.size, run.style, run.rightToLeft, run.script, run.text);
      TTF_Font* font = fonts_->Get(*run.face, run.size, run.style);
      run.ascent = font ? static_cast<float>(TTF_FontAscent(font)) : static_cast<float>(run.size);
      run.descent = font ? static_cast<float>(-TTF_FontDescent(font)) : 0.0f;
      if (font) {
        for (size_t k = piece.from; k < piece.to; ++k) {
          int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
          if (NeedsNoGlyph(p.text[k]) ||
              TTF_GlyphMetrics32(font, p.text[k], &minX, &maxX, &minY, &maxY, &advance) != 0) {
            continue;
          }
          run.inkAbove = std::max(run.inkAbove, static_cast<float>(maxY));
          run.inkBelow = std::max(run.inkBelow, static_cast<float>(-minY));
        }
      }
      run.x = line.width;
      line.width += run.width;
      line.ascent = std::max(line.ascent, run.ascent);
      line.inkAbove = std::max(line.inkAbove, run.inkAbove);
      line.inkBelow = std::max(line.inkBelow, run.inkBelow);
      lineSkip = std::max(lineSkip, font ? static_cast<float>(TTF_FontLineSkip(font)) : 0.0f);
      line.runs.push_back(std::move(run));
    }
    if (line.runs.empty()) {
      lineSkip = baseSkip;
      line.ascent = baseAscent;
    }
    line.height = lineSkip * s.lineSpacing;
    line.y = y;
    y += line.height;
    layout.width = std::max(layout.width, line.width);
    // The blank space at the line's left and right ends: spaces may run outside the box (a
    // padded operator keeps its padding outside a right-aligned slot), glyphs may not.
    auto blank = [&](const TextRun& run, bool left) {
      const std::u32string chars = unicode::Decode(run.text);
      const bool fromStart = left != run.rightToLeft;
      size_t count = 0;
      while (count < chars.size() && IsWhite(chars[fromStart ? count : chars.size() - 1 - count])) {
        ++count;
      }
      if (count == chars.size()) return run.width;
      if (count == 0) return 0.0f;
      const std::u32string white(count, U' ');
      return measure.Width(*run.face, run.size, run.style, run.rightToLeft, run.script,
                           unicode::Encode(white));
    };
    std::pair<float, float> blanks{0, 0};
    for (const auto& run : line.runs) {
      const float b = blank(run, true);
      blanks.first += b;
      if (b < run.width) break;
    }
    for (auto it = line.runs.rbegin(); it != line.runs.rend(); ++it) {
      const float b = blank(*it, false);
      blanks.second += b;
      if (b < it->width) break;
    }
    lineBlanks.push_back(blanks);
    layout.lines.push_back(std::move(line));
  }
  layout.height = y;

  // Alignment inside the box (an unbounded side aligns to the text itself).
  const float w = bounded ? boxWidth : layout.width;
  const float h = boxHeight > 0 ? boxHeight : layout.height;
  const int a = static_cast<int>(s.align);
  const int column = a % 3, row = a / 3;
  const float top = row == 0 ? 0 : row == 1 ? (h - layout.height) / 2 : h - layout.height;
  float inkTop = 0, inkBottom = 0;
  bool anyInk = false;
  bool fitsAcross = true;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    TextLine& line = layout.lines[i];
    line.x = column == 0 ? 0 : column == 1 ? (w - line.width) / 2 : w - line.width;
    line.y += top;
    if (line.runs.empty()) continue;
    const auto [blankLeft, blankRight] = lineBlanks[i];
    if (bounded && blankLeft < line.width &&
        (line.x + blankLeft < -0.5f || line.x + line.width - blankRight > boxWidth + 0.5f)) {
      fitsAcross = false;
    }
    const float baseline = line.y + line.ascent;
    inkTop = anyInk ? std::min(inkTop, baseline - line.inkAbove) : baseline - line.inkAbove;
    inkBottom = anyInk ? std::max(inkBottom, baseline + line.inkBelow) : baseline + line.inkBelow;
    anyInk = true;
  }
  // Some slack for rounding: half a pixel across (shaped widths are exact, see above); down, a
  // pixel and the overshoot of round letters below the baseline and above the cap height.
  const float slack = 1 + 0.03f * static_cast<float>(layout.fontSize);
  const bool fitsDown =
      boxHeight <= 0 || !anyInk || (inkTop >= -slack && inkBottom <= boxHeight + slack);
  layout.fits = fitsAcross && fitsDown && !layout.wordsCut;
  return layout;
}

TexturePtr TextSystem::RunTexture(Renderer& renderer, const TextRun& run, int pixelSize) {
  if (textureOwner_ != &renderer) {
    textures_.clear();
    textureOwner_ = &renderer;
  }
  const std::string key =
      fmt::format("{}#{}@{}/{}{}{}\x1f{}", run.face->file.string(), run.face->faceIndex, pixelSize,
                  run.style, run.rightToLeft ? 'r' : 'l', unicode::ScriptTag(run.script), run.text);
  if (auto* cached = textures_.Find(key); cached && *cached && (*cached)->Valid()) return *cached;
  Measurer measure{*fonts_};
  TTF_Font* font = measure.Prepare(*run.face, pixelSize, run.style, run.rightToLeft, run.script);
  if (!font) return nullptr;
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) {
    Log::Warningf("[Text] Cannot render \"{}\": {}", run.text, TTF_GetError());
    return nullptr;
  }
  TexturePtr texture = renderer.CreateTextureFromSurface(surface);
  SDL_FreeSurface(surface);
  if (texture) textures_.Put(key, texture);
  return texture;
}

void TextSystem::Draw(Renderer& renderer, const TextLayout& layout, PointF origin) {
  std::vector<TexturePtr> runs;
  Draw(renderer, layout, origin, runs);
}

void TextSystem::Draw(Renderer& renderer, const TextLayout& layout, PointF origin,
                      std::vector<TexturePtr>& runs) {
  // Runs are rendered at the size they are shown at in the frame, so a frame drawn at a
  // window's size gets sharp text instead of a scaled copy; the layout stays in design units.
  const float scale = renderer.ViewScale();
  size_t index = 0;
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) {
      if (run.text.empty() || run.width <= 0) continue;
      if (runs.size() <= index) runs.resize(index + 1);
      TexturePtr& texture = runs[index++];
      if (!texture || !texture->Valid()) {
        const int pixelSize =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
        texture = RunTexture(renderer, run, pixelSize);
      }
      if (!texture) continue;
      const RectF dest{origin.x + line.x + run.x, origin.y + line.y + (line.ascent - run.ascent),
                       static_cast<float>(texture->Width()) / scale,
                       static_cast<float>(texture->Height()) / scale};
      renderer.DrawTexture(*texture, dest, run.color);
    }
  }
}

void TextSystem::Draw(Renderer& renderer, std::string_view text, const TextSettings& settings,
                      const RectF& box) {
  const auto layout = Layout(text, settings, box.w, box.h);
  Draw(renderer, *layout, {box.x, box.y});
}

}  // namespace engine
