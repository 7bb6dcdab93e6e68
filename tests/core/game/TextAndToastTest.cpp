#include <gtest/gtest.h>

#include "boot/GameBoot.h"
#include "core/GameText.h"
#include "core/HindiDemo.h"
#include "core/TextExtension.h"
#include "core/ToastUI.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/core/CoreFixture.h"

namespace {

using A = engine::TextAlign;

class TextAndToastTest : public coretest::CoreTest {
 protected:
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
  TextExtension::SetText<engine::Text>(nullptr, "x", 0, 0, nullptr, true);
  EXPECT_TRUE(log.Contains("Text is null"));
}

TEST_F(TextAndToastTest, HindiIsDrawnAsUnicodeUnlessTheFontIsLegacy) {
  SetLanguage("hi");
  engine::Text* label = Label();
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, nullptr, true);
  EXPECT_EQ(label->text, "हिन्दी: 5");
  GameConfig::SetFontEntry(LanguageEnums::LanguageId::Hindi, {"Fonts/KrutiBold", true});
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, nullptr, true);
  EXPECT_EQ(label->text, "fgUnh% 5");
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, nullptr, false);
  EXPECT_EQ(label->text, "हिन्दी: 5");

  auto* demo = Engine().CreateObject("Demo")->AddComponent<DemoHindiConvert>();
  demo->result = Label();
  demo->Convert();
  EXPECT_EQ(demo->result->text, "Player#f7d258 ने तुम्हें सही या गलत मुकाबले की चुनौती दी है!");
}

// The colon and slash fixes and the glyph conversion follow the font the text is drawn with,
// whether it is the language's font or one passed in.
TEST_F(TextAndToastTest, HindiFixesFollowTheFontTheTextIsDrawnWith) {
  SetLanguage("hi");
  const GameFont legacy{"Fonts/KrutiBold", true};
  const GameFont unicode{"Fonts/MANGAL", false};
  engine::Text* label = Label();
  // The language's font is a Unicode font; a legacy font is passed for this label.
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, &legacy, true);
  EXPECT_EQ(label->text, "fgUnh% 5");
  EXPECT_EQ(label->font, "Fonts/KrutiBold");
  EXPECT_EQ(GameText::FixHindiColon("a:b", &legacy), "a%b");
  EXPECT_EQ(GameText::FixHindiSlash("a/b", &legacy), "a@b");
  EXPECT_EQ(GameText::FixHindiColon("a:b"), "a:b");

  // The language's font is legacy; a Unicode font is passed: nothing changes.
  GameConfig::SetFontEntry(LanguageEnums::LanguageId::Hindi, legacy);
  TextExtension::SetText(label, "हिन्दी: 5", engine::kStyleNormal, 0, &unicode, true);
  EXPECT_EQ(label->text, "हिन्दी: 5");
  EXPECT_EQ(GameText::FixHindiColon("a:b", &unicode), "a:b");
  EXPECT_EQ(GameText::FixHindiSlash("a/b", &unicode), "a/b");
  EXPECT_EQ(GameText::FixHindiSlash("a/b"), "a@b");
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
  Frames(60 + 100);  // the second toast has faded in and is within its 2 s stay
  EXPECT_EQ(toast->GetText()->text, "second");
  EXPECT_NEAR(toast->content->Alpha(), 1.0f, 0.02f);
  EXPECT_NEAR(toast->background->Alpha(), 0.8f, 0.02f);
}

// A toast's text stays inside its box: a longer text grows the box upward from its fixed bottom
// edge, and one too long for the tallest box is set smaller; a short one keeps the small box.
TEST_F(TextAndToastTest, AToastFitsItsTextInItsBox) {
  ToastUI* toast = ToastUI::Instance();
  ASSERT_NE(toast, nullptr);
  const std::string path = "/home/player/.local/share/arena/outbox/shareImage.png";
  std::string many;
  for (int i = 0; i < 40; ++i) many += "picture ";
  const struct {
    const char* label;
    std::string text;
    bool grows;
  } cases[] = {
      {"short", "Copied!", false},
      {"a path", "Your picture is saved in the folder " + path + ". The message is copied.", true},
      {"very long", many, true},
  };
  engine::UiSystem& ui = engine::UiSystem::Of(Engine());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    toast->Show(c.text);
    ui.UpdateLayout();
    const engine::RectF box = toast->background->GetComponent<engine::RectTransform>()->Rect();
    EXPECT_FLOAT_EQ(box.y + box.h, ToastUI::kBoxBottom);
    EXPECT_EQ(box.h > ToastUI::kMinHeight, c.grows);
    EXPECT_LE(box.h, ToastUI::kMaxHeight);
    const engine::RectF inner = toast->content->GetComponent<engine::RectTransform>()->Rect();
    const auto layout = toast->content->Layout(ui.Text(), ui.Locale(), inner.w, inner.h);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->fits) << "the text spills out of its box";
    // A text that grows the box is held by its line boxes; one set smaller to fit the tallest
    // box is held by its glyphs (the last line's empty descent may reach past the padding).
    if (box.h < ToastUI::kMaxHeight) {
      EXPECT_LE(layout->height, inner.h);
    }
  }
}

TEST_F(TextAndToastTest, FloatingTextMovesThenShrinks) {
  engine::GameObject* parent = Engine().CreateObject("Parent");
  auto* fx = Engine().CreateObject("FX")->AddComponent<FXMove>();
  fx->text = Label();
  EXPECT_FLOAT_EQ(fx->gameObject().transform().localScale.x, 0);
  int done = 0;
  fx->Play("+1", {0, 0, 0}, {100, 50, 0}, parent, [&done] { ++done; });
  EXPECT_EQ(fx->gameObject().parent(), parent);
  EXPECT_FLOAT_EQ(fx->gameObject().transform().localScale.x, 1);
  EXPECT_EQ(fx->text->text, "+1");
  Frames(20);  // 0.1 s delay + 0.2 s move
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(fx->gameObject().transform().localPosition.x, 100, 1e-3);
  Frames(60);
  EXPECT_NEAR(fx->gameObject().transform().localScale.x, 0, 1e-3);
}

}  // namespace
