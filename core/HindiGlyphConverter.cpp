/*
 * Turns UTF-8 Devanagari into legacy font codes in two phases: code points are put into drawing
 * order, then replaced. The text is decoded to UTF-32, precomposed nukta letters are split, a reph
 * moves behind its syllable and the short i sign moves before its cluster; each step hands a whole
 * string to the next. A greedy scan then looks up table keys, longest first, at each position.
 * Splitting must come before the moves, because they recognise plain consonants only. The table is
 * the only shared state, built once and then read-only.
 */
#include "core/HindiGlyphConverter.h"

#include <unordered_map>
#include <vector>

namespace HindiGlyphConverter {
namespace {

constexpr char32_t kHalant = U'\u094D';
constexpr char32_t kNukta = U'\u093C';
constexpr char32_t kShortI = U'\u093F';
constexpr char32_t kRa = U'\u0930';
// Stands for a moved reph until the table is applied.
constexpr char32_t kRephMark = U'\uE000';

// The precomposed nukta letters U+0958 to U+095F lie outside this range, so SplitNukta must run
// before the steps that call this.
bool IsConsonant(char32_t c) {
  return c >= U'\u0915' && c <= U'\u0939';
}

// Anusvara, chandrabindu and visarga do not count, so a reph mark lands before them: र्मां becomes
// म, ा, mark, ं and is written "ekZa".
bool IsVowelSign(char32_t c) {
  return (c >= U'\u093E' && c <= U'\u094C') || c == U'\u0945' || c == U'\u0949';
}

// Both pointers refer to string literals, so an entry owns nothing. The order of distinct keys in
// the table does not matter, because the scan goes by key length.
struct Entry {
  const char32_t* from;
  const char* to;
};

// Sequences that end in a halant are half forms: they apply only before a consonant.
const Entry kTable[] = {
    // Ligatures and conjuncts.
    {U"त्त्", "Ù"},
    {U"त्त", "Ùk"},
    {U"क्ष्", "{"},
    {U"क्ष", "{k"},
    {U"त्र्", "«"},
    {U"त्र", "=k"},
    {U"ज्ञ", "K"},
    {U"श्र", "J"},
    {U"द्य", "|"},
    {U"द्व", "}"},
    {U"द्द", "í"},
    {U"ट्ट", "ê"},
    {U"ट्ठ", "ë"},
    {U"ड्ड", "ì"},
    {U"ड्ढ", "ï"},
    {U"ह्न", "à"},
    {U"ह्य", "á"},
    {U"ह्म", "ã"},
    {U"ह्र", "ºz"},
    {U"द्र", "æ"},
    {U"क्र", "Ø"},
    {U"फ्र", "Ý"},
    {U"ट्र", "Vª"},
    {U"ड्र", "Mª"},
    {U"कृ", "—"},
    {U"दृ", "–"},
    {U"हृ", "â"},
    {U"रु", ":"},
    {U"रू", "#"},
    {U"्र", "z"},
    // Half forms.
    {U"क्", "D"},
    {U"ख्", "["},
    {U"ग्", "X"},
    {U"घ्", "?"},
    {U"च्", "P"},
    {U"ज्", "T"},
    {U"झ्", "÷"},
    {U"ण्", "."},
    {U"त्", "R"},
    {U"थ्", "F"},
    {U"ध्", "/"},
    {U"न्", "U"},
    {U"प्", "I"},
    {U"फ्", "¶"},
    {U"ब्", "C"},
    {U"भ्", "H"},
    {U"म्", "E"},
    {U"य्", "¸"},
    {U"ल्", "Y"},
    {U"व्", "O"},
    {U"श्", "'"},
    {U"ष्", "\""},
    {U"स्", "L"},
    {U"ह्", "º"},
    // Consonants.
    {U"क", "d"},
    {U"ख", "[k"},
    {U"ग", "x"},
    {U"घ", "?k"},
    {U"ङ", "³"},
    {U"च", "p"},
    {U"छ", "N"},
    {U"ज", "t"},
    {U"झ", ">"},
    {U"ञ", "¥"},
    {U"ट", "V"},
    {U"ठ", "B"},
    {U"ड", "M"},
    {U"ढ", "<"},
    {U"ण", ".k"},
    {U"त", "r"},
    {U"थ", "Fk"},
    {U"द", "n"},
    {U"ध", "/k"},
    {U"न", "u"},
    {U"प", "i"},
    {U"फ", "Q"},
    {U"ब", "c"},
    {U"भ", "Hk"},
    {U"म", "e"},
    {U"य", ";"},
    {U"र", "j"},
    {U"ल", "y"},
    {U"ळ", "G"},
    {U"व", "o"},
    {U"श", "'k"},
    {U"ष", "\"k"},
    {U"स", "l"},
    {U"ह", "g"},
    // Vowels.
    {U"ऑ", "vkW"},
    {U"ओ", "vks"},
    {U"औ", "vkS"},
    {U"आ", "vk"},
    {U"अ", "v"},
    {U"इ", "b"},
    {U"ई", "bZ"},
    {U"उ", "m"},
    {U"ऊ", "Å"},
    {U"ऋ", "_"},
    {U"ए", ","},
    {U"ऐ", ",s"},
    // Vowel signs and marks.
    {U"ा", "k"},
    {U"ि", "f"},
    {U"ी", "h"},
    {U"ु", "q"},
    {U"ू", "w"},
    {U"ृ", "`"},
    {U"े", "s"},
    {U"ै", "S"},
    {U"ो", "ks"},
    {U"ौ", "kS"},
    {U"ॉ", "kW"},
    {U"ॅ", "W"},
    {U"ं", "a"},
    {U"ँ", "¡"},
    {U"ः", "%"},
    {U"़", "+"},
    {U"्", "~"},
    {U"\uE000", "Z"},
    // Punctuation and digits.
    {U"।", "A"},
    {U"॥", "AA"},
    {U"(", "¼"},
    {U")", "½"},
    {U"{", "¿"},
    {U"}", "À"},
    {U"=", "¾"},
    {U"?", "\\"},
    {U"-", "&"},
    {U",", "]"},
    {U".", "-"},
    {U"‘", "^"},
    {U"’", "*"},
    {U"“", "Þ"},
    {U"”", "ß"},
    {U"०", "0"},
    {U"१", "1"},
    {U"२", "2"},
    {U"३", "3"},
    {U"४", "4"},
    {U"५", "5"},
    {U"६", "6"},
    {U"७", "7"},
    {U"८", "8"},
    {U"९", "9"},
};

struct Table {
  std::unordered_map<std::u32string, std::string> map;
  // Length of the longest key in code points, the limit of the look-ahead in ToLegacyGlyphs. It
  // comes to 4 here, from keys such as त्त् (त, ्, त, ्).
  size_t longest = 1;
};

const Table& GetTable() {
  // Built on the first call; C++ guarantees that concurrent first calls still build it once.
  static const Table table = [] {
    Table t;
    for (const Entry& e : kTable) {
      std::u32string key(e.from);
      t.longest = std::max(t.longest, key.size());
      t.map.emplace(std::move(key), e.to);
    }
    return t;
  }();
  return table;
}

// The lead byte gives the length and the top bits, and each continuation byte adds six more: E0 A4
// 95 yields 0, then 0x24, then 0x915 (क).
std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 0;
    // Catches a byte that cannot start a sequence and a sequence cut off by the end of the text.
    // The length test also keeps the continuation loop inside the text.
    if (len == 0 || i + len > text.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = true;
    for (size_t k = 1; k < len; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont >> 6) != 0x2) {
        valid = false;
        break;
      }
      c = (c << 6) | (cont & 0x3F);
    }
    if (!valid) {
      // Only the lead byte is consumed, so the following bytes are examined again: E0 A4 41 gives
      // two U+FFFD and then "A".
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

// Appends one code point as UTF-8, the reverse of Decode: U+0915 becomes E0 A4 95.
void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The precomposed nukta letters become consonant + nukta, so the table needs one form only.
std::u32string SplitNukta(const std::u32string& in) {
  // Indexed by the distance from U+0958, so the order must follow the code points: U+095C has
  // index 4 and becomes ड plus nukta.
  static const char32_t kBases[] = {U'क', U'ख', U'ग', U'ज', U'ड', U'ढ', U'फ', U'य'};
  std::u32string out;
  out.reserve(in.size());
  for (char32_t c : in) {
    if (c >= U'\u0958' && c <= U'\u095F') {
      out.push_back(kBases[c - U'\u0958']);
      out.push_back(kNukta);
    } else if (c == U'\u0929') {  // NNNA
      out.push_back(U'न');
      out.push_back(kNukta);
    } else if (c == U'\u0931') {  // RRA
      out.push_back(U'र');
      out.push_back(kNukta);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Index just past the syllable that starts with the consonant at `pos`: the consonant, its
// nukta, further half consonants, then its vowel signs.
size_t SyllableEnd(const std::u32string& s, size_t pos) {
  size_t i = pos + 1;
  if (i < s.size() && s[i] == kNukta) ++i;
  // A halant joins the syllable only with a consonant behind it; otherwise the syllable ends
  // before the halant.
  while (i + 1 < s.size() && s[i] == kHalant && IsConsonant(s[i + 1])) {
    i += 2;
    if (i < s.size() && s[i] == kNukta) ++i;
  }
  while (i < s.size() && IsVowelSign(s[i])) ++i;
  return i;
}

// A "र्" before a consonant is written as a mark behind the syllable it rides on.
std::u32string MoveReph(std::u32string s) {
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    if (s[i] == kRa && s[i + 1] == kHalant && IsConsonant(s[i + 2])) {
      const size_t end = SyllableEnd(s, i + 2);
      // Inserting first keeps `end` valid, since erasing the two code points at `i` shifts
      // everything behind them. For धर्म, i is 1 and end is 4: the result is ध, म, mark, with the
      // mark at end - 2. It goes behind the vowel signs, so a short i still directly follows its
      // cluster when MoveShortI runs.
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(end), kRephMark);
      s.erase(i, 2);
      i = end - 2;  // continue after the moved mark
    }
  }
  return s;
}

// The short "i" sign is written before the consonant cluster it follows.
std::u32string MoveShortI(std::u32string s) {
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] != kShortI) continue;
    size_t start = i - 1;
    if (s[start] == kNukta && start > 0) --start;
    // A sign with no consonant before it stays where it is.
    if (!IsConsonant(s[start])) continue;
    // Walks back over halant and consonant pairs, each with an optional nukta. With start at least
    // 2, both positions before it exist.
    while (start >= 2) {
      size_t prev = start - 1;
      if (s[prev] != kHalant) break;
      size_t cons = prev - 1;
      if (s[cons] == kNukta && cons > 0) --cons;
      if (!IsConsonant(s[cons])) break;
      start = cons;
    }
    // As start is below i, the erase does not disturb it. In स्थिति the first sign moves from 3 to
    // 0 and the second from 5 to 4, which is finally written "fLFkfr".
    s.erase(i, 1);
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(start), kShortI);
  }
  return s;
}

}  // namespace

std::string ToLegacyGlyphs(std::string_view unicodeText) {
  const Table& table = GetTable();
  const std::u32string text = MoveShortI(MoveReph(SplitNukta(Decode(unicodeText))));
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  std::u32string key;
  while (i < text.size()) {
    bool matched = false;
    // Tries long keys before short ones, so a conjunct wins over its separate letters. A rejected
    // half form falls through to the next shorter key.
    for (size_t len = std::min(table.longest, text.size() - i); len > 0; --len) {
      key.assign(text, i, len);
      const auto it = table.map.find(key);
      if (it == table.map.end()) continue;
      const bool halfForm = len > 1 && key.back() == kHalant;
      const bool beforeRa = i + len < text.size() && text[i + len] == kRa;
      // A half form needs a full consonant to lean on. At the end of a word क् therefore becomes
      // "d" and a visible halant "~". Before र it is refused too, because the pair ्र is drawn as
      // a stroke on the full letter: प्र gives "iz".
      if (halfForm && (beforeRa || !(i + len < text.size() && IsConsonant(text[i + len])))) {
        continue;
      }
      // A consonant carrying a rakar ("्र") that has no ligature of its own.
      if (len == 1 && IsConsonant(text[i]) && i + 2 < text.size() && text[i + 1] == kHalant &&
          text[i + 2] == kRa) {
        out += it->second;
        out += 'z';
        i += 3;
        matched = true;
        break;
      }
      out += it->second;
      i += len;
      matched = true;
      break;
    }
    // Without an entry, one code point is copied unchanged, so the scan moves forward even on text
    // that is not Devanagari.
    if (!matched) {
      Encode(text[i], out);
      ++i;
    }
  }
  return out;
}

}  // namespace HindiGlyphConverter
