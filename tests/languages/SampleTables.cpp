/*
 * Builds sample translation tables by rewriting the English terms with words of another language,
 * so that layouts can be tried with its script and text lengths. SampleTable passes each English
 * term through Rewrite, which swaps words and punctuation but leaves markup, placeholders and
 * digits alone. The word lists and the English terms are made once, on first use, and shared by
 * later calls, while TableCodes reads the locale folder afresh each time. No randomness is
 * involved.
 */
#include "tests/languages/SampleTables.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/text/Unicode.h"

namespace languagetest {
namespace {

// The word list must not be empty, since Rewrite always picks from it. The punctuation is either
// empty or holds five marks in the order given, because it is indexed by position.
struct Sample {
  const char* code;
  double length;  // a text's length against the English one
  bool spaces;    // words stand apart
  std::vector<std::u32string> words;
  std::u32string punctuation;  // the language's forms of . , ? ! : (empty: as in English)
};

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {"de",
       1.35,
       true,
       {U"Durchschnittsgeschwindigkeit",
        U"Schwierigkeitsgrad",
        U"Freundschaftsanfrage",
        U"Herausforderung",
        U"Einstellungen",
        U"Bestenliste",
        U"Rechenaufgabe",
        U"Gegner",
        U"Spieler",
        U"Antwort",
        U"richtig",
        U"falsch",
        U"weiter",
        U"Frage",
        U"Zeit",
        U"und",
        U"mit",
        U"die",
        U"zu",
        U"Spielstand",
        U"Mitspielerin",
        U"Verbindung",
        U"ausprobieren"},
       U""},
      {"ru",
       1.3,
       true,
       {U"Продолжительность",
        U"Пользователь",
        U"Приглашение",
        U"Статистика",
        U"Тренировка",
        U"Настройки",
        U"Соперник",
        U"Достижения",
        U"Сложность",
        U"Вопрос",
        U"Ответ",
        U"время",
        U"друзья",
        U"игра",
        U"счёт",
        U"верно",
        U"и",
        U"в",
        U"на",
        U"подключение",
        U"попробуйте",
        U"результаты"},
       U""},
      {"ms-MY",
       1.4,
       true,
       {U"Mempersembahkan",
        U"Berkemungkinan",
        U"Perlawanan",
        U"Kedudukan",
        U"Permainan",
        U"Tetapan",
        U"Pemain",
        U"Cabaran",
        U"Jawapan",
        U"Soalan",
        U"betul",
        U"salah",
        U"masa",
        U"kawan",
        U"dan",
        U"di",
        U"ke",
        U"sambungan",
        U"cubalah",
        U"keputusan"},
       U""},
      {"ar",
       1.05,
       true,
       {U"الإحصائيات", U"الإعدادات", U"المستوى",  U"التدريب",  U"اللاعب",  U"السؤال", U"الإجابة",
        U"الصحيحة",    U"المنافس",   U"الأصدقاء", U"الموسيقى", U"النتيجة", U"الوقت",  U"العب",
        U"مع",         U"في",        U"و",        U"من",       U"تحدي",    U"صديقك"},
       U".،؟!:"},
      {"hi",
       1.1,
       true,
       {U"प्रतिद्वंद्वी", U"सेटिंग्स", U"खिलाड़ी", U"अभ्यास", U"प्रश्न",  U"उत्तर",  U"कठिनाई",
        U"दोस्त",      U"संगीत",  U"स्कोर",   U"समय",   U"सही",   U"गलत",   U"और",
        U"के",         U"में",     U"से",      U"खेलें",    U"चुनौती", U"परिणाम"},
       U"।,?!:"},
      {"th",
       1.0,
       false,
       {U"การตั้งค่า", U"ผู้เล่น", U"ฝึกซ้อม",   U"คำถาม", U"คำตอบ", U"ถูกต้อง",   U"เพื่อน",
        U"เพลง",    U"คู่แข่ง", U"ความยาก", U"สถิติ",   U"คะแนน", U"เวลา",    U"และ",
        U"กับ",      U"ใน",   U"เล่น",     U"ท้าทาย", U"ผลลัพธ์", U"ยินดีต้อนรับ"},
       U""},
      {"ja",
       0.5,
       false,
       {U"設定", U"プレイヤー", U"練習",   U"問題",       U"答え", U"正解",    U"友だち",
        U"音楽", U"対戦相手",   U"難易度", U"ランキング", U"統計", U"タイム",  U"と",
        U"の",   U"で",         U"遊ぶ",   U"挑戦",       U"結果", U"ようこそ"},
       U"。、？！："},
  };
  return samples;
}

// Terms that hold a language's name: written in that language's own script everywhere.
bool IsLanguageName(const std::string& key) {
  static const std::vector<std::string> names = {
      "english_uk", "vietnamese", "indonesian", "thai",    "malay",   "japanese", "korean",
      "spanish",    "german",     "french",     "italian", "russian", "dutch",    "portugues",
      "chinese",    "turkish",    "english_us", "hindi",   "arabic",  "farsi"};
  // The whole key has to match, in the same case.
  return std::find(names.begin(), names.end(), key) != names.end();
}

bool IsWordLetter(char32_t c) {
  // Apostrophes count as letters, so "don't" is one word of five. Digits do not, so numbers are
  // copied unchanged.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == 0x2019 ||
         (c >= 0xC0 && c <= 0x24F);
}

// Walks the English text once, and each branch moves i past what it handled. The caller owns turn
// and keeps it between texts, so ties go on rotating through the whole table instead of restarting
// with each term.
std::u32string Rewrite(std::u32string_view english, const Sample& sample, size_t& turn) {
  std::u32string out;
  size_t i = 0;
  bool lastWasWord = false;
  while (i < english.size()) {
    const char32_t c = english[i];
    // Markup and placeholders stay as they are.
    if (c == '<' || c == '{') {
      const char32_t close = c == '<' ? '>' : '}';
      const size_t end = english.find(close, i);
      // A bracket that is never closed falls through and is copied like any other character.
      if (end != std::u32string_view::npos) {
        out.append(english.substr(i, end - i + 1));
        i = end + 1;
        lastWasWord = false;
        continue;
      }
    }
    if (IsWordLetter(c)) {
      size_t end = i;
      while (end < english.size() && IsWordLetter(english[end])) ++end;
      // The factor applies to each word, with a minimum of one letter: in German a word of 5 gives
      // 5 * 1.35 = 6.75, so 7 letters are wanted.
      const auto target = static_cast<long>(
          std::max(1.0, std::round(static_cast<double>(end - i) * sample.length)));
      // The sample word nearest the length wanted; ties taken in turn.
      long best = -1;
      // Holds every word at the best distance so far and is emptied when a closer one turns up.
      // For 7 letters in German it ends with "Spieler", "Antwort" and "richtig", which successive
      // ties pick from by turn.
      std::vector<const std::u32string*> nearest;
      for (const auto& word : sample.words) {
        const long distance = std::labs(static_cast<long>(word.size()) - target);
        if (best < 0 || distance < best) {
          best = distance;
          nearest.clear();
        }
        if (distance == best) nearest.push_back(&word);
      }
      out += *nearest[turn++ % nearest.size()];
      i = end;
      lastWasWord = true;
      continue;
    }
    // Only a space between two words is dropped: "New game" is joined up, while "Level 3" keeps
    // its space because a digit follows.
    if (c == ' ' && !sample.spaces && lastWasWord && i + 1 < english.size() &&
        IsWordLetter(english[i + 1])) {
      ++i;  // no space between words
      continue;
    }
    const std::u32string_view plain = U".,?!:";
    const size_t mark = plain.find(c);
    // A mark directly before a digit stays as it is, so the point in "1.5" or the comma in "1,000"
    // survives in every language.
    if (mark != std::u32string_view::npos && !sample.punctuation.empty() &&
        !(i + 1 < english.size() && engine::unicode::IsEuropeanDigit(english[i + 1]))) {
      out.push_back(sample.punctuation[mark]);
      // Full-width punctuation needs no space after it.
      if (!sample.spaces && i + 1 < english.size() && english[i + 1] == ' ') ++i;
    } else {
      out.push_back(c);
    }
    lastWasWord = false;
    ++i;
  }
  return out;
}

}  // namespace

const std::vector<std::string>& SampleCodes() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> out;
    for (const auto& sample : Samples()) out.push_back(sample.code);
    return out;
  }();
  return codes;
}

const Terms& EnglishTerms() {
  static const Terms terms = [] {
    Terms out;
    std::ifstream in(std::filesystem::path(ARENA_SOURCE_DATA_DIR) / "locale" / "en.json");
    // Parsing without exceptions turns a missing or broken file into a discarded value; the terms
    // are then empty, and so is every sample table.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) return out;
    for (const auto& [key, value] : json["terms"].items()) {
      // Entries that are not strings are left out.
      if (value.is_string()) out[key] = value.get<std::string>();
    }
    return out;
  }();
  return terms;
}

Terms SampleTable(std::string_view code) {
  const auto sample = std::find_if(Samples().begin(), Samples().end(),
                                   [code](const Sample& s) { return s.code == code; });
  // A code without a sample, such as "en", gives an empty table.
  if (sample == Samples().end()) return {};
  Terms out;
  // One counter serves the whole table and starts at zero, so each call for a language begins its
  // rotation at the same point.
  size_t turn = 0;
  for (const auto& [key, text] : EnglishTerms()) {
    out[key] = IsLanguageName(key)
                   ? text
                   : engine::unicode::Encode(Rewrite(engine::unicode::Decode(text), *sample, turn));
  }
  return out;
}

std::vector<std::string> TableCodes() {
  std::vector<std::string> codes;
  const auto folder = std::filesystem::path(ARENA_SOURCE_DATA_DIR) / "locale";
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields no entries instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // languages.json lies in the same folder but is not counted as a language's table.
    if (entry.path().extension() != ".json" || entry.path().filename() == "languages.json") {
      continue;
    }
    std::ifstream in(entry.path());
    const auto json = nlohmann::json::parse(in, nullptr, false);
    // The code comes from the file's content and not from its name; files without a string there
    // are passed over.
    if (!json.is_discarded() && json.contains("code") && json["code"].is_string()) {
      codes.push_back(json["code"].get<std::string>());
    }
  }
  // Directory order is unspecified, so sorting keeps the order of the tests built from this list
  // stable.
  std::sort(codes.begin(), codes.end());
  return codes;
}

}  // namespace languagetest
