#include <gtest/gtest.h>

#include "core/HindiGlyphConverter.h"

// Fixtures of the legacy glyph encoding: the short "i" goes before its cluster, the reph
// behind its syllable (before a nasal mark), conjuncts and half forms take their own glyphs.
TEST(HindiGlyphConverterTest, ConvertsWordsOfTheFixture) {
  struct Row {
    const char* unicode;
    const char* legacy;
  };
  const Row rows[] = {
      {"हिन्दी", "fgUnh"},    {"भारत", "Hkkjr"},    {"नमस्ते", "ueLrs"},
      {"प्रकार", "izdkj"},    {"धर्म", "/keZ"},      {"शर्मा", "'kekZ"},
      {"आर्थिक", "vkfFkZd"},  {"वर्षों", "o\"kksZa"}, {"स्थिति", "fLFkfr"},
      {"क्षमा", "{kek"},      {"कृपया", "—i;k"},     {"रुपया", ":i;k"},
      {"विद्यालय", "fo|ky;"}, {"राष्ट्र", "jk\"Vª"},  {"ज़", "t+"},
      {"\u095B", "t+"},  // precomposed nukta letter
      {"हाँ।", "gk¡A"},       {"(१२)", "¼12½"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(HindiGlyphConverter::ToLegacyGlyphs(row.unicode), row.legacy) << row.unicode;
  }
}

TEST(HindiGlyphConverterTest, LeavesOtherTextAndBrokenBytesAlone) {
  EXPECT_EQ(HindiGlyphConverter::ToLegacyGlyphs(""), "");
  EXPECT_EQ(HindiGlyphConverter::ToLegacyGlyphs("Player#42 %@"), "Player#42 %@");
  // A halant at the end of a word keeps the full letter and a visible halant.
  EXPECT_EQ(HindiGlyphConverter::ToLegacyGlyphs("क्"), "d~");
  // A short "i" with no consonant before it stays where it is.
  EXPECT_EQ(HindiGlyphConverter::ToLegacyGlyphs("ि"), "f");
  EXPECT_EQ(HindiGlyphConverter::ToLegacyGlyphs("a\xFF"
                                                "b"),
            "a\uFFFD"
            "b");
}
