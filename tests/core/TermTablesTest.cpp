#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
// GCC 12 at -O1 (the sanitizer build) warns of an uninitialised std::function deep inside
// <regex>'s compiler, a known false positive of its own headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/LanguageEnums.h"
#include "engine/locale/Localization.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/FontTable.h"
#include "engine/text/TextSystem.h"
#include "engine/text/Unicode.h"

// The term tables of all languages against the English one: each enabled language has a table
// under its own code with exactly the English terms, each text keeps the English placeholders,
// rich-text tags and line breaks, and the language's font draws every text without a missing
// glyph, as the text layer sets it. Every fault is reported as "<code>: <term>: <what>".
namespace {

using Terms = std::map<std::string, std::string>;
using Problems = std::vector<std::string>;

struct TermFile {
  std::string fileName;
  std::string code;
  Terms terms;
};

std::vector<TermFile> ReadTermFiles(const std::filesystem::path& folder) {
  std::vector<TermFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto& path = entry.path();
    if (path.extension() != ".json" || path.filename() == "languages.json") continue;
    std::ifstream in(path, std::ios::binary);
    const auto json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    TermFile file{path.filename().string(), {}, {}};
    if (json.is_object() && json.contains("code") && json["code"].is_string()) {
      file.code = json["code"].get<std::string>();
    }
    if (json.is_object() && json.contains("terms") && json["terms"].is_object()) {
      for (const auto& [key, value] : json["terms"].items()) {
        file.terms[key] = value.is_string() ? value.get<std::string>() : "<not a text>";
      }
    }
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(),
            [](const TermFile& a, const TermFile& b) { return a.fileName < b.fileName; });
  return files;
}

std::vector<std::string> EnabledCodes(const std::filesystem::path& folder) {
  std::ifstream in(folder / "languages.json", std::ios::binary);
  const auto json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  std::vector<std::string> codes;
  if (json.is_object() && json.contains("languages") && json["languages"].is_array()) {
    for (const auto& code : json["languages"]) {
      if (code.is_string()) codes.push_back(code.get<std::string>());
    }
  }
  return codes;
}

// What of a text must survive translation: the composite-format items ("{0}", "{1:F1}"), the
// rich-text tags, and the line breaks.
std::multiset<std::string> Placeholders(const std::string& text) {
  static const std::regex item(R"(\{\d+(?:,-?\d+)?(?::[^{}]*)?\})");
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
       ++it) {
    found.insert(it->str());
  }
  return found;
}

std::vector<std::string> Tags(const std::string& text) {
  static const std::regex tag(R"(</?(?:b|i|u|color|size|sprite)(?:[= ][^<>]*)?>)");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator();
       ++it) {
    found.push_back(it->str());
  }
  return found;
}

// Braces that are not part of a format item make the whole text print unformatted.
bool HasStrayBrace(const std::string& text) {
  static const std::regex item(R"(\{\d+(?:,-?\d+)?(?::[^{}]*)?\}|\{\{|\}\})");
  const std::string rest = std::regex_replace(text, item, "");
  return rest.find_first_of("{}") != std::string::npos;
}

std::string Join(const std::multiset<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
  return out.empty() ? "none" : out;
}

// Compares one language's table with the English one.
Problems CompareWithEnglish(const std::string& code, const Terms& english, const Terms& table) {
  Problems problems;
  for (const auto& [term, text] : english) {
    const auto it = table.find(term);
    if (it == table.end()) {
      problems.push_back(code + ": " + term + ": missing");
      continue;
    }
    const std::string& translated = it->second;
    if (Placeholders(translated) != Placeholders(text)) {
      problems.push_back(code + ": " + term + ": placeholders " + Join(Placeholders(translated)) +
                         ", English has " + Join(Placeholders(text)));
    }
    if (HasStrayBrace(translated)) problems.push_back(code + ": " + term + ": a stray brace");
    if (Tags(translated) != Tags(text)) {
      problems.push_back(code + ": " + term + ": rich-text tags differ from the English ones");
    }
    if (std::count(translated.begin(), translated.end(), '\n') !=
        std::count(text.begin(), text.end(), '\n')) {
      problems.push_back(code + ": " + term + ": line breaks differ from the English ones");
    }
  }
  for (const auto& [term, text] : table) {
    if (!english.count(term)) problems.push_back(code + ": " + term + ": not an English term");
  }
  return problems;
}

// The text with a number (the common value) in each format item; its tags are left for the
// layout to read, as a label reads them.
std::string Sample(const std::string& text) {
  static const std::regex item(R"(\{\d+(?:,-?\d+)?(?::[^{}]*)?\})");
  return std::regex_replace(text, item, "12");
}

std::string CodePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Lays the text out as the game sets it in a label with the font resource and checks every
// run: each character has a glyph in the face that draws it, and a script other than Latin
// (and the common digits and signs) is drawn by the font itself, not by a stand-in face.
Problems CheckGlyphs(engine::TextSystem& text, const std::string& code, const std::string& term,
                     const std::string& value, const std::string& fontResource) {
  Problems problems;
  engine::TextSettings settings;
  settings.font = fontResource;
  settings.size = 32;
  settings.wrap = false;
  settings.rightToLeft = engine::Localization::IsRightToLeft(code);
  const engine::FontFace& own = text.Fonts().Table().Resolve(fontResource);
  const auto layout = text.Layout(Sample(value), settings, 0, 0);
  std::set<std::string> seen;
  for (const auto& line : layout->lines) {
    for (const auto& run : line.runs) {
      if (!run.face) continue;
      for (char32_t cp : engine::unicode::Decode(run.text)) {
        if (engine::unicode::IsSpace(cp) || engine::unicode::IsFormatCharacter(cp)) continue;
        std::string problem;
        if (!text.Fonts().HasGlyph(*run.face, cp)) {
          problem =
              "no glyph for " + CodePointName(cp) + " in " + run.face->file.filename().string();
        } else if (const auto script = engine::unicode::ScriptOf(cp);
                   script != engine::unicode::Script::Common &&
                   script != engine::unicode::Script::Latin && run.face->file != own.file) {
          problem = CodePointName(cp) + " is drawn by " + run.face->file.filename().string() +
                    ", not by " + own.file.filename().string();
        }
        if (!problem.empty() && seen.insert(problem).second) {
          problems.push_back(code + ": " + term + ": " + problem);
        }
      }
    }
  }
  return problems;
}

// The language's own font for every text; a language's name is drawn in that language's font
// (the selectors show each name in its own script).
Problems CheckTableGlyphs(engine::TextSystem& text, const std::string& code, const Terms& table) {
  std::map<std::string, std::string> nameFonts;
  for (int i = 0; i < LanguageEnums::kLanguageCount; ++i) {
    const auto id = static_cast<LanguageEnums::LanguageId>(i);
    nameFonts[LanguageEnums::GetLanguageNameTerm(id)] = GameConfig::FontFor(id).resource;
  }
  const std::string font = GameConfig::FontFor(LanguageEnums::GetLanguageId(code)).resource;
  Problems problems;
  for (const auto& [term, value] : table) {
    const auto name = nameFonts.find(term);
    const auto found =
        CheckGlyphs(text, code, term, value, name != nameFonts.end() ? name->second : font);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  return problems;
}

std::string Report(const Problems& problems) {
  std::string out;
  for (const auto& problem : problems) out += "\n  " + problem;
  return out;
}

class TermTablesTest : public coretest::CoreTest {
 protected:
  std::filesystem::path Folder() const { return GameServices::GameDataPath() / "locale"; }
  engine::TextSystem& Text() { return text_; }

 private:
  engine::TextSystem text_{std::make_shared<engine::FontLibrary>()};
};

TEST_F(TermTablesTest, EveryEnabledLanguageHasOneTableUnderItsOwnCode) {
  const auto codes = EnabledCodes(Folder());
  ASSERT_EQ(codes.size(), static_cast<size_t>(LanguageEnums::kLanguageCount));
  std::map<std::string, std::vector<std::string>> filesByCode;
  for (const auto& file : ReadTermFiles(Folder())) {
    filesByCode[file.code].push_back(file.fileName);
    // One file per code, named after it, so a table is found where it is looked for.
    EXPECT_EQ(file.fileName, file.code + ".json");
  }
  for (int i = 0; i < LanguageEnums::kLanguageCount; ++i) {
    const std::string& code =
        LanguageEnums::GetLanguageKey(static_cast<LanguageEnums::LanguageId>(i));
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code << " not enabled";
    EXPECT_EQ(filesByCode[code].size(), 1u) << code;
  }
  // The package serves each language its own table, not the English fallback.
  engine::Localization localization;
  ASSERT_TRUE(localization.LoadFolder(Folder()));
  for (const auto& file : ReadTermFiles(Folder())) {
    for (const auto& [term, text] : file.terms) {
      const auto served = localization.TryTranslate(term, file.code);
      ASSERT_TRUE(served.has_value()) << file.code << ": " << term;
      EXPECT_EQ(*served, text) << file.code << ": " << term;
    }
  }
}

TEST_F(TermTablesTest, EveryTableHoldsTheEnglishTermsWithTheirPlaceholdersAndMarkup) {
  Terms english;
  std::map<std::string, Terms> tables;
  for (auto& file : ReadTermFiles(Folder())) {
    if (file.code == "en") english = file.terms;
    tables[file.code] = std::move(file.terms);
  }
  ASSERT_FALSE(english.empty());
  Problems problems;
  for (const auto& code : EnabledCodes(Folder())) {
    if (!tables.count(code)) {
      problems.push_back(code + ": no table");
      continue;
    }
    const auto found = CompareWithEnglish(code, english, tables[code]);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << Report(problems);
}

TEST_F(TermTablesTest, EveryTextIsDrawnWithGlyphsOfItsLanguageFont) {
  Problems problems;
  for (const auto& file : ReadTermFiles(Folder())) {
    const auto found = CheckTableGlyphs(Text(), file.code, file.terms);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << Report(problems);
}

// The checks themselves, on a small table with one fault of each kind.
TEST_F(TermTablesTest, TheChecksNameTheTermAndTheLanguageOfEachFault) {
  const Terms english = {{"a", "{0} of {1} online"},
                         {"b", "<b>Go</b>"},
                         {"c", "Score: {0}"},
                         {"d", "Two\nlines"},
                         {"e", "Plain"}};
  const Terms faulty = {{"a", "{0} из {0} в сети"},
                        {"b", "Вперёд"},
                        {"c", "Счёт: {0"},
                        {"d", "Две строки"},
                        {"x", "лишний"}};
  const Problems problems = CompareWithEnglish("ru", english, faulty);
  const Problems expected = {
      "ru: a: placeholders {0} {0}, English has {0} {1}",
      "ru: b: rich-text tags differ from the English ones",
      "ru: c: placeholders none, English has {0}",
      "ru: c: a stray brace",
      "ru: d: line breaks differ from the English ones",
      "ru: e: missing",
      "ru: x: not an English term",
  };
  EXPECT_EQ(problems, expected) << Report(problems);

  // Thai letters are not in the Latin font a Russian text is set in, and the Thai font has no
  // Cyrillic: the stand-in face that draws them is named.
  const Problems glyphs = CheckTableGlyphs(Text(), "ru", {{"t", "Привет ไทย"}});
  ASSERT_EQ(glyphs.size(), 3u) << Report(glyphs);
  EXPECT_EQ(glyphs[0].rfind("ru: t: U+0E44 is drawn by NotoSansThai-Bold.ttf", 0), 0u) << glyphs[0];
  EXPECT_TRUE(CheckTableGlyphs(Text(), "th", {{"t", "ไทย 12"}}).empty());
  // A character no installed face has is reported as missing.
  const Problems missing = CheckTableGlyphs(Text(), "de", {{"m", "Zeichen \xEE\x80\x80"}});
  ASSERT_EQ(missing.size(), 1u) << Report(missing);
  EXPECT_NE(missing[0].find("no glyph for U+E000"), std::string::npos) << missing[0];
}

}  // namespace
