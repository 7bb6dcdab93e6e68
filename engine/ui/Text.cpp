/*
 * Turns a label's fields into a text layout and draws it. DisplayText applies the line-length
 * breaks and Settings resolves font, language and direction; both feed TextSystem::Layout. Draw
 * keeps the result in drawn_ next to the inputs it was made from, and asks for a new layout when
 * one of them differs. Layout is const and leaves drawn_ alone, so calling it does not disturb
 * what is drawn.
 */
#include "engine/ui/Text.h"

#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/text/FontTable.h"
#include "engine/text/TextSystem.h"
#include "engine/text/Unicode.h"

namespace engine {

namespace {

// Visible characters of a word (code points outside <...> tags when rich).
size_t VisibleLength(std::u32string_view word, bool rich) {
  size_t n = 0;
  bool inTag = false;
  for (char32_t c : word) {
    // The '<' test comes before the count and the '>' test after it, so neither bracket is
    // counted: "<b>Hi</b>" gives 2.
    if (rich && c == '<') inTag = true;
    if (!inTag) ++n;
    if (rich && c == '>') inTag = false;
  }
  return n;
}

}  // namespace

std::string BreakLines(std::string_view text, int maxChars, bool richText) {
  if (maxChars <= 0) return std::string(text);
  const std::u32string all = unicode::Decode(text);
  std::u32string out;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    const std::u32string_view paragraph(all.data() + start, end - start);
    size_t lineLen = 0;
    size_t pos = 0;
    bool firstWord = true;
    // With <=, a trailing space yields one last empty word, so that space is kept or turned into a
    // break instead of vanishing.
    while (pos <= paragraph.size()) {
      size_t space = paragraph.find(U' ', pos);
      if (space == std::u32string_view::npos) space = paragraph.size();
      const std::u32string_view word = paragraph.substr(pos, space - pos);
      const size_t len = VisibleLength(word, richText);
      // The 1 is the space that would join the word to the line. With maxChars 5, "aa bb cc"
      // reaches 2 + 1 + 2 = 5 and stays, then 5 + 1 + 2 = 8 and breaks before "cc".
      if (!firstWord && lineLen + 1 + len > static_cast<size_t>(maxChars)) {
        out.push_back(U'\n');
        lineLen = 0;
      } else if (!firstWord) {
        out.push_back(U' ');
        ++lineLen;
      }
      out.append(word);
      lineLen += len;
      firstWord = false;
      pos = space + 1;
    }
    if (end < all.size()) out.push_back(U'\n');
    start = end + 1;
  }
  return unicode::Encode(out);
}

TextSettings Text::Settings(const Localization* localization) const {
  TextSettings s;
  const std::string language = localization ? localization->CurrentLanguage() : "en";
  s.font = font.empty() ? std::string(FontTable::ResourceForLanguage(language)) : font;
  s.size = fontSize;
  s.style = style;
  // Opacity is applied when drawing, so fades do not invalidate the layout cache.
  s.color = DrawColor();
  s.color.a = 255;
  s.align = alignment;
  s.richText = richText;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  s.bestFit = bestFit;
  s.minSize = minSize;
  s.maxSize = maxSize;
  // A label that does not fit its rectangle at its size is set smaller, down to minSize.
  s.shrinkToFit = true;
  // An explicit false counts as set too, and overrides a right-to-left language.
  s.rightToLeft = rightToLeft.value_or(Localization::IsRightToLeft(language));
  s.language = language;
  return s;
}

std::string Text::DisplayText() const {
  return BreakLines(text, maxLineLength, richText);
}

std::shared_ptr<const TextLayout> Text::Layout(TextSystem& system, const Localization* localization,
                                               float width, float height) const {
  return system.Layout(DisplayText(), Settings(localization), width, height);
}

void Text::Draw(UiDrawContext& context, const RectF& rect) {
  const float alpha = Alpha() * (tint().a / 255.0f);
  // Leaving before the cache check keeps drawn_ as it was, so a label that fades out and back in
  // can reuse its layout.
  if (text.empty() || alpha <= 0) return;
  TextSystem& system = context.Text();
  const TextSettings settings = Settings(context.localization);
  // Of rect only the size is compared, so a label that merely moves keeps its layout. The raw text
  // is compared, which spares an unchanged label the work of BreakLines; maxLineLength then needs
  // its own check.
  if (!drawn_.layout || drawn_.system != &system || drawn_.width != rect.w ||
      drawn_.height != rect.h || drawn_.maxLineLength != maxLineLength || drawn_.text != text ||
      !(drawn_.settings == settings)) {
    // Resetting the whole record also nulls its renderer, so the test further down sees a mismatch
    // and starts the runs afresh.
    drawn_ = Drawn{};
    drawn_.system = &system;
    drawn_.text = text;
    drawn_.maxLineLength = maxLineLength;
    drawn_.settings = settings;
    drawn_.width = rect.w;
    drawn_.height = rect.h;
    drawn_.layout = system.Layout(DisplayText(), settings, rect.w, rect.h);
  }
  Renderer& renderer = context.renderer;
  if (drawn_.renderer != &renderer || drawn_.scale != renderer.ViewScale()) {
    drawn_.renderer = &renderer;
    drawn_.scale = renderer.ViewScale();
    drawn_.runs.clear();
  }
  if (alpha < 1) renderer.PushAlpha(alpha);
  system.Draw(renderer, *drawn_.layout, {rect.x, rect.y}, drawn_.runs);
  if (alpha < 1) renderer.PopAlpha();
}

}  // namespace engine
