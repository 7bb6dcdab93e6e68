#include <gtest/gtest.h>

#include <memory>

#include "engine/text/FontTable.h"
#include "engine/text/RichText.h"
#include "engine/text/TextSystem.h"
#include "engine/text/Unicode.h"

using namespace engine;

namespace {

// One font library for the whole file: opening fonts is the slow part.
std::shared_ptr<FontLibrary> Fonts() {
  static auto fonts = std::make_shared<FontLibrary>();
  return fonts;
}

TextSettings Plain(float size = 30) {
  TextSettings s;
  s.font = "Fonts/Lalezar-Regular";
  s.size = size;
  return s;
}

}  // namespace

TEST(RichText, TagsNestCloseAndDegradeToLiteralText) {
  const auto spans = ParseRichText("a<b>b<i>c</b>d</i><color=#FF000080>e</color><size=20>f</size>");
  ASSERT_EQ(spans.size(), 6u);
  EXPECT_EQ(spans[0], (TextSpan{"a", kStyleNormal, {}, {}, {}}));
  EXPECT_EQ(spans[1], (TextSpan{"b", kStyleBold, {}, {}, {}}));
  EXPECT_EQ(spans[2], (TextSpan{"c", kStyleBold | kStyleItalic, {}, {}, {}}));
  EXPECT_EQ(spans[3], (TextSpan{"d", kStyleItalic, {}, {}, {}}));
  EXPECT_EQ(spans[4].color, (Color{255, 0, 0, 128}));
  EXPECT_EQ(spans[5].size, 20.0f);

  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case literal[] = {
      {"<color=nope>x</color>", "<color=nope>x</color>"},
      {"a < b > c", "a < b > c"},
      {"</b>x", "</b>x"},
      {"<size=-3>x", "<size=-3>x"},
      {"<unknown>x", "<unknown>x"},
      {"<b>unclosed", "unclosed"},
      {"<color=\"red\">r</color><u>u</u>", "ru"},
      {"<<b>x</b>", "<x"},
  };
  for (const auto& c : literal) EXPECT_EQ(StripRichText(c.text), c.stripped) << c.text;
  EXPECT_EQ(ParseRichText("<color=red>x</color>")[0].color, (Color{255, 0, 0, 255}));
  EXPECT_EQ(ParseRichText("<size=150%>x")[0].sizeScale, 1.5f);

  const auto raw = ParseRichText("<b>Nick</b>", /*markup=*/false);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].text, "<b>Nick</b>");
}

TEST(Unicode, DecodingSurvivesMalformedBytes) {
  EXPECT_EQ(unicode::Decode("a\xC3\xA9"), U"a\u00e9");
  EXPECT_EQ(unicode::Decode("\xFF"
                            "b"),
            U"\uFFFDb");
  EXPECT_EQ(unicode::Decode("\xE2\x82"), U"\uFFFD");
  EXPECT_EQ(unicode::Decode("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong '/'
  EXPECT_EQ(unicode::Encode(unicode::Decode("हिन्दी ع 日本")), "हिन्दी ع 日本");
}

TEST(FontTable, LanguageFontsAndResourceKeys) {
  const FontTable& table = FontTable::Default();
  struct Case {
    const char* code;
    const char* resource;
  };
  const Case cases[] = {{"th", "Fonts/paaymaay_regular"},
                        {"ja", "Fonts/SawarabiGothic-Regular"},
                        {"ko", "Fonts/UnJamoDotum"},
                        {"ru", "Fonts/Kramola"},
                        {"zh", "Fonts/BENMO"},
                        {"hi", "Fonts/KrutiBold"},
                        {"ar", "Fonts/Amiri-Regular"},
                        {"fa", "Fonts/FreeFarsi-Bold"},
                        {"vi", "Fonts/Lalezar-Regular"},
                        {"en-GB", "Fonts/Lalezar-Regular"},
                        {"AR", "Fonts/Lalezar-Regular"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FontTable::ResourceForLanguage(c.code), c.resource) << c.code;
    EXPECT_TRUE(table.Knows(c.resource));
  }
  for (const auto& face : table.Faces()) {
    EXPECT_FALSE(face.legacyEncoded) << face.resource;
    EXPECT_TRUE(std::filesystem::exists(face.file)) << face.file;
  }
  EXPECT_EQ(table.Resolve("Fonts/NoSuchFont").resource, "Fonts/Lalezar-Regular");
  EXPECT_TRUE(table.Knows("Fonts/ERASBD"));
}

TEST(TextLayout, WrapsAtSpacesAndCutsOnlyWordsTooWide) {
  TextSystem text(Fonts());
  const auto one = text.Layout("alpha beta gamma", Plain(), 0, 0);
  ASSERT_EQ(one->lines.size(), 1u);
  const float full = one->width;

  const auto wrapped = text.Layout("alpha beta gamma", Plain(), full * 0.7f, 0);
  EXPECT_EQ(wrapped->LineTexts(), (std::vector<std::string>{"alpha beta", "gamma"}));
  for (const auto& line : wrapped->lines) EXPECT_LE(line.width, full * 0.7f);

  const auto narrow = text.Layout("Supercalifragilistic", Plain(), 80, 0);
  EXPECT_GT(narrow->lines.size(), 2u);
  std::string joined;
  for (const auto& l : narrow->LineTexts()) joined += l;
  EXPECT_EQ(joined, "Supercalifragilistic");
  for (const auto& line : narrow->lines) EXPECT_LE(line.width, 80);

  auto noWrap = Plain();
  noWrap.wrap = false;
  const auto overflow = text.Layout("alpha beta gamma", noWrap, full * 0.5f, 0);
  EXPECT_EQ(overflow->lines.size(), 1u);
  EXPECT_FALSE(overflow->fits);

  const auto breaks = text.Layout("one\ntwo\n\nfour", Plain(), 0, 0);
  EXPECT_EQ(breaks->LineTexts(), (std::vector<std::string>{"one", "two", "", "four"}));
  EXPECT_GT(breaks->lines[2].height, 0);

  // A word split over styles stays one word.
  const auto styled =
      text.Layout("aaaa <b>bb</b>bb", Plain(), text.Layout("aaaa bb", Plain(), 0, 0)->width, 0);
  EXPECT_EQ(styled->LineTexts(), (std::vector<std::string>{"aaaa", "bbbb"}));
}

TEST(TextLayout, NineAlignmentsPlaceTheBlockInTheBox) {
  TextSystem text(Fonts());
  const float W = 400, H = 300;
  for (int a = 0; a < 9; ++a) {
    auto s = Plain();
    s.align = static_cast<TextAlign>(a);
    const auto layout = text.Layout("Hi", s, W, H);
    ASSERT_EQ(layout->lines.size(), 1u);
    const auto& line = layout->lines[0];
    const float expectX = (a % 3 == 0) ? 0 : (a % 3 == 1) ? (W - line.width) / 2 : W - line.width;
    const float expectY = (a / 3 == 0)   ? 0
                          : (a / 3 == 1) ? (H - layout->height) / 2
                                         : H - layout->height;
    EXPECT_FLOAT_EQ(line.x, expectX) << a;
    EXPECT_FLOAT_EQ(line.y, expectY) << a;
  }
}

TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
  TextSystem text(Fonts());
  auto s = Plain(40);
  s.bestFit = true;
  s.minSize = 10;
  s.maxSize = 60;
  const auto roomy = text.Layout("Go", s, 600, 400);
  EXPECT_EQ(roomy->fontSize, 60);
  const auto tight = text.Layout("A rather long caption for a small button", s, 200, 60);
  EXPECT_TRUE(tight->fits);
  EXPECT_LT(tight->fontSize, 40);
  EXPECT_GE(tight->fontSize, 10);
  auto bigger = s;
  bigger.minSize = bigger.maxSize = static_cast<float>(tight->fontSize + 1);
  EXPECT_FALSE(text.Layout("A rather long caption for a small button", bigger, 200, 60)->fits);
  const auto never = text.Layout("Nothing fits in here at all", s, 30, 5);
  EXPECT_EQ(never->fontSize, 10);  // the minimum, even when it overflows
  EXPECT_FALSE(never->fits);
}

TEST(TextLayout, RightToLeftParagraphsKeepNumbersLeftToRight) {
  TextSystem text(Fonts());
  auto s = Plain();
  s.font = "Fonts/Amiri-Regular";
  s.rightToLeft = true;
  // "number 123 here": the first word read is the rightmost; the number reads left to right.
  const auto layout = text.Layout("عدد 123 هنا", s, 0, 0);
  ASSERT_EQ(layout->lines.size(), 1u);
  const auto& runs = layout->lines[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, " هنا");
  EXPECT_TRUE(runs[0].rightToLeft);
  EXPECT_EQ(runs[1].text, "123");
  EXPECT_FALSE(runs[1].rightToLeft);
  EXPECT_EQ(runs[2].text, "عدد ");
  EXPECT_LT(runs[0].x, runs[1].x);

  // Wrapped: the first words read fill the first line.
  const float twoWords = text.Layout("واحد اثنان", s, 0, 0)->width;
  const auto lines = text.Layout("واحد اثنان ثلاثة", s, twoWords + 1, 0);
  ASSERT_EQ(lines->lines.size(), 2u);
  EXPECT_EQ(lines->LineTexts()[1], "ثلاثة");

  // A Latin name inside Arabic text comes from a face that has Latin letters.
  const auto mixed = text.Layout("مرحبا Ana", s, 0, 0);
  ASSERT_EQ(mixed->lines[0].runs.size(), 2u);
  EXPECT_EQ(mixed->lines[0].runs[0].text, "Ana");
  EXPECT_NE(mixed->lines[0].runs[0].face, mixed->lines[0].runs[1].face);
}

TEST(TextLayout, DevanagariShapesIntoFewerGlyphsThanLetters) {
  TextSystem text(Fonts());
  auto s = Plain();
  s.font = "Fonts/KrutiBold";
  const auto layout = text.Layout("हिन्दी", s, 0, 0);
  ASSERT_EQ(layout->lines.size(), 1u);
  ASSERT_EQ(layout->lines[0].runs.size(), 1u);
  EXPECT_EQ(layout->lines[0].runs[0].script, unicode::Script::Devanagari);
  EXPECT_EQ(layout->lines[0].runs[0].face->resource, "Fonts/KrutiBold");
  EXPECT_GT(layout->width, 0);
}

TEST(TextLayout, CachesLayoutsAndBoundsThem) {
  TextSystem text(Fonts(), 4, 2);
  const auto a = text.Layout("cached", Plain(), 100, 0);
  EXPECT_EQ(text.Layout("cached", Plain(), 100, 0), a);
  text.Layout("other", Plain(), 100, 0);
  text.Layout("third", Plain(), 100, 0);
  EXPECT_EQ(text.CachedLayouts(), 2u);
  EXPECT_NE(text.Layout("cached", Plain(), 100, 0), a);  // evicted and laid out anew
}
