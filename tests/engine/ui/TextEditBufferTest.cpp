#include <gtest/gtest.h>

#include "engine/ui/TextEditBuffer.h"

using namespace engine;

TEST(TextEditBuffer, TypingRespectsTheCharacterLimitInCharactersNotBytes) {
  TextEditBuffer buffer;
  buffer.SetCharacterLimit(4);
  EXPECT_TRUE(buffer.Insert("ab"));
  EXPECT_TRUE(buffer.Insert("éü"));  // two characters, four bytes
  EXPECT_FALSE(buffer.Insert("x"));
  EXPECT_EQ(buffer.Text(), "abéü");
  EXPECT_EQ(buffer.Length(), 4u);
  // A paste longer than the room left is cut, not refused.
  buffer.SetText("");
  buffer.Insert("123456");
  EXPECT_EQ(buffer.Text(), "1234");
  // Lowering the limit cuts the text and keeps the caret inside it.
  buffer.SetCharacterLimit(2);
  EXPECT_EQ(buffer.Text(), "12");
  EXPECT_EQ(buffer.Caret(), 2u);
}

TEST(TextEditBuffer, ContentTypesFilterCharacters) {
  struct Case {
    ContentType type;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {ContentType::Standard, "a b\n\tc#1", "a bc#1"},  // control characters never go in
      {ContentType::IntegerNumber, "-12-3.4a", "-1234"},
      {ContentType::DecimalNumber, "-1.2.3-", "-1.23"},
      {ContentType::Alphanumeric, "ab c_1é", "abc1"},
  };
  for (const auto& c : cases) {
    TextEditBuffer buffer;
    buffer.SetContentType(c.type);
    buffer.Insert(c.typed);
    EXPECT_EQ(buffer.Text(), c.expected) << c.typed;
  }
  // Nothing may be typed in front of a leading minus sign.
  TextEditBuffer number;
  number.SetContentType(ContentType::IntegerNumber);
  number.Insert("-5");
  number.MoveHome();
  EXPECT_FALSE(number.Insert("7"));
  EXPECT_EQ(number.Text(), "-5");
}

TEST(TextEditBuffer, ExtraFilterSeesThePosition) {
  TextEditBuffer buffer;
  buffer.SetCharFilter([](char32_t c, const std::u32string&, size_t pos) {
    return pos > 0 || c != '#';  // no leading '#'
  });
  buffer.Insert("#a#b");
  EXPECT_EQ(buffer.Text(), "a#b");
}

TEST(TextEditBuffer, CaretSelectionBackspaceAndDelete) {
  TextEditBuffer buffer;
  buffer.SetText("héllo");
  EXPECT_EQ(buffer.Caret(), 5u);
  EXPECT_TRUE(buffer.Backspace());
  EXPECT_EQ(buffer.Text(), "héll");
  buffer.MoveHome();
  EXPECT_FALSE(buffer.Backspace());
  buffer.MoveRight(true);
  buffer.MoveRight(true);
  EXPECT_EQ(buffer.SelectedText(), "hé");
  EXPECT_TRUE(buffer.Insert("J"));  // typing replaces the selection
  EXPECT_EQ(buffer.Text(), "Jll");
  EXPECT_EQ(buffer.Caret(), 1u);
  EXPECT_TRUE(buffer.DeleteForward());
  EXPECT_EQ(buffer.Text(), "Jl");
  buffer.MoveEnd();
  EXPECT_FALSE(buffer.DeleteForward());
  buffer.SelectAll();
  EXPECT_EQ(buffer.CutSelection(), "Jl");
  EXPECT_EQ(buffer.Text(), "");
  // Left with a selection collapses it to its start.
  buffer.SetText("abcd");
  buffer.SetCaret(1);
  buffer.SetCaret(3, true);
  buffer.MoveLeft();
  EXPECT_EQ(buffer.Caret(), 1u);
  EXPECT_FALSE(buffer.HasSelection());
  // A selection replaced by a full paste still respects the limit.
  buffer.SetCharacterLimit(5);
  buffer.SelectAll();
  buffer.Insert("0123456789");
  EXPECT_EQ(buffer.Text(), "01234");
}

TEST(TextEditBuffer, MalformedUtf8IsDroppedNotStored) {
  TextEditBuffer buffer;
  buffer.Insert(std::string("a\xC3") + "b\xFF" + "\xED\xA0\x80" + "c");
  EXPECT_EQ(buffer.Text(), "abc");
}
