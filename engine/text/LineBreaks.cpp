/*
 * Finds line ends in two passes: libunibreak applies the general rules to the whole text, then
 * libthai's dictionary adds word breaks inside each Thai stretch. The second pass only raises None
 * to Allowed, so it cannot weaken a mandatory break. IsClusterBoundary stands apart from both and
 * looks at just two neighbouring characters. Both libraries are set up once, on first use.
 */
#include "engine/text/LineBreaks.h"

#include <linebreak.h>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/text/Unicode.h"

namespace engine::linebreak {
namespace {

bool IsThai(char32_t cp) {
  return cp >= 0x0E00 && cp <= 0x0E7F;
}

// The joining signs of Devanagari, Bengali, Gurmukhi and Gujarati, and the Thai phinthu.
bool IsVirama(char32_t cp) {
  return cp == 0x094D || cp == 0x09CD || cp == 0x0A4D || cp == 0x0ACD || cp == 0x0E3A;
}

// The Thai word breaker with its dictionary, opened once and used under a lock (it keeps
// state while it works).
class ThaiWords {
 public:
  static ThaiWords& Instance() {
    static ThaiWords words;
    return words;
  }
  // Positions inside `word` (1 .. size-1) before which a Thai word begins.
  std::vector<int> Breaks(std::u32string_view word) {
    std::lock_guard lock(mutex_);
    if (!breaker_) return {};
    // The library wants a zero-terminated wide string. Each Thai character fits one wchar_t, so
    // the positions it returns index `word` directly.
    std::wstring text(word.begin(), word.end());
    std::vector<int> positions(word.size() + 1);
    const int count =
        th_brk_wc_find_breaks(breaker_, reinterpret_cast<const thwchar_t*>(text.c_str()),
                              positions.data(), positions.size());
    // The result is the number of positions filled in; a negative one is taken as no breaks.
    positions.resize(static_cast<size_t>(std::max(0, count)));
    return positions;
  }

 private:
  ThaiWords() : breaker_(th_brk_new(nullptr)) {
    if (!breaker_) Log::Warning("[Text] No Thai word dictionary: Thai lines break at spaces only");
  }
  ~ThaiWords() {
    if (breaker_) th_brk_delete(breaker_);
  }
  std::mutex mutex_;
  ThBrk* breaker_;
};

}  // namespace

std::vector<Break> Opportunities(std::u32string_view text, std::string_view language) {
  std::vector<Break> out(text.size(), Break::None);
  if (text.empty()) return out;
  static std::once_flag once;
  std::call_once(once, [] { init_linebreak(); });
  std::vector<utf32_t> chars(text.begin(), text.end());
  std::vector<char> breaks(text.size());
  // A string_view need not end in a zero, which the C call relies on, hence the copy.
  const std::string lang(language);
  set_linebreaks_utf32(chars.data(), chars.size(), lang.empty() ? nullptr : lang.c_str(),
                       breaks.data());
  for (size_t i = 0; i < text.size(); ++i) {
    out[i] = breaks[i] == LINEBREAK_MUSTBREAK    ? Break::Mandatory
             : breaks[i] == LINEBREAK_ALLOWBREAK ? Break::Allowed
                                                 : Break::None;
  }
  // Thai: the dictionary's word breaks inside each stretch of Thai letters.
  size_t i = 0;
  while (i < text.size()) {
    if (!IsThai(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsThai(text[end])) ++end;
    for (int at : ThaiWords::Instance().Breaks(text.substr(i, end - i))) {
      if (at <= 0 || static_cast<size_t>(at) >= end - i) continue;
      // A word beginning at `at` means the line may end one character earlier: a stretch at 4 with
      // a break at 3 marks character 6.
      const size_t before = i + static_cast<size_t>(at) - 1;
      if (out[before] == Break::None) out[before] = Break::Allowed;
    }
    i = end;
  }
  out.back() = Break::Mandatory;
  return out;
}

bool IsClusterBoundary(std::u32string_view text, size_t i) {
  // Also keeps text[i + 1] below in range.
  if (i + 1 >= text.size()) return true;
  const char32_t here = text[i], next = text[i + 1];
  if (unicode::IsCombining(next) || next == 0x200D || here == 0x200D) return false;
  // A virama joins only within its script: before a Devanagari letter no cut is allowed, before a
  // Latin one it is.
  if (IsVirama(here) && unicode::ScriptOf(next) == unicode::ScriptOf(here)) return false;
  return true;
}

}  // namespace engine::linebreak
