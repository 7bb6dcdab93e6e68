/*
 * Turns filter text into key and literal pairs and tests a room's properties against them. Parse
 * drives a Cursor that moves forward over the text, and a token that does not fit ends the parse
 * with no result. Matches works on the stored pairs alone, so one parsed filter can be tested
 * against many rooms.
 */
#include "hosted/realtime/LobbyFilter.h"

#include <algorithm>
#include <string>

namespace hosted::realtime {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsKeyStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsKeyChar(char c) {
  return IsKeyStart(c) || (c >= '0' && c <= '9');
}

// Holds a view, not a copy, so the text must outlive the cursor. pos_ stays at or below
// text_.size(), which keeps the subtraction in And() from wrapping.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  // Skips blanks; returns how many were skipped.
  std::size_t SkipSpaces() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsSpace(text_[pos_])) ++pos_;
    return pos_ - start;
  }
  bool Key(std::string& out) {
    if (!IsKeyStart(Peek())) return false;
    const std::size_t start = pos_;
    while (!AtEnd() && IsKeyChar(text_[pos_])) ++pos_;
    out.assign(text_.substr(start, pos_ - start));
    return true;
  }
  bool Char(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // The literal runs to the next quote. There is no escape, so it cannot contain a quote; an empty
  // literal is accepted.
  bool Literal(std::string& out) {
    if (!Char('"')) return false;
    const std::size_t end = text_.find('"', pos_);
    if (end == std::string_view::npos) return false;
    out.assign(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }
  // The keyword AND in any case, followed by at least one blank.
  bool And() {
    // Four characters are needed, the three letters and the blank after them, so ANDX is not taken
    // for the keyword.
    if (text_.size() - pos_ < 4) return false;
    const std::string_view word = text_.substr(pos_, 3);
    const bool isAnd = (word[0] == 'A' || word[0] == 'a') && (word[1] == 'N' || word[1] == 'n') &&
                       (word[2] == 'D' || word[2] == 'd');
    if (!isAnd || !IsSpace(text_[pos_ + 3])) return false;
    pos_ += 3;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<LobbyFilter> LobbyFilter::Parse(std::string_view text) {
  LobbyFilter filter;
  Cursor c(text);
  c.SkipSpaces();
  if (c.AtEnd()) return filter;
  while (true) {
    Condition cond;
    if (!c.Key(cond.key)) return std::nullopt;
    c.SkipSpaces();
    if (!c.Char('=')) return std::nullopt;
    c.SkipSpaces();
    if (!c.Literal(cond.literal)) return std::nullopt;
    filter.conditions_.push_back(std::move(cond));
    // With a limit of 32, the 33rd condition ends the parse.
    if (filter.conditions_.size() > kMaxConditions) return std::nullopt;
    c.SkipSpaces();
    if (c.AtEnd()) return filter;
    if (!c.And()) return std::nullopt;
    c.SkipSpaces();
  }
}

bool LobbyFilter::Matches(const RoomProperties& properties,
                          const std::vector<std::string>& exposedKeys) const {
  // All conditions must hold, so a key given twice with different literals matches no room.
  for (const auto& cond : conditions_) {
    if (std::find(exposedKeys.begin(), exposedKeys.end(), cond.key) == exposedKeys.end()) {
      return false;
    }
    auto it = properties.find(cond.key);
    if (it == properties.end()) return false;
    // An integer 2 becomes the text 2, which equals the literal 2 but not 02.
    const std::string value = std::holds_alternative<std::string>(it->second)
                                  ? std::get<std::string>(it->second)
                                  : std::to_string(std::get<std::int32_t>(it->second));
    if (value != cond.literal) return false;
  }
  return true;
}

}  // namespace hosted::realtime
