/*
 * Checks the UiKit builders against a real engine object tree. The first test runs each row of
 * kLooks through UiKit::Label and compares the resulting text component field by field. The second
 * builds nodes and shapes and compares their placement with a rectangle set by hand, then checks
 * which shapes take hits. Each test makes its own engine and root, so they share nothing but the
 * constant table.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "uikit/UiKit.h"

namespace {

using engine::TextAlign;

// One row per look the screens build their labels with. The expected fields are those each
// screen family set by hand before the builders were shared, so a look that drifts (a 40% floor
// becoming 50%, a one-line label wrapping, a bold default lost) shows up here.
struct LookCase {
  const char* family;
  // Rows that name only some fields also pin the defaults: the bold title sets just the style and
  // still expects centred, wrapping text that shrinks to half.
  UiKit::TextLook look;
  float size;
  const char* text;
  // Follows from shrinkTo: above 0 the label fits itself to its box, at 0 it keeps its fixed size.
  bool bestFit;
  // With best fit this is size times shrinkTo, so 30 at 0.4 gives 12, and maxSize is the size
  // itself.
  float minSize;
  float maxSize;
  bool wrap;
  int style;
  TextAlign align;
};

// engine::Text keeps min 10 / max 40 when a label has a fixed size.
const LookCase kLooks[] = {
    {"popup card", UiKit::kCardText, 40, "", true, 20, 40, true, engine::kStyleNormal,
     TextAlign::MiddleCenter},
    {"popup card, bold title",
     {.style = engine::kStyleBold},
     54,
     "",
     true,
     27,
     54,
     true,
     engine::kStyleBold,
     TextAlign::MiddleCenter},
    {"match screen", UiKit::kSceneText, 60, "", true, 24, 60, false, engine::kStyleBold,
     TextAlign::MiddleCenter},
    {"match screen, plain, left",
     {.style = engine::kStyleNormal,
      .align = TextAlign::MiddleLeft,
      .shrinkTo = 0.4f,
      .wrap = false},
     30,
     "",
     true,
     12,
     30,
     false,
     engine::kStyleNormal,
     TextAlign::MiddleLeft},
    {"menu", UiKit::kMenuText, 36, "Play", false, 10, 40, false, engine::kStyleNormal,
     TextAlign::MiddleCenter},
    {"menu, right",
     {.align = TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false},
     28,
     "12",
     false,
     10,
     40,
     false,
     engine::kStyleNormal,
     TextAlign::MiddleRight},
    {"advert", UiKit::kAdText, 32, "", true, 16, 32, false, engine::kStyleNormal,
     TextAlign::MiddleCenter},
    {"2048, bold line",
     {engine::kStyleBold, TextAlign::MiddleCenter, 0.4f, false},
     80,
     "2048",
     true,
     32,
     80,
     false,
     engine::kStyleBold,
     TextAlign::MiddleCenter},
};

TEST(UiKitTest, EveryLookSetsItsTextFields) {
  engine::Engine e;
  engine::GameObject* root = e.CreateObject("Root");
  root->AddComponent<engine::RectTransform>();
  for (const LookCase& c : kLooks) {
    // Names the row in each failure message, since all rows share the same checks.
    SCOPED_TRACE(c.family);
    engine::Text* label = UiKit::Label(*root, "Label", {10, 20, 300, 80}, c.size,
                                       engine::colors::kWhite, c.look, c.text);
    // Stops the whole test, later rows included, because the checks below read through the
    // pointer.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, c.text);
    EXPECT_FLOAT_EQ(label->fontSize, c.size);
    EXPECT_EQ(label->bestFit, c.bestFit);
    EXPECT_FLOAT_EQ(label->minSize, c.minSize);
    EXPECT_FLOAT_EQ(label->maxSize, c.maxSize);
    EXPECT_EQ(label->wrap, c.wrap);
    EXPECT_EQ(label->style, c.style);
    EXPECT_EQ(label->alignment, c.align);
    // Holds for every look, so it is checked here and has no column in the table.
    EXPECT_FALSE(label->raycastTarget);
  }
}

TEST(UiKitTest, NodesArePlacedByTheirTopLeftCornerAndShapesTakeHitsOnlyWhenAsked) {
  engine::Engine e;
  engine::GameObject* root = e.CreateObject("Root");
  // The nodes below are placed relative to this parent, so it gets a definite size first.
  root->AddComponent<engine::RectTransform>()->SetTopLeft(0, 0, 720, 1280);

  engine::GameObject* bare = UiKit::Node(*root, "Bare");
  ASSERT_NE(bare->GetComponent<engine::RectTransform>(), nullptr);
  EXPECT_EQ(bare->parent(), root);

  engine::GameObject* placed = UiKit::Node(*root, "Placed", {40, 60, 200, 100});
  // A sibling placed directly through RectTransform gives the expected rectangle without relying
  // on the builder's own placing.
  engine::RectTransform* fromHand =
      UiKit::Node(*root, "ByHand")->GetComponent<engine::RectTransform>();
  fromHand->SetTopLeft(40, 60, 200, 100);
  EXPECT_EQ(UiKit::Rect(*placed).Rect(), fromHand->Rect());

  engine::UiImage* drawn =
      UiKit::Shape(*placed, engine::ImageShape::Rounded, engine::colors::kBlack, 12);
  EXPECT_EQ(drawn->shape, engine::ImageShape::Rounded);
  EXPECT_FLOAT_EQ(drawn->cornerRadius, 12);
  EXPECT_FALSE(drawn->raycastTarget);
  // The last argument asks for hits; the shape above leaves it out and must not take them.
  engine::UiImage* backdrop =
      UiKit::Shape(*bare, engine::ImageShape::Rectangle, engine::colors::kBlack, 0, true);
  EXPECT_TRUE(backdrop->raycastTarget);
}

}  // namespace
