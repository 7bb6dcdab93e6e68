#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Renderer;
class TextSystem;

// A label. Rich text (bold, italic, underline, colour and size tags) unless richText is off
// (outside text such as nicknames shows its tags as typed). The font is a font resource;
// left empty it follows the current language (the text layer's table), as does the
// paragraph direction unless rightToLeft is set. Best fit picks the largest size between
// minSize and maxSize that fits the rectangle; without it a text that does not fit at
// fontSize is set at the largest size down to minSize that does. maxLineLength > 0 breaks
// lines at spaces so that none holds more characters than that.
class Text : public Graphic {
 public:
  std::string text;
  std::string font;  // empty: the current language's font
  float fontSize = 32;
  int style = kStyleNormal;
  TextAlign alignment = TextAlign::UpperLeft;
  bool richText = true;
  bool wrap = true;
  float lineSpacing = 1;
  bool bestFit = false;
  float minSize = 10;
  float maxSize = 40;
  int maxLineLength = 0;
  std::optional<bool> rightToLeft;

  Text() { raycastTarget = false; }

  void SetText(std::string value) { text = std::move(value); }

  // The settings the text is set with now (language font and direction resolved).
  TextSettings Settings(const Localization* localization) const;
  // The text as laid out (after the line-length breaks).
  std::string DisplayText() const;
  std::shared_ptr<const TextLayout> Layout(TextSystem& text, const Localization* localization,
                                           float width, float height) const;

  void Draw(UiDrawContext& context, const RectF& rect) override;

 private:
  // What the last layout drawn was made from: an unchanged label is drawn without a lookup.
  struct Drawn {
    const TextSystem* system = nullptr;
    std::string text;
    int maxLineLength = 0;
    TextSettings settings;
    float width = 0;
    float height = 0;
    std::shared_ptr<const TextLayout> layout;
    // The pictures of its runs, for this renderer at this scale.
    const Renderer* renderer = nullptr;
    float scale = 0;
    std::vector<TexturePtr> runs;
  };
  Drawn drawn_;
};

// Breaks `text` at spaces so that no line holds more than `maxChars` characters (tags of rich
// text do not count); a single longer word stays whole. Existing line breaks are kept.
std::string BreakLines(std::string_view text, int maxChars, bool richText);

}  // namespace engine
