#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/text/FontLibrary.h"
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

  // Against every size tried on its own: the largest that fits, wrapped or not.
  struct Case {
    const char* text;
    float width, height;
    bool wrap;
  };
  const Case cases[] = {{"Go", 600, 400, false},
                        {"Go", 61, 400, false},
                        {"Games played", 180, 40, false},
                        {"Average speed: 0.0 / min", 300, 30, false},
                        {"A rather long caption", 200, 60, true},
                        {"Best score", 90, 200, true},
                        {"Wide", 10, 10, false}};
  // Boxes whose largest fitting size is one below the largest, and one above the smallest: the
  // narrowest box in which that size fits.
  auto fitsAt = [&](const char* t, int size, float width) {
    auto fixed = s;
    fixed.minSize = fixed.maxSize = static_cast<float>(size);
    return text.Layout(t, fixed, width, 400)->fits;
  };
  auto narrowest = [&](const char* t, int size) {
    float width = 1;
    while (!fitsAt(t, size, width)) width += 0.5f;
    return width;
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const auto& [t, size] : {std::pair{"Go", 59}, std::pair{"Games played", 11}}) {
    const float width = narrowest(t, size);
    ASSERT_FALSE(fitsAt(t, size + 1, width)) << t;
    all.push_back({t, width, 400, false});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.width);
    auto fit = s;
    fit.wrap = c.wrap;
    int expected = 10;
    for (int size = 10; size <= 60; ++size) {
      auto fixed = fit;
      fixed.minSize = fixed.maxSize = static_cast<float>(size);
      if (text.Layout(c.text, fixed, c.width, c.height)->fits) expected = size;
    }
    EXPECT_EQ(text.Layout(c.text, fit, c.width, c.height)->fontSize, expected);
  }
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

namespace {

// The characters of a one-line layout in the order they appear from left to right (the text of
// a right-to-left run is held in reading order, so it is turned round).
std::string Visual(const TextLayout& layout) {
  std::string out;
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) {
      std::u32string text = unicode::Decode(run.text);
      if (run.rightToLeft) std::reverse(text.begin(), text.end());
      out += unicode::Encode(text);
    }
  }
  return out;
}

TextSettings Arabic(float size = 30) {
  auto s = Plain(size);
  s.font = "Fonts/Amiri-Regular";
  s.rightToLeft = true;
  s.language = "ar";
  return s;
}

}  // namespace

TEST(TextBidi, ArithmeticReadsLeftToRightInsideRightToLeftText) {
  TextSystem text(Fonts());
  struct Case {
    const char* text;
    const char* visual;
  };
  const Case cases[] = {
      // The question card's labels, one by one: the padded operator keeps its spaces on the
      // left, next to the first number, instead of landing on that number.
      {"     +", "     +"},
      {"12 x 4 = ?", "12 x 4 = ?"},
      {"= 46", "= 46"},
      {"x 4", "x 4"},
      {"5 + 9 = 14", "5 + 9 = 14"},
      {"?", "?"},
      {"<", "<"},
      // Inside Arabic words the expression stays one left-to-right piece; the first word
      // read is the rightmost.
      {"احسب 12 x 4 = ? الآن", "نآلا 12 x 4 = ? بسحا"},
      {"الجواب 5 + 9 = 14", "5 + 9 = 14 باوجلا"},
      // A number with its unit after a label: the unit is read after the number.
      {"السرعة: 29.0 / دقيقة", "ةقيقد / 29.0 :ةعرسلا"},
      // A range is no arithmetic: it reads from the right like the words around it.
      {"من 1 - 10", "10 - 1 نم"},
      // Numbers and Latin names in Arabic text.
      {"عدد 123 هنا", "انه 123 ددع"},
      {"مرحبا Ana", "Ana ابحرم"},
  };
  for (const auto& c : cases) {
    const auto layout = text.Layout(c.text, Arabic(), 0, 0);
    EXPECT_EQ(Visual(*layout), c.visual) << c.text;
  }
  // The same texts in a left-to-right paragraph keep their order.
  EXPECT_EQ(Visual(*text.Layout("12 x 4 = ?", Plain(), 0, 0)), "12 x 4 = ?");
  // (A number after Arabic letters is an Arabic number: it follows them to the left.)
  EXPECT_EQ(Visual(*text.Layout("Hi مرحبا 5", Plain(), 0, 0)), "Hi 5 ابحرم");
}

TEST(TextLineBreaks, ThaiBreaksBetweenWordsAndCjkBetweenCharacters) {
  TextSystem text(Fonts());
  auto width = [&](const TextSettings& s, const char* t) { return text.Layout(t, s, 0, 0)->width; };
  auto joined = [](const TextLayout& layout) {
    std::string all;
    for (const auto& line : layout.LineTexts()) all += line;
    return all;
  };

  // Thai writes no spaces: lines end between dictionary words, never inside one.
  auto thai = Plain();
  thai.font = "Fonts/paaymaay_regular";
  thai.language = "th";
  const char* sentence = "ภาษาไทยง่ายนิดเดียว";  // "Thai is quite easy"
  const float box = (width(thai, "ภาษาไทย") + width(thai, "ภาษาไทยง่าย")) / 2;
  const auto lines = text.Layout(sentence, thai, box, 0);
  ASSERT_GE(lines->lines.size(), 2u);
  EXPECT_EQ(lines->LineTexts()[0], "ภาษาไทย");
  EXPECT_EQ(joined(*lines), sentence);
  EXPECT_FALSE(lines->wordsCut);
  EXPECT_TRUE(lines->fits);

  // Japanese breaks between characters, but a full stop never starts a line.
  auto japanese = Plain();
  japanese.font = "Fonts/SawarabiGothic-Regular";
  japanese.language = "ja";
  const float tenCharacters = width(japanese, "今日はいい天気ですね") + 1;
  const auto ja = text.Layout("今日はいい天気ですね。", japanese, tenCharacters, 0);
  EXPECT_EQ(ja->LineTexts(), (std::vector<std::string>{"今日はいい天気です", "ね。"}));
  EXPECT_FALSE(ja->wordsCut);

  auto chinese = Plain();
  chinese.font = "Fonts/BENMO";
  chinese.language = "zh";
  const auto zh = text.Layout("我们一起来做数学题吧", chinese, width(chinese, "我们一起") + 1, 0);
  EXPECT_EQ(zh->LineTexts(), (std::vector<std::string>{"我们一起", "来做数学", "题吧"}));

  // Latin words break at spaces and after hyphens.
  const auto hyphen = text.Layout("well-known", Plain(), width(Plain(), "well-known") - 5, 0);
  EXPECT_EQ(hyphen->LineTexts(), (std::vector<std::string>{"well-", "known"}));

  // A Devanagari word too long for the box is cut only between clusters: no line starts with
  // a vowel sign, a virama or a consonant joined to the one before.
  auto hindi = Plain();
  hindi.font = "Fonts/KrutiBold";
  hindi.language = "hi";
  const char* word = "प्रतिद्वंद्वी";  // "opponent"
  const auto cut = text.Layout(word, hindi, width(hindi, word) / 3, 0);
  ASSERT_GE(cut->lines.size(), 2u);
  EXPECT_TRUE(cut->wordsCut);
  EXPECT_FALSE(cut->fits);
  EXPECT_EQ(joined(*cut), word);
  for (const auto& line : cut->LineTexts()) {
    const std::u32string chars = unicode::Decode(line);
    ASSERT_FALSE(chars.empty());
    EXPECT_FALSE(unicode::IsCombining(chars.front())) << line;
  }
  const std::vector<std::string> pieces = cut->LineTexts();
  for (size_t i = 1; i < pieces.size(); ++i) {
    EXPECT_NE(unicode::Decode(pieces[i - 1]).back(), U'\u094D') << pieces[i - 1];
  }
}

namespace {

// The rows of a drawn picture that hold ink (a pixel brighter than the dark background).
std::pair<int, int> InkRows(const Image& image) {
  int top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const size_t i =
          (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
      if (image.rgba[i] > 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return {top, bottom};
}

}  // namespace

// A number in a badge or a score pill stands in the middle of it in every language's font, on
// the same baseline as the operators beside it.
TEST(TextNumbers, CentreInTheirBadgesAndShareTheBaselineInEveryFont) {
  TextSystem text(Fonts());
  const RectF badge{10, 10, 140, 90};
  const float size = 60;
  auto centreOfInk = [&](const std::string& font, const char* digits) {
    auto renderer = Renderer::CreateOffscreen(160, 110);
    EXPECT_TRUE(renderer);
    if (!renderer) return 0.0f;
    renderer->BeginFrame(colors::kBlack);
    auto s = Plain(size);
    s.font = font;
    s.align = TextAlign::MiddleCenter;
    text.Draw(*renderer, digits, s, badge);
    renderer->EndFrame();
    const auto [top, bottom] = InkRows(*renderer->ReadFrame());
    EXPECT_LT(top, bottom) << font;
    return (static_cast<float>(top) + static_cast<float>(bottom)) / 2;
  };
  const float middle = badge.y + badge.h / 2;
  const float latin = centreOfInk("Fonts/Lalezar-Regular", "14");
  EXPECT_NEAR(latin, middle, size * 0.05f);
  for (const char* font : {"Fonts/Amiri-Regular", "Fonts/FreeFarsi-Bold", "Fonts/KrutiBold",
                           "Fonts/paaymaay_regular", "Fonts/SawarabiGothic-Regular", "Fonts/BENMO",
                           "Fonts/UnJamoDotum", "Fonts/Kramola", "Fonts/ERASBD"}) {
    EXPECT_NEAR(centreOfInk(font, "14"), latin, 1.5f) << font;
    EXPECT_NEAR(centreOfInk(font, "0"), latin, 1.5f) << font;
  }

  // The question card's labels (number, operator, number, "=", answer) side by side in one
  // row: every one stands on the same baseline, also in Arabic.
  for (const char* font : {"Fonts/Lalezar-Regular", "Fonts/Amiri-Regular", "Fonts/KrutiBold"}) {
    auto s = Plain(size);
    s.font = font;
    s.align = TextAlign::MiddleCenter;
    s.rightToLeft = std::string(font) == "Fonts/Amiri-Regular";
    std::vector<float> baselines;
    for (const char* label : {"31", "     +", "7", "=", "38", "?"}) {
      const auto layout = text.Layout(label, s, 140, 90);
      ASSERT_EQ(layout->lines.size(), 1u);
      baselines.push_back(layout->lines[0].y + layout->lines[0].ascent);
    }
    for (float b : baselines) EXPECT_FLOAT_EQ(b, baselines.front()) << font;
  }
}

TEST(TextFit, TextsTooLongForTheirBoxShrinkInsteadOfOverflowing) {
  TextSystem text(Fonts());
  auto s = Plain(40);
  s.shrinkToFit = true;
  s.minSize = 12;
  s.wrap = false;
  // A long German caption on one line in a button: set smaller until it fits.
  const char* caption = "Schwierigkeitsgrad einstellen";
  const auto shrunk = text.Layout(caption, s, 300, 70);
  EXPECT_TRUE(shrunk->fits);
  EXPECT_LT(shrunk->fontSize, 40);
  EXPECT_LE(shrunk->width, 300);
  auto bigger = s;
  bigger.size = static_cast<float>(shrunk->fontSize + 1);
  bigger.shrinkToFit = false;
  EXPECT_FALSE(text.Layout(caption, bigger, 300, 70)->fits);
  // What fits keeps its size; shrinking never grows a text.
  EXPECT_EQ(text.Layout("Play", s, 300, 70)->fontSize, 40);

  // A wrapped text whose longest word is wider than the box shrinks until the word fits
  // rather than being cut in two.
  auto wrapped = s;
  wrapped.wrap = true;
  const auto word = text.Layout("Die Durchschnittsgeschwindigkeit", wrapped, 260, 200);
  EXPECT_FALSE(word->wordsCut);
  EXPECT_TRUE(word->fits);
  EXPECT_EQ(word->LineTexts().back(), "Durchschnittsgeschwindigkeit");

  // Best fit needs no size of its own: a label set to size 0 still gets the largest size
  // between its minimum and maximum that fits (not a text one pixel high).
  auto unsized = Plain(0);
  unsized.bestFit = true;
  unsized.minSize = 20;
  unsized.maxSize = 40;
  const auto fitted = text.Layout("Privacy policy", unsized, 222, 88);
  EXPECT_GE(fitted->fontSize, 20);
  EXPECT_TRUE(fitted->fits);

  // Spaces that pad an operator may run outside a right-aligned slot; the glyph may not.
  auto slot = Plain(112);
  slot.align = TextAlign::MiddleRight;
  slot.wrap = false;
  slot.shrinkToFit = true;
  const auto padded = text.Layout("     +", slot, 84, 200);
  EXPECT_TRUE(padded->fits);
  EXPECT_EQ(padded->fontSize, 112);
  slot.align = TextAlign::MiddleLeft;
  EXPECT_LT(text.Layout("     +", slot, 84, 200)->fontSize, 112);

  // Glyphs that reach below the box overflow even when the line is narrow enough.
  auto tall = Plain(40);
  EXPECT_FALSE(text.Layout("Agy", tall, 300, 20)->fits);
  EXPECT_TRUE(text.Layout("Agy", tall, 300, 60)->fits);

  // Characters no font can draw are named.
  EXPECT_TRUE(text.Layout("Ready? 準備 تم", Plain(), 0, 0)->missingGlyphs.empty());
  EXPECT_EQ(text.Layout("a\uE000b\uE000", Plain(), 0, 0)->missingGlyphs, U"\uE000");
}

namespace {

// The pixels of `text` drawn white by `font`, or empty when it cannot draw.
std::vector<uint8_t> Glyphs(TTF_Font* font, const char* text) {
  if (!font) return {};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
  if (!surface) return {};
  std::vector<uint8_t> pixels;
  const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y) {
    pixels.insert(pixels.end(), bytes + y * surface->pitch,
                  bytes + y * surface->pitch + surface->w * 4);
  }
  pixels.push_back(static_cast<uint8_t>(surface->w));
  SDL_FreeSurface(surface);
  return pixels;
}

}  // namespace

// The library's fonts read their file from memory shared between the fonts of one file. Sized
// back and forth (more sizes than stay open at once, so fonts are set to new sizes and their glyph
// caches emptied), and after the font sharing its file was closed, they still draw what a font
// opened from the file at that size draws.
TEST(FontLibrary, SharedFontFilesDrawLikeTheFileThroughResizesAndClosing) {
  const FontFace& face = FontTable::Default().Resolve("numbers/regular");
  auto direct = [&](int size) {
    TTF_Font* font = TTF_OpenFontIndex(face.file.string().c_str(), size, face.faceIndex);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    std::vector<uint8_t> pixels = Glyphs(font, "12 + 30 = 42");
    if (font) TTF_CloseFont(font);
    return pixels;
  };
  {
    FontLibrary fonts(FontTable::Default(), 1);
    ASSERT_TRUE(fonts.Ready());
    const std::vector<uint8_t> expected = direct(26);
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(fonts.Get(face, 26, TTF_STYLE_NORMAL), nullptr);
    ASSERT_NE(fonts.Get(face, 26, TTF_STYLE_BOLD), nullptr);  // closes the normal one
    EXPECT_EQ(fonts.OpenCount(), 1u);
    EXPECT_EQ(Glyphs(fonts.Get(face, 26, TTF_STYLE_NORMAL), "12 + 30 = 42"), expected);
  }
  FontLibrary fonts;
  for (int round = 0; round < 2; ++round) {
    for (int size : {14, 22, 26, 18, 30, 12, 22}) {
      SCOPED_TRACE(size);
      EXPECT_EQ(Glyphs(fonts.Get(face, size, TTF_STYLE_NORMAL), "12 + 30 = 42"), direct(size));
    }
  }
  EXPECT_LT(fonts.OpenCount(), 6u);  // a few sizes at once, not one font per size
}

// Layout measures at the sizes it tries and drawing renders at the window's: both stay open,
// so going between them keeps each one's glyphs. Bold asked of a face that is bold itself is the
// face's plain font; a plain face keeps its emboldened bold.
TEST(FontLibrary, AFewSizesOfAFaceStayOpenAndBoldOfABoldFaceIsItsPlainFont) {
  FontLibrary fonts;
  const FontFace& regular = FontTable::Default().Resolve("numbers/regular");
  const FontFace& bold = FontTable::Default().Resolve(FontTable::kDefaultResource);
  TTF_Font* large = fonts.Get(regular, 26, TTF_STYLE_NORMAL);
  TTF_Font* small = fonts.Get(regular, 15, TTF_STYLE_NORMAL);
  ASSERT_NE(large, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_NE(large, small);
  EXPECT_EQ(fonts.Get(regular, 26, TTF_STYLE_NORMAL), large);
  EXPECT_EQ(fonts.Get(regular, 15, TTF_STYLE_NORMAL), small);
  EXPECT_GT(TTF_FontHeight(large), TTF_FontHeight(small));

  EXPECT_EQ(fonts.Get(bold, 20, TTF_STYLE_BOLD), fonts.Get(bold, 20, TTF_STYLE_NORMAL));
  TTF_Font* emboldened = fonts.Get(regular, 20, TTF_STYLE_BOLD);
  TTF_Font* plain = fonts.Get(regular, 20, TTF_STYLE_NORMAL);
  ASSERT_NE(emboldened, plain);
  EXPECT_NE(Glyphs(emboldened, "Hb 42"), Glyphs(plain, "Hb 42"));
}
