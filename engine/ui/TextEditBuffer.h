#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Which characters a single-line text field accepts.
enum class ContentType {
  Standard,       // any printable character
  IntegerNumber,  // digits, one leading '-'
  DecimalNumber,  // digits, one leading '-', one '.'
  Alphanumeric,   // ASCII letters and digits
};

// The text of a single-line input field with its caret and selection, counted in characters
// (code points). Every insertion goes through the content type, an optional extra filter
// and the character limit; control characters (line breaks included) are never accepted.
class TextEditBuffer {
 public:
  // Extra per-character check: (character, text so far, insert position) -> accept.
  using CharFilter = std::function<bool(char32_t, const std::u32string&, size_t)>;

  const std::string& Text() const { return utf8_; }
  size_t Length() const { return text_.size(); }
  // Replaces the whole text (filtered and cut to the limit); the caret goes to the end.
  void SetText(std::string_view utf8);

  void SetCharacterLimit(int limit);  // 0 or less: no limit
  int CharacterLimit() const { return limit_; }
  void SetContentType(ContentType type) { type_ = type; }
  ContentType GetContentType() const { return type_; }
  void SetCharFilter(CharFilter filter) { filter_ = std::move(filter); }

  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::string SelectedText() const;
  // The text before the caret, UTF-8 (for placing the caret on screen).
  std::string TextBefore(size_t position) const;

  // Typing and pasting: replaces the selection by the accepted characters of `utf8`.
  // Returns whether the text changed.
  bool Insert(std::string_view utf8);
  bool Backspace();
  bool DeleteForward();
  std::string CutSelection();

  // Caret movement; with `extend` the selection grows from its anchor.
  void SetCaret(size_t position, bool extend = false);
  void MoveLeft(bool extend = false);
  void MoveRight(bool extend = false);
  void MoveHome(bool extend = false) { SetCaret(0, extend); }
  void MoveEnd(bool extend = false) { SetCaret(text_.size(), extend); }
  void SelectAll();

 private:
  bool Accepts(char32_t c, size_t position) const;
  bool EraseSelection();
  void Sync() { utf8Dirty_ = true, Refresh(); }
  void Refresh();

  std::u32string text_;
  std::string utf8_;
  bool utf8Dirty_ = false;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  int limit_ = 0;
  ContentType type_ = ContentType::Standard;
  CharFilter filter_;
};

}  // namespace engine
