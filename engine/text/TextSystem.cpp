#include "engine/text/TextSystem.h"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

using unicode::Direction;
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

// A word, a stretch of spaces or a line break, with everything needed to set it.
struct Token {
  std::u32string text;
  bool space = false;
  bool newline = false;
  bool glued = false;  // continues the word before it (no break allowed in between)
  Direction direction = Direction::Neutral;
  Script script = Script::Common;
  const FontFace* face = nullptr;
  int size = 0;
  int style = kStyleNormal;
  Color color;
  float width = 0;
};

struct Measurer {
  FontLibrary& fonts;

  TTF_Font* Prepare(const FontFace& face, int size, int style, bool rtl, Script script) {
    TTF_Font* font = fonts.Get(face, size, style);
    if (!font) return nullptr;
    TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, unicode::ScriptTag(script));
    return font;
  }
  float Width(const FontFace& face, int size, int style, bool rtl, Script script,
              const std::string& text) {
    if (text.empty()) return 0;
    TTF_Font* font = Prepare(face, size, style, rtl, script);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
  }
  float Width(const Token& t) {
    return Width(*t.face, t.size, t.style, t.direction == Direction::RightToLeft, t.script,
                 unicode::Encode(t.text));
  }
};

// The first face of the primary font and its fallbacks that has every glyph of `text`.
const FontFace* ChooseFace(FontLibrary& fonts, const FontFace& primary, std::u32string_view text) {
  auto covers = [&](const FontFace& face) {
    for (char32_t cp : text) {
      if (unicode::IsFormatCharacter(cp) || unicode::IsSpace(cp)) continue;
      if (!fonts.HasGlyph(face, cp)) return false;
    }
    return true;
  };
  if (covers(primary)) return &primary;
  for (const auto& face : fonts.Table().Fallbacks()) {
    if (covers(face)) return &face;
  }
  return &primary;
}

bool SameRunStyle(const Token& a, const Token& b) {
  return a.face == b.face && a.size == b.size && a.style == b.style && a.color == b.color;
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
      "{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{:08x}\x1f{}{}{}{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", text,
      s.font, s.size, s.style, static_cast<int>(s.align),
      (s.color.r << 24) | (s.color.g << 16) | (s.color.b << 8) | s.color.a, s.richText, s.wrap,
      s.bestFit, s.rightToLeft, s.lineSpacing, s.minSize, s.maxSize, width, height);
  if (auto* cached = layouts_.Find(key)) return *cached;

  TextLayout result;
  if (s.bestFit && s.maxSize >= s.minSize && s.minSize > 0) {
    int lo = static_cast<int>(std::ceil(s.minSize)), hi = static_cast<int>(std::floor(s.maxSize));
    int best = lo;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (LayoutAtSize(text, s, static_cast<float>(mid) / s.size, width, height).fits) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    result = LayoutAtSize(text, s, static_cast<float>(best) / s.size, width, height);
  } else {
    result = LayoutAtSize(text, s, 1.0f, width, height);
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
  const FontFace& primary = fonts_->Table().Resolve(s.font);
  Measurer measure{*fonts_};
  const bool bounded = boxWidth > 0;

  // 1. Spans to tokens.
  std::vector<Token> tokens;
  for (const auto& span : ParseRichText(text, s.richText)) {
    float size = span.size ? *span.size * scale : static_cast<float>(layout.fontSize);
    if (span.sizeScale) size *= *span.sizeScale;
    Token base;
    base.size = std::max(1, static_cast<int>(std::lround(size)));
    base.style = s.style | span.style;
    base.color = span.color.value_or(s.color);
    bool firstOfSpan = true;
    for (char32_t cp : unicode::Decode(span.text)) {
      const bool space = unicode::IsSpace(cp);
      const bool newline = cp == '\n';
      if (cp == '\r') continue;
      Token* last = tokens.empty() ? nullptr : &tokens.back();
      const bool lastIsWord = last && !last->space && !last->newline;
      const Script script = unicode::ScriptOf(cp);
      if (newline) {
        Token t = base;
        t.newline = true;
        tokens.push_back(t);
      } else if (space) {
        if (last && last->space && !firstOfSpan) {
          last->text.push_back(cp);
        } else {
          Token t = base;
          t.space = true;
          t.text.push_back(cp);
          tokens.push_back(t);
        }
      } else {
        const bool attach =
            lastIsWord && !firstOfSpan &&
            (unicode::IsCombining(cp) ||
             (!unicode::BreaksAnywhere(cp) && !unicode::BreaksAnywhere(last->text.back()) &&
              (script == Script::Common || last->script == Script::Common ||
               script == last->script)));
        if (attach) {
          last->text.push_back(cp);
          if (last->script == Script::Common) last->script = script;
        } else {
          Token t = base;
          t.text.push_back(cp);
          t.script = script;
          // A word may go on in another script or style, but not across ideographs.
          t.glued = lastIsWord && !unicode::BreaksAnywhere(cp) &&
                    !unicode::BreaksAnywhere(last->text.back());
          tokens.push_back(t);
        }
      }
      firstOfSpan = false;
    }
  }
  // 2. Direction, font and width of each token.
  for (auto& t : tokens) {
    if (t.newline) continue;
    for (char32_t cp : t.text) {
      const Direction d = unicode::DirectionOf(cp);
      if (d == Direction::RightToLeft) {
        t.direction = d;
        break;
      }
      if (d == Direction::LeftToRight) t.direction = d;
    }
    t.face = t.space ? &primary : ChooseFace(*fonts_, primary, t.text);
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Spaces take the font of the word before them.
    if (tokens[i].space && i > 0 && tokens[i - 1].face) tokens[i].face = tokens[i - 1].face;
    if (!tokens[i].newline) tokens[i].width = measure.Width(tokens[i]);
  }

  // 3. Words wider than the box are cut where a line may end inside them.
  if (bounded && s.wrap) {
    std::vector<Token> cut;
    for (auto& t : tokens) {
      if (t.space || t.newline || t.width <= boxWidth || t.text.size() < 2) {
        cut.push_back(std::move(t));
        continue;
      }
      std::u32string rest = t.text;
      bool first = true;
      while (!rest.empty()) {
        size_t take = rest.size();
        Token piece = t;
        // The longest prefix that fits, cut before a character that may start a line.
        while (take > 1) {
          piece.text = rest.substr(0, take);
          if (measure.Width(piece) <= boxWidth) break;
          --take;
          while (take > 1 && unicode::IsCombining(rest[take])) --take;
        }
        piece.text = rest.substr(0, take);
        piece.width = measure.Width(piece);
        piece.glued = first ? t.glued : false;
        cut.push_back(piece);
        rest.erase(0, take);
        first = false;
      }
    }
    tokens = std::move(cut);
  }

  // 4. Lines: greedy breaking at spaces; glued tokens stay together.
  std::vector<std::vector<Token>> lines(1);
  float lineWidth = 0;
  size_t i = 0;
  while (i < tokens.size()) {
    if (tokens[i].newline) {
      lines.emplace_back();
      lineWidth = 0;
      ++i;
      continue;
    }
    if (tokens[i].space) {
      lines.back().push_back(tokens[i]);
      lineWidth += tokens[i].width;
      ++i;
      continue;
    }
    size_t end = i + 1;
    float wordWidth = tokens[i].width;
    while (end < tokens.size() && tokens[end].glued) wordWidth += tokens[end++].width;
    float trailingSpaces = 0;
    for (auto it = lines.back().rbegin(); it != lines.back().rend() && it->space; ++it) {
      trailingSpaces += it->width;
    }
    const bool hasWord = std::any_of(lines.back().begin(), lines.back().end(),
                                     [](const Token& t) { return !t.space; });
    if (bounded && s.wrap && hasWord && lineWidth + wordWidth > boxWidth + 0.01f) {
      while (!lines.back().empty() && lines.back().back().space) lines.back().pop_back();
      lines.emplace_back();
      lineWidth = 0;
      (void)trailingSpaces;
    }
    for (size_t k = i; k < end; ++k) lines.back().push_back(tokens[k]);
    lineWidth += wordWidth;
    i = end;
  }

  // 5. Runs in visual order, line metrics, alignment.
  const bool rtl = s.rightToLeft;
  TTF_Font* baseFont = fonts_->Get(primary, layout.fontSize, s.style);
  const float baseSkip = baseFont ? static_cast<float>(TTF_FontLineSkip(baseFont)) : s.size;
  const float baseAscent = baseFont ? static_cast<float>(TTF_FontAscent(baseFont)) : s.size;
  float y = 0;
  for (auto& words : lines) {
    // Spaces at the start of a wrapped line are dropped, as are those at its end.
    if (&words != &lines.front()) {
      while (!words.empty() && words.front().space) words.erase(words.begin());
    }
    if (bounded && s.wrap) {
      while (!words.empty() && words.back().space) words.pop_back();
    }
    // Neutral tokens take the direction of their neighbours when both agree, else the
    // paragraph's.
    std::vector<Direction> resolved(words.size());
    for (size_t k = 0; k < words.size(); ++k) {
      if (words[k].direction != Direction::Neutral) {
        resolved[k] = words[k].direction;
        continue;
      }
      Direction before = rtl ? Direction::RightToLeft : Direction::LeftToRight, after = before;
      for (size_t j = k; j-- > 0;) {
        if (words[j].direction != Direction::Neutral) {
          before = words[j].direction;
          break;
        }
      }
      for (size_t j = k + 1; j < words.size(); ++j) {
        if (words[j].direction != Direction::Neutral) {
          after = words[j].direction;
          break;
        }
      }
      resolved[k] =
          before == after ? before : (rtl ? Direction::RightToLeft : Direction::LeftToRight);
    }
    // Runs of one direction and style, in reading order, with their embedding level.
    struct Pending {
      TextRun run;
      int level;
    };
    std::vector<Pending> runs;
    for (size_t k = 0; k < words.size(); ++k) {
      const Token& t = words[k];
      const bool runRtl = resolved[k] == Direction::RightToLeft;
      const int level = rtl ? (runRtl ? 1 : 2) : (runRtl ? 1 : 0);
      if (!runs.empty() && runs.back().level == level && SameRunStyle(words[k - 1], t) &&
          words[k - 1].face == t.face &&
          (runs.back().run.script == t.script || t.script == Script::Common ||
           runs.back().run.script == Script::Common)) {
        runs.back().run.text += unicode::Encode(t.text);
        if (runs.back().run.script == Script::Common) runs.back().run.script = t.script;
        continue;
      }
      TextRun run;
      run.text = unicode::Encode(t.text);
      run.face = t.face;
      run.size = t.size;
      run.style = t.style;
      run.color = t.color;
      run.rightToLeft = runRtl;
      run.script = t.script;
      runs.push_back({std::move(run), level});
    }
    // Reverse every stretch at or above each odd level, highest first.
    int maxLevel = 0;
    for (const auto& p : runs) maxLevel = std::max(maxLevel, p.level);
    for (int level = maxLevel; level >= 1; --level) {
      size_t k = 0;
      while (k < runs.size()) {
        if (runs[k].level < level) {
          ++k;
          continue;
        }
        size_t end = k;
        while (end < runs.size() && runs[end].level >= level) ++end;
        std::reverse(runs.begin() + static_cast<long>(k), runs.begin() + static_cast<long>(end));
        k = end;
      }
    }
    TextLine line;
    float lineSkip = 0;
    for (auto& p : runs) {
      TextRun& run = p.run;
      run.width =
          measure.Width(*run.face, run.size, run.style, run.rightToLeft, run.script, run.text);
      TTF_Font* font = fonts_->Get(*run.face, run.size, run.style);
      run.ascent = font ? static_cast<float>(TTF_FontAscent(font)) : static_cast<float>(run.size);
      run.x = line.width;
      line.width += run.width;
      line.ascent = std::max(line.ascent, run.ascent);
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
    layout.lines.push_back(std::move(line));
  }
  layout.height = y;
  layout.fits = (boxHeight <= 0 || layout.height <= boxHeight + 0.01f) &&
                (!bounded || layout.width <= boxWidth + 0.01f);

  // Alignment inside the box (an unbounded side aligns to the text itself).
  const float w = bounded ? boxWidth : layout.width;
  const float h = boxHeight > 0 ? boxHeight : layout.height;
  const int a = static_cast<int>(s.align);
  const int column = a % 3, row = a / 3;
  const float top = row == 0 ? 0 : row == 1 ? (h - layout.height) / 2 : h - layout.height;
  for (auto& line : layout.lines) {
    line.x = column == 0 ? 0 : column == 1 ? (w - line.width) / 2 : w - line.width;
    line.y += top;
  }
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
