/*
 * Checks how text with numbered items is filled in, how terms are looked up, and how a language is
 * picked from environment settings. Terms come either from tables added in memory or from a folder
 * of JSON files; a lookup goes from the current language to English and then to the key itself.
 * Bad input is expected to be logged and survived, so a LogCapture is set up before the call whose
 * message is wanted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/locale/Localization.h"
#include "tests/support/TestPaths.h"

using engine::Format;
using engine::Localization;
using engine::LogCapture;

TEST(Format, CompositeItemsEscapesAndArgumentKinds) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Doubled braces stand for plain ones, so "{{{0}}}" reads as a brace, item 0 and a brace. A
  // positive width pads on the left and a negative one on the right. Numbers drop needless digits:
  // 2.0 gives "2", and the float 0.1 doesn't show its rounding error.
  const Case cases[] = {
      {Format("{0} and {1}", "a", 2), "a and 2"},
      {Format("{1}{0}{1}", "x", "y"), "yxy"},
      {Format("{{{0}}}", 7), "{7}"},
      {Format("{{0}}", 7), "{0}"},
      {Format("{0} {1}", true, false), "True False"},
      {Format("{0}|{1}|{2}", 1.5, 2.0, 0.1f), "1.5|2|0.1"},
      {Format("[{0,4}][{0,-4}]", "ab"), "[  ab][ab  ]"},
      {Format("{0:N2} left as is", 3), "3 left as is"},
      {Format("{ 0 }", "spaced"), "spaced"},
      {Format("no items", 1), "no items"},
      {Format("{0}", -42L), "-42"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Format, MalformedTextIsLoggedAndReturnedUnchanged) {
  for (const std::string bad : {"{0", "{1} only one", "a } b", "{x}", "{0,}", "{", "{0:{1}}"}) {
    // A new capture for each text, so a message from an earlier one can't satisfy this check.
    LogCapture capture;
    EXPECT_EQ(Format(bad, "arg"), bad);
    EXPECT_TRUE(capture.Contains("Bad format text")) << bad;
  }
}

TEST(Localization, MissingTermsFallBackToEnglishThenToTheKey) {
  Localization loc;
  loc.AddTerms("en", {{"Text_title_play", "Play"}, {"Text_desc_only_en", "Only English"}});
  loc.AddTerms("fr-FR", {{"Text_title_play", "Jouer"}});
  loc.SetCurrentLanguage("fr-FR");
  EXPECT_EQ(loc.Translate("Text_title_play"), "Jouer");
  EXPECT_EQ(loc.Translate("Text_desc_only_en"), "Only English");

  LogCapture capture;
  EXPECT_EQ(loc.Translate("Text_title_unknown"), "Text_title_unknown");
  EXPECT_TRUE(capture.Contains("Missing term \"Text_title_unknown\""));
  // Asking for a missing term must not add it to the table.
  EXPECT_FALSE(loc.HasTerm("Text_title_unknown"));

  loc.SetCurrentLanguage("");  // ignored
  EXPECT_EQ(loc.CurrentLanguage(), "fr-FR");
}

TEST(Localization, TranslateFormatAndTheIdentityRightToLeftFix) {
  Localization loc;
  loc.AddTerms("en", {{"Text_desc_score", "{0} scored {1}"}});
  EXPECT_EQ(loc.TranslateFormat("Text_desc_score", "Ana", 12), "Ana scored 12");
  const std::string arabic = "مرحبا 123";
  EXPECT_EQ(Localization::FixRightToLeft(arabic), arabic);
}

TEST(Localization, RightToLeftCodes) {
  for (const char* code : {"ar", "fa", "ar-EG", "fa_IR", "AR"}) {
    EXPECT_TRUE(Localization::IsRightToLeft(code)) << code;
  }
  // The part before "-" or "_" has to match as a whole: "far" and "arz" begin like "fa" and "ar"
  // but are other codes.
  for (const char* code : {"en", "hi", "far", "", "en-US", "arz-x"}) {
    EXPECT_FALSE(Localization::IsRightToLeft(code)) << code;
  }
}

TEST(Localization, DeviceLanguageFromTheEnvironment) {
  const Localization loc;
  const auto& known = loc.EnabledLanguages();
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // An exact region wins, as for pt_BR; otherwise the bare language, as en_GB gives "en";
  // otherwise another region of it, as fr_CA gives "fr-FR". Endings such as ".UTF-8" and "@euro"
  // are dropped. LC_ALL and LC_MESSAGES each go before LANG, but an empty LC_ALL counts as unset.
  const Case cases[] = {
      {{{"LANG", "pt_BR.UTF-8"}}, "pt-BR"},
      {{{"LANG", "en_US.UTF-8"}}, "en-US"},
      {{{"LANG", "en_GB.UTF-8"}}, "en"},
      {{{"LANG", "fr_CA.UTF-8"}}, "fr-FR"},
      {{{"LANG", "ms_MY"}}, "ms-MY"},
      {{{"LANG", "nl_BE.UTF-8"}}, "nl-NL"},
      {{{"LANG", "de_DE@euro"}}, "de"},
      {{{"LANG", "sv_SE.UTF-8"}}, "sv"},
      {{{"LANG", "C.UTF-8"}}, "en"},
      {{{"LANG", "POSIX"}}, "en"},
      {{}, "en"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}}, "ja"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, "zh"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, "de"},
  };
  for (const auto& c : cases) {
    // Takes the place of getenv(): null for a variable that is absent, an empty string for one set
    // to nothing. The pointer stays good because the case's map outlives the call.
    const auto reader = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(Localization::DeviceLanguage(reader, known), c.expected)
        << (c.env.count("LANG") ? c.env.at("LANG") : "(unset)");
  }
}

TEST(Localization, LoadsTermFilesAndSkipsBadOnes) {
  const auto dir = testsupport::BinaryDir() / "media-locale-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so the files are fully
  // written before LoadFolder() reads them.
  std::ofstream(dir / "languages.json") << R"({"languages": ["en", "vi", 5]})";
  std::ofstream(dir / "en.json") << R"({"code": "en", "terms": {"a": "A", "n": 3}})";
  std::ofstream(dir / "vi.json") << R"({"code": "vi", "terms": {"a": "Á"}})";
  std::ofstream(dir / "broken.json") << R"({"code": "xx", "terms": )";
  std::ofstream(dir / "nocode.json") << R"({"terms": {"a": "?"}})";

  Localization loc;
  LogCapture capture;
  // Broken files are skipped without failing the load, and the 5 in the language list is dropped.
  EXPECT_TRUE(loc.LoadFolder(dir));
  EXPECT_EQ(loc.EnabledLanguages(), (std::vector<std::string>{"en", "vi"}));
  EXPECT_EQ(loc.Translate("a"), "A");
  EXPECT_EQ(loc.Translate("n"), "n");  // a number is no text
  loc.SetCurrentLanguage("vi");
  EXPECT_EQ(loc.Translate("a"), "Á");
  EXPECT_TRUE(capture.Contains("broken.json is not a JSON object"));
  EXPECT_TRUE(capture.Contains("nocode.json needs a \"code\""));
}

TEST(Localization, ShippedEnglishTableLoads) {
  Localization loc;
  ASSERT_TRUE(loc.LoadFolder(std::filesystem::path(ARENA_SOURCE_DATA_DIR) / "locale"));
  // The count follows the shipped language list, so enabling or removing a language changes it.
  EXPECT_EQ(loc.EnabledLanguages().size(), 20u);
  EXPECT_EQ(loc.Translate("arabic"), "العربية");
}
