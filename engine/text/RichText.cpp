/*
 * Splits text with angle-bracket tags into spans that each carry the style in force. ParseRichText
 * walks the text once, keeping a stack of open tags; a tag it accepts ends the current span, and
 * StyleOf works out the next style from the whole stack. Whatever is not accepted, including a
 * closing tag with nothing to close, stays in the text as typed. Tags still open at the end need
 * no closing.
 */
#include "engine/text/RichText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

enum class TagKind { Bold, Italic, Underline, Color, Size };

// Only the value belonging to `kind` is set; a Size tag has either `size` or `sizeScale`, not
// both.
struct OpenTag {
  TagKind kind;
  std::optional<Color> color;
  std::optional<float> size;
  std::optional<float> sizeScale;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which bytes of UTF-8 text can be where char is
  // signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// "24px" gives 24, and "150%" gives 150 with `percent` set. The upper limit of 1000 is checked on
// the bare number, so a percentage can reach ten times the size.
std::optional<float> ParseSize(std::string_view v, bool& percent) {
  percent = !v.empty() && v.back() == '%';
  if (percent) v.remove_suffix(1);
  if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
  float value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The number must use up the whole value, so "12abc" fails. from_chars also accepts "inf" and
  // "nan", and a NaN would pass both range comparisons, hence isfinite.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value) || value <= 0 ||
      value > 1000) {
    return std::nullopt;
  }
  return value;
}

// Reads the tag body between '<' and '>'; nullopt when it is not a tag we know.
std::optional<OpenTag> ParseOpen(std::string_view body) {
  const size_t eq = body.find('=');
  // Names are not trimmed, so "<b >" is not a tag and remains visible.
  const std::string name = Lower(body.substr(0, eq));
  const std::string_view value = eq == std::string_view::npos ? "" : Unquote(body.substr(eq + 1));
  if (eq == std::string_view::npos) {
    if (name == "b") return OpenTag{TagKind::Bold, {}, {}, {}};
    if (name == "i") return OpenTag{TagKind::Italic, {}, {}, {}};
    if (name == "u") return OpenTag{TagKind::Underline, {}, {}, {}};
    return std::nullopt;
  }
  if (name == "color") {
    if (auto color = ParseColor(value)) return OpenTag{TagKind::Color, color, {}, {}};
    return std::nullopt;
  }
  if (name == "size") {
    bool percent = false;
    const auto size = ParseSize(value, percent);
    if (!size) return std::nullopt;
    if (percent) return OpenTag{TagKind::Size, {}, {}, *size / 100};
    return OpenTag{TagKind::Size, {}, size, {}};
  }
  return std::nullopt;
}

std::optional<TagKind> ParseClose(std::string_view body) {
  if (body.empty() || body[0] != '/') return std::nullopt;
  const std::string name = Lower(body.substr(1));
  if (name == "b") return TagKind::Bold;
  if (name == "i") return TagKind::Italic;
  if (name == "u") return TagKind::Underline;
  if (name == "color") return TagKind::Color;
  if (name == "size") return TagKind::Size;
  return std::nullopt;
}

TextSpan StyleOf(const std::vector<OpenTag>& open) {
  TextSpan span;
  // Tags are applied from outermost to innermost: style bits add up, while an inner color replaces
  // the outer one.
  for (const auto& tag : open) {
    switch (tag.kind) {
      case TagKind::Bold:
        span.style |= kStyleBold;
        break;
      case TagKind::Italic:
        span.style |= kStyleItalic;
        break;
      case TagKind::Underline:
        span.style |= kStyleUnderline;
        break;
      case TagKind::Color:
        span.color = tag.color;
        break;
      case TagKind::Size:
        // Both fields are overwritten together, so "<size=20><size=50%>" leaves no pixel size and
        // a scale of 0.5; nested percentages do not multiply.
        span.size = tag.size;
        span.sizeScale = tag.sizeScale;
        break;
    }
  }
  return span;
}

}  // namespace

std::vector<TextSpan> ParseRichText(std::string_view text, bool markup) {
  std::vector<TextSpan> spans;
  if (!markup) {
    if (!text.empty()) spans.push_back({std::string(text), kStyleNormal, {}, {}, {}});
    return spans;
  }
  std::vector<OpenTag> open;
  TextSpan current = StyleOf(open);
  auto flush = [&] {
    if (!current.text.empty()) spans.push_back(current);
    current = StyleOf(open);
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      // A '<' with another '<' before the next '>' is plain text, so in "a < b <i>" only "<i>" is
      // read as a tag.
      const size_t nextOpen = text.find('<', i + 1);
      if (close != std::string_view::npos &&
          (nextOpen == std::string_view::npos || close < nextOpen)) {
        const std::string_view body = text.substr(i + 1, close - i - 1);
        if (auto tag = ParseOpen(body)) {
          flush();
          open.push_back(*tag);
          // flush restarted the span from the stack before this push, so the style has to be
          // worked out again.
          current = StyleOf(open);
          i = close + 1;
          continue;
        }
        if (auto kind = ParseClose(body)) {
          auto it = open.end();
          while (it != open.begin()) {
            --it;
            if (it->kind == *kind) break;
          }
          // The search can also stop at the outermost tag without a match, or never start on an
          // empty stack.
          if (it != open.end() && it->kind == *kind) {
            flush();
            // The tag may lie under others, which stay open: in "<b><i>x</b>y" the y is italic but
            // no longer bold.
            open.erase(it);
            current = StyleOf(open);
            i = close + 1;
            continue;
          }
        }
      }
    }
    // Copying byte by byte is fine for UTF-8, where '<' and '>' do not occur inside a longer
    // sequence.
    current.text += text[i];
    ++i;
  }
  flush();
  return spans;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  // Tags the parser does not accept are part of the span texts, so "a <x> b" comes back unchanged.
  for (const auto& span : ParseRichText(text)) out += span.text;
  return out;
}

}  // namespace engine
