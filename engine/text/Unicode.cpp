/*
 * Converts text between UTF-8 and code points, sorts code points into scripts and character kinds,
 * and finds the arithmetic inside a text. Decode produces the UTF-32 form that MathSpans and
 * IsArithmeticOnly read, so span indices count code points, not bytes; Encode turns such text back
 * through Append. The classifiers build on one another: IsCombining includes IsFormatCharacter,
 * which includes IsBidiControl, and the arithmetic functions use ScriptOf and IsCombining to tell
 * a letter x from a multiplication sign. Nothing here keeps state, so calls may come in any order.
 */
#include "engine/text/Unicode.h"

namespace engine::unicode {

// The lead byte gives the number of continuation bytes and the top bits of the code point; each
// continuation byte then adds six bits. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  // Each pass consumes at least one byte and adds one code point, so the byte count is an upper
  // bound.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      cp = b0 & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the reads of text[i + k] below in range. With extra at 0 the test cannot succeed,
    // because i is already below the size.
    if (i + static_cast<size_t>(extra) >= text.size()) {  // cut short by the end of the text
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    // A value that would fit in a shorter sequence is rejected, so each code point has one
    // accepted encoding. C0 80 decodes to 0, which is below 0x80, and is refused.
    const bool overlong =
        (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Skips only the lead byte, so decoding resumes at the very next byte and a good character
      // after a broken sequence survives. For C0 80 the stray 80 is then read as a lead byte and
      // yields a second U+FFFD.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Picks the shortest form by range, the same limits Decode uses to refuse overlong input. 0xE9
// gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. The value is not checked, so the caller must pass
// a valid code point.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Encode(std::u32string_view text) {
  std::string out;
  // A lower bound, exact for ASCII; longer sequences make the string grow.
  out.reserve(text.size());
  for (char32_t cp : text) Append(out, cp);
  return out;
}

// Works by block ranges; whatever no range claims, such as ASCII digits, punctuation and spaces,
// is Common. The signs U+00D7 and U+00F7 are cut out of the Latin range, and the digits U+0660 to
// U+0669 out of the Arabic one, so that they do not count as letters.
Script ScriptOf(char32_t cp) {
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
      (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x1E00 && cp <= 0x1EFF)) {
    return Script::Latin;
  }
  if (cp >= 0x370 && cp <= 0x3FF) return Script::Greek;
  if (cp >= 0x400 && cp <= 0x52F) return Script::Cyrillic;
  if (cp >= 0x590 && cp <= 0x5FF) return Script::Hebrew;
  if ((cp >= 0x600 && cp <= 0x6FF && !(cp >= 0x660 && cp <= 0x669)) ||
      (cp >= 0x750 && cp <= 0x77F) || (cp >= 0x8A0 && cp <= 0x8FF) ||
      (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFC)) {
    return Script::Arabic;
  }
  if (cp >= 0x900 && cp <= 0x97F) return Script::Devanagari;
  if (cp >= 0xE00 && cp <= 0xE7F) return Script::Thai;
  if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) ||
      (cp >= 0xAC00 && cp <= 0xD7AF)) {
    return Script::Hangul;
  }
  if (cp >= 0x3040 && cp <= 0x30FF) return Script::Kana;
  if ((cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
      (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x2FFFF)) {
    return Script::Han;
  }
  return Script::Common;
}

// Hiragana and katakana share Script::Kana and so share one tag. Common leaves the switch and gets
// the tag for undetermined script.
const char* ScriptTag(Script script) {
  switch (script) {
    case Script::Latin:
      return "Latn";
    case Script::Cyrillic:
      return "Cyrl";
    case Script::Greek:
      return "Grek";
    case Script::Arabic:
      return "Arab";
    case Script::Hebrew:
      return "Hebr";
    case Script::Devanagari:
      return "Deva";
    case Script::Thai:
      return "Thai";
    case Script::Han:
      return "Hani";
    case Script::Hangul:
      return "Hang";
    case Script::Kana:
      return "Hira";
    case Script::Common:
      break;
  }
  return "Zyyy";
}

// Line breaks are not spaces here, and the zero-width U+200B counts as a format character instead.
bool IsSpace(char32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
}

bool IsCombining(char32_t cp) {
  // Several of these ranges lie inside script blocks that ScriptOf also reports, so a mark can
  // have a script and still be combining; IsLetter has to test both.
  return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x591 && cp <= 0x5C7) ||
         (cp >= 0x610 && cp <= 0x61A) || (cp >= 0x64B && cp <= 0x65F) || cp == 0x670 ||
         (cp >= 0x6D6 && cp <= 0x6ED) || (cp >= 0x900 && cp <= 0x903) ||
         (cp >= 0x93A && cp <= 0x94F) || (cp >= 0x951 && cp <= 0x957) ||
         (cp >= 0x962 && cp <= 0x963) || cp == 0xE31 || (cp >= 0xE34 && cp <= 0xE3A) ||
         (cp >= 0xE47 && cp <= 0xE4E) || IsFormatCharacter(cp);
}

bool IsFormatCharacter(char32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF ||
         IsBidiControl(cp) || cp == 0x2060;
}

bool IsBidiControl(char32_t cp) {
  return cp == 0x200E || cp == 0x200F || cp == 0x061C || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

bool IsEuropeanDigit(char32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 0xFF10 && cp <= 0xFF19);
}

namespace {

enum class MathClass { None, Digit, Operator, Minus, Equals, Unknown, Separator, Bracket, Space };

// Digits are Common and therefore not letters, which is what lets the x in "3x4" act as an
// operator.
bool IsLetter(char32_t cp) {
  return ScriptOf(cp) != Script::Common && !IsCombining(cp);
}

// Needs i below text.size(). It takes the whole text rather than one character because the class
// of x depends on its neighbours; None is what ends a stretch of arithmetic.
MathClass MathClassAt(std::u32string_view text, size_t i) {
  const char32_t cp = text[i];
  if (IsEuropeanDigit(cp)) return MathClass::Digit;
  switch (cp) {
    case ' ':
    case 0xA0:
    case 0x2009:
    case 0x202F:
      return MathClass::Space;
    case '=':
    case 0x2260:
      return MathClass::Equals;
    case '-':
    case 0x2212:
      return MathClass::Minus;
    case '+':
    case '*':
    case '/':
    case '<':
    case '>':
    case 0xD7:    // multiplication sign
    case 0xF7:    // division sign
    case 0x2217:  // asterisk operator
    case 0x22C5:  // dot operator
    case 0x2264:  // less-than or equal
    case 0x2265:  // greater-than or equal
      return MathClass::Operator;
    case '?':
    case 0x061F:  // Arabic question mark
      return MathClass::Unknown;
    case '.':
    case ',':
    case ':':
    case '%':
      return MathClass::Separator;
    case '(':
    case ')':
    case '[':
    case ']':
      return MathClass::Bracket;
    case 'x':
    case 'X': {
      // The letter x stands for "times" only where no letter touches it.
      const bool letterBefore = i > 0 && IsLetter(text[i - 1]);
      const bool letterAfter = i + 1 < text.size() && IsLetter(text[i + 1]);
      return letterBefore || letterAfter ? MathClass::None : MathClass::Operator;
    }
    default:
      return MathClass::None;
  }
}

}  // namespace

// Gathers each maximal run of arithmetic characters, trims its ends, and keeps it if an operand
// and an operator remain. "12 x 4 = ?" gives [0, 10); "1 - 10" gives nothing, since Minus does not
// count as an operation.
std::vector<Span> MathSpans(std::u32string_view text) {
  std::vector<Span> spans;
  size_t i = 0;
  while (i < text.size()) {
    if (MathClassAt(text, i) == MathClass::None) {
      ++i;
      continue;
    }
    size_t stretchEnd = i;
    while (stretchEnd < text.size() && MathClassAt(text, stretchEnd) != MathClass::None) {
      ++stretchEnd;
    }
    size_t end = stretchEnd;
    // The span begins and ends with an operand: spaces, sentence punctuation and an operator
    // with nothing on its far side ("29.0 / min") belong to the text around it.
    size_t begin = i;
    // Tells whether the character at k must be trimmed. An opening bracket may stay only at the
    // start and a closing one only at the end; "%" may stay only at the end, as in "50%".
    auto edge = [&](size_t k, bool atEnd) {
      const MathClass c = MathClassAt(text, k);
      if (c == MathClass::Bracket) return (text[k] == '(' || text[k] == '[') == atEnd;
      return c != MathClass::Digit && c != MathClass::Unknown &&
             !(c == MathClass::Separator && text[k] == '%' && atEnd);
    };
    while (begin < end && edge(begin, false)) ++begin;
    while (end > begin && edge(end - 1, true)) --end;
    // Judged after trimming: "29.0 / min" has shrunk to "29.0", whose operator is gone, so it
    // yields no span.
    bool operand = false, operation = false;
    for (size_t k = begin; k < end; ++k) {
      const MathClass c = MathClassAt(text, k);
      operand = operand || c == MathClass::Digit || c == MathClass::Unknown;
      operation = operation || c == MathClass::Operator || c == MathClass::Equals;
    }
    if (operand && operation) spans.push_back({begin, end});
    // Continues after the untrimmed run, so trimmed characters are not scanned again and the spans
    // come out in order without overlapping.
    i = stretchEnd;
  }
  return spans;
}

// Unlike MathSpans this needs no operator, so "12" passes. Empty text and text of spaces alone
// return false.
bool IsArithmeticOnly(std::u32string_view text) {
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const MathClass c = MathClassAt(text, i);
    if (c == MathClass::None) return false;
    any = any || c != MathClass::Space;
  }
  return any;
}

}  // namespace engine::unicode
