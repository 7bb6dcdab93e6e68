/*
 * Edits one line of text as code points and keeps a UTF-8 copy of it for readers. Each edit
 * changes text_, puts caret_ and anchor_ back within its length, and then calls Sync, without
 * which Text() would return the old string. SetText, typing and pasting share Insert, so they obey
 * the same rules. The selection is the span between anchor_ and caret_, and is empty when they are
 * equal.
 */
#include "engine/ui/TextEditBuffer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/text/Unicode.h"

namespace engine {

namespace {

bool IsDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Line breaks and tabs fall in the first range, so pasting "a\nb" stores "ab".
bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

}  // namespace

void TextEditBuffer::Refresh() {
  if (!utf8Dirty_) return;
  utf8_ = unicode::Encode(text_);
  utf8Dirty_ = false;
}

void TextEditBuffer::SetText(std::string_view utf8) {
  text_.clear();
  // Both indexes must be zero before Insert, which would otherwise see a selection in text that is
  // already gone.
  caret_ = anchor_ = 0;
  Insert(utf8);
  caret_ = anchor_ = text_.size();
  // Insert skips Sync when it accepts nothing, so replacing "abc" with "" would leave "abc" in
  // utf8_ without this call.
  Sync();
}

void TextEditBuffer::SetCharacterLimit(int limit) {
  limit_ = limit;
  if (limit_ > 0 && text_.size() > static_cast<size_t>(limit_)) {
    text_.resize(static_cast<size_t>(limit_));
    caret_ = std::min(caret_, text_.size());
    anchor_ = std::min(anchor_, text_.size());
    Sync();
  }
}

// Judges c against the text as it stands now, so Insert asks again for each character. Text
// already stored is not rechecked when the type or filter changes.
bool TextEditBuffer::Accepts(char32_t c, size_t position) const {
  if (IsControl(c)) return false;
  switch (type_) {
    case ContentType::Standard:
      break;
    case ContentType::IntegerNumber:
      if (c == '-') {
        if (position != 0 || text_.find(U'-') != std::u32string::npos) return false;
      } else if (!IsDigit(c)) {
        return false;
      }
      break;
    case ContentType::DecimalNumber:
      if (c == '-') {
        if (position != 0 || text_.find(U'-') != std::u32string::npos) return false;
      } else if (c == '.') {
        // A point may come first and needs no digits around it, so ".", "-" and "-.5" are all
        // possible contents.
        if (text_.find(U'.') != std::u32string::npos) return false;
      } else if (!IsDigit(c)) {
        return false;
      }
      break;
    case ContentType::Alphanumeric:
      if (!IsDigit(c) && !IsAsciiLetter(c)) return false;
      break;
  }
  // Nothing may go in front of a leading minus sign.
  if (position == 0 && !text_.empty() && text_[0] == '-' &&
      (type_ == ContentType::IntegerNumber || type_ == ContentType::DecimalNumber)) {
    return false;
  }
  return !filter_ || filter_(c, text_, position);
}

// Leaves utf8_ stale; the caller must call Sync when this returns true.
bool TextEditBuffer::EraseSelection() {
  if (!HasSelection()) return false;
  const size_t start = SelectionStart();
  text_.erase(start, SelectionEnd() - start);
  caret_ = anchor_ = start;
  return true;
}

bool TextEditBuffer::Insert(std::string_view utf8) {
  std::u32string incoming = unicode::Decode(utf8);
  // Malformed bytes decode to U+FFFD; they are dropped rather than stored.
  if (std::erase(incoming, U'\uFFFD') > 0) {
    Log::Warning("[InputField] Dropped malformed UTF-8 from typed or pasted text");
  }
  // The selection goes before the limit is tested, which makes room for its replacement. It goes
  // even if no incoming character is then accepted.
  bool changed = EraseSelection();
  for (char32_t c : incoming) {
    // A full buffer ends the loop, while a refused character is only skipped: "1a2" typed into an
    // empty integer field gives "12".
    if (limit_ > 0 && text_.size() >= static_cast<size_t>(limit_)) break;
    if (!Accepts(c, caret_)) continue;
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(caret_), c);
    ++caret_;
    changed = true;
  }
  anchor_ = caret_;
  if (changed) Sync();
  return changed;
}

bool TextEditBuffer::Backspace() {
  if (EraseSelection()) {
    Sync();
    return true;
  }
  if (caret_ == 0) return false;
  text_.erase(caret_ - 1, 1);
  anchor_ = --caret_;
  Sync();
  return true;
}

bool TextEditBuffer::DeleteForward() {
  if (EraseSelection()) {
    Sync();
    return true;
  }
  if (caret_ >= text_.size()) return false;
  text_.erase(caret_, 1);
  Sync();
  return true;
}

std::string TextEditBuffer::SelectedText() const {
  return unicode::Encode(
      std::u32string_view(text_).substr(SelectionStart(), SelectionEnd() - SelectionStart()));
}

std::string TextEditBuffer::TextBefore(size_t position) const {
  return unicode::Encode(std::u32string_view(text_).substr(0, std::min(position, text_.size())));
}

std::string TextEditBuffer::CutSelection() {
  std::string cut = SelectedText();
  if (EraseSelection()) Sync();
  return cut;
}

void TextEditBuffer::SetCaret(size_t position, bool extend) {
  // This clamp lets MoveRight pass caret_ + 1 at the end of the text.
  caret_ = std::min(position, text_.size());
  if (!extend) anchor_ = caret_;
}

void TextEditBuffer::MoveLeft(bool extend) {
  // A plain move only collapses the selection: from 1 to 4, left lands on 1 and MoveRight on 4.
  if (HasSelection() && !extend) {
    SetCaret(SelectionStart());
    return;
  }
  // Zero is tested first because caret_ - 1 would wrap to a huge value, which SetCaret would clamp
  // to the end of the text.
  SetCaret(caret_ == 0 ? 0 : caret_ - 1, extend);
}

void TextEditBuffer::MoveRight(bool extend) {
  if (HasSelection() && !extend) {
    SetCaret(SelectionEnd());
    return;
  }
  SetCaret(caret_ + 1, extend);
}

void TextEditBuffer::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

}  // namespace engine
