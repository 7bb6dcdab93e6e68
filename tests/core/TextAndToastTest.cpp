/*
 * Runs the text helpers, the toast and the floating text on real engine objects. The text tests
 * pick a language, call a helper on a fresh label and read back its text, font, size, style or
 * alignment. The animation tests start a toast or a move, step a number of frames and check
 * opacity, position and scale at that moment. They count 60 frames to a second, so a changed fade,
 * delay or move length needs new frame counts.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/GameBoot.h"
#include "core/HindiDemo.h"
#include "core/TextExtension.h"
#include "core/ToastUI.h"
#include "engine/core/Log.h"

namespace {

using A = engine::TextAlign;

class TextAndToastTest : public coretest::CoreTest {
 protected:
  // Runs before SetUp and the test bodies, so Engine() must be usable as soon as the base
  // constructor has finished.
  TextAndToastTest() { GameBoot::RegisterGame(Engine()); }
  engine::Text* Label(A alignment = A::UpperLeft) {
    auto* label = Engine().CreateObject("Label")->AddComponent<engine::Text>();
    label->alignment = alignment;
    label->fontSize = 30;
    return label;
  }
};

TEST_F(TextAndToastTest, AlignmentFollowsTheWritingDirection) {
  struct Row {
    const char* language;
    A before;
    A after;
  };
  // The mirroring is not symmetric: right-to-left languages turn left alignments into right ones,
  // while English turns middle-right into middle-left but leaves upper-right alone. Centred labels
  // stay centred.
  const Row rows[] = {
      {"en", A::MiddleRight, A::MiddleLeft}, {"en", A::UpperRight, A::UpperRight},
      {"ar", A::UpperLeft, A::UpperRight},   {"fa", A::MiddleLeft, A::MiddleRight},
      {"ar", A::LowerLeft, A::LowerRight},   {"ar", A::MiddleCenter, A::MiddleCenter}};
  for (const Row& row : rows) {
    SetLanguage(row.language);
    engine::Text* label = Label(row.before);
    TextExtension::SetText(label, "x", engine::kStyleNormal, 0, nullptr, false);
    EXPECT_EQ(label->alignment, row.after) << row.language << static_cast<int>(row.before);
  }
  // Back to a left-to-right language, an upper-right label stays upper-right.
  SetLanguage("ar");
  // The Arabic call moves the label to upper-right, and the English call does not undo it, in line
  // with the second row above.
  engine::Text* label = Label(A::UpperLeft);
  TextExtension::SetText(label, "x", engine::kStyleNormal, 0, nullptr, false);
  SetLanguage("en");
  TextExtension::SetText(label, "x", engine::kStyleNormal, 0, nullptr, false);
  EXPECT_EQ(label->alignment, A::UpperRight);
}

TEST_F(TextAndToastTest, FontsStylesAndSizes) {
  SetLanguage("th");
  engine::Text* label = Label();
  TextExtension::SetText(label, "hello", engine::kStyleNormal, 40, nullptr, false);
  EXPECT_EQ(label->font, "Fonts/paaymaay_regular");
  EXPECT_FLOAT_EQ(label->fontSize, 30);  // the normal style keeps the label's size
  SetLanguage("vi");
  TextExtension::SetText(label, "hello", engine::kStyleBold, 40, nullptr, false);
  EXPECT_EQ(label->font, "Fonts/Lalezar-Regular");
  EXPECT_FLOAT_EQ(label->fontSize, 40);
  EXPECT_EQ(label->style, engine::kStyleBold);

  // The 50 has no effect with the normal style, so the 40 set by the bold call remains.
  TextExtension::SetRichText(label, "<b>x</b>", nullptr, engine::kStyleNormal, 50, false);
  EXPECT_FLOAT_EQ(label->fontSize, 40);
  TextExtension::SetRichTextEnglish(label, "y", engine::kStyleNormal);
  EXPECT_EQ(label->font, "Fonts/Lalezar-Regular");
  // A style given without a size (the English form gives none) keeps the label's size, where
  // size 0 once left an underlined caption or a bold id as a speck.
  TextExtension::SetRichTextEnglish(label, "1234", engine::kStyleBold);
  EXPECT_FLOAT_EQ(label->fontSize, 40);
  TextExtension::SetText(label, "Terms", engine::kStyleUnderline, 0, nullptr, false);
  EXPECT_FLOAT_EQ(label->fontSize, 40);
  EXPECT_EQ(label->style, engine::kStyleUnderline);

  engine::LogCapture log;
  // The template argument is spelled out because nullptr gives no component type to deduce. The
  // capture must already exist when the call logs.
  TextExtension::SetText<engine::Text>(nullptr, "x", 0, 0, nullptr, true);
  EXPECT_TRUE(log.Contains("Text is null"));
}

TEST_F(TextAndToastTest, HindiIsDrawnAsUnicodeUnlessTheFontIsLegacy) {
  SetLanguage("hi");
  engine::Text* label = Label();
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, nullptr, true);
  EXPECT_EQ(label->text, "हिन्दी: 5");
  // Marks the Hindi font as legacy, so the same call now converts the text to that font's own
  // character codes; the space and the digit stay as they are.
  GameConfig::SetFontEntry(LanguageEnums::LanguageId::Hindi, {"Fonts/KrutiBold", true});
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, nullptr, true);
  EXPECT_EQ(label->text, "fgUnh% 5");
  // With the last argument false the text stays Unicode even though the font is still legacy.
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, nullptr, false);
  EXPECT_EQ(label->text, "हिन्दी: 5");

  auto* demo = Engine().CreateObject("Demo")->AddComponent<DemoHindiConvert>();
  demo->result = Label();
  demo->Convert();
  EXPECT_EQ(demo->result->text, "Player#f7d258 challenges you to a True or False duel!");
}

TEST_F(TextAndToastTest, ToastFadesInStaysAndFadesOut) {
  ToastUI* toast = ToastUI::Instance();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(ToastUI::Instance(), toast);
  EXPECT_TRUE(toast->gameObject().persistent());
  toast->Show("Player not found");
  EXPECT_EQ(toast->GetText()->text, "Player not found");
  Frames(60);  // 1 s: faded in
  EXPECT_NEAR(toast->background->Alpha(), 0.8f, 0.02f);
  EXPECT_NEAR(toast->content->Alpha(), 1.0f, 0.02f);
  // Now 180 frames in: 1 s of fade-in plus the 2 s stay. The fade-out is just due, hence the wider
  // tolerance.
  Frames(120);  // the 2 s delay
  EXPECT_NEAR(toast->content->Alpha(), 1.0f, 0.05f);
  Frames(70);
  EXPECT_NEAR(toast->content->Alpha(), 0.0f, 0.02f);
}

TEST_F(TextAndToastTest, ASecondToastIsNotCutShortByTheFirstOnesFadeOut) {
  ToastUI* toast = ToastUI::Instance();
  toast->Show("first");
  Frames(30);  // half-way through the first fade-in
  toast->Show("second");
  // The check falls 190 frames after the first Show, whose fade-out would have begun at 180, but
  // only 160 frames after the second, which stays until 180. A fade-out left over from the first
  // would already have lowered the opacity.
  Frames(60 + 100);  // the second toast has faded in and is within its 2 s stay
  EXPECT_EQ(toast->GetText()->text, "second");
  EXPECT_NEAR(toast->content->Alpha(), 1.0f, 0.02f);
  EXPECT_NEAR(toast->background->Alpha(), 0.8f, 0.02f);
}

TEST_F(TextAndToastTest, FloatingTextMovesThenShrinks) {
  engine::GameObject* parent = Engine().CreateObject("Parent");
  auto* fx = Engine().CreateObject("FX")->AddComponent<FXMove>();
  fx->text = Label();
  // The component starts at scale 0, so nothing is visible until Play sets the scale to 1.
  EXPECT_FLOAT_EQ(fx->gameObject().transform().localScale.x, 0);
  int done = 0;
  fx->Play("+1", {0, 0, 0}, {100, 50, 0}, parent, [&done] { ++done; });
  EXPECT_EQ(fx->gameObject().parent(), parent);
  EXPECT_FLOAT_EQ(fx->gameObject().transform().localScale.x, 1);
  EXPECT_EQ(fx->text->text, "+1");
  // 20 frames are about 0.33 s, just past the 0.3 s needed. The callback fires when the move ends,
  // before the shrinking is over.
  Frames(20);  // 0.1 s delay + 0.2 s move
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(fx->gameObject().transform().localPosition.x, 100, 1e-3);
  Frames(60);
  EXPECT_NEAR(fx->gameObject().transform().localScale.x, 0, 1e-3);
}

}  // namespace
