/*
 * Checks two small widgets on a HUD test engine: an icon that swaps between two pictures and a
 * caption made from a registered template. Both tests build their object while it is inactive,
 * fill in its fields and then activate it, so the state they look at comes from the enable step.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "match_screens/BonusFx.h"
#include "match_screens/TrueFalseIcon.h"
#include "tests/match_screens/HudFixture.h"

namespace {

class SmallEffectsTest : public hudtest::HudTest {};

TEST_F(SmallEffectsTest, TheTrueFalseIconShowsTrueWhenEnabledAndTogglesAtItsOwnSize) {
  const auto icon = [](int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<size_t>(w * h * 4), 255);
    return std::make_shared<const engine::Image>(image);
  };
  engine::GameObject* object = Engine().CreateObject("Icon");
  object->SetActive(false);
  object->AddComponent<engine::RectTransform>();
  auto* image = object->AddComponent<engine::UiImage>();
  auto* tf = object->AddComponent<TrueFalseIcon>();
  // The two pictures differ in size, so sizeDelta shows which one was applied: 40 by 30 for true,
  // 24 by 24 for false.
  tf->trueIcon = icon(40, 30);
  tf->falseIcon = icon(24, 24);
  // Starts as false so that the true seen after activation must come from enabling and not from
  // the starting value.
  tf->currentBool = false;
  object->SetActive(true);
  EXPECT_TRUE(tf->currentBool);
  EXPECT_EQ(image->Pixels(), tf->trueIcon);
  EXPECT_EQ(object->GetComponent<engine::RectTransform>()->sizeDelta, (engine::Vec2{40, 30}));
  tf->Toggle();
  EXPECT_FALSE(tf->currentBool);
  EXPECT_EQ(image->Pixels(), tf->falseIcon);
  EXPECT_EQ(object->GetComponent<engine::RectTransform>()->sizeDelta, (engine::Vec2{24, 24}));
}

TEST_F(SmallEffectsTest, TheBonusCaptionUsesTheLanguagesDisplayFontAndLivesWhileEnabled) {
  const std::vector<std::pair<std::string, std::string>> fonts = {
      {"th", "Fonts/Itim-Regular"},
      {"ja", "Fonts/SawarabiGothic-Regular"},
      {"ko", "Fonts/UnJamoDotum"},
      {"ru", "Fonts/Kramola"},
      {"zh", "Fonts/BENMO"},
      {"hi", "Fonts/MANGAL"},
      {"en", "Fonts/iCielSoupofJustice"},
      {"fr-FR", "Fonts/iCielSoupofJustice"},
  };
  // A regional code such as fr-FR must resolve too; it shares the font expected for en.
  for (const auto& [code, font] : fonts) EXPECT_EQ(BonusFx::AlternativeFontFor(code), font) << code;

  Engine().Templates().Register("Caption", [](engine::Engine& e, engine::GameObject* parent) {
    engine::GameObject* o = e.CreateObject("Caption", parent);
    o->AddComponent<engine::RectTransform>();
    o->AddComponent<engine::Text>();
    o->AddComponent<TextWobble>();
    return o;
  });
  engine::GameObject* canvas = Engine().CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* holder = Engine().CreateObject("Bonus", canvas);
  holder->SetActive(false);
  // The template's name has to be set before activation, because enabling is what builds the
  // caption from it.
  holder->AddComponent<BonusFx>()->text = "Caption";
  holder->SetActive(true);
  auto* fx = holder->GetComponent<BonusFx>();
  ASSERT_TRUE(fx->bonus);
  auto* label = fx->bonus->GetComponent<engine::Text>();
  EXPECT_EQ(label->text, "BONUS QUESTION!");
  EXPECT_EQ(label->font, "Fonts/iCielSoupofJustice");
  EXPECT_TRUE(fx->bonus->GetComponent<TextWobble>()->jitter);
  holder->SetActive(false);
  // The caption is looked for one frame after the disable; by then the reference reads as empty
  // and the holder has no child left.
  Frame();
  EXPECT_FALSE(fx->bonus);
  EXPECT_EQ(holder->childCount(), 0u);
}

}  // namespace
