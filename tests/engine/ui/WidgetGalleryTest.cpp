// Draws a screen holding every widget and saves it as a PNG to look at
// (build/ci/ui-render/gallery.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/popup/ProgressIndicator.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PieChart.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "tests/engine/ui/UiTestKit.h"
#include "tests/support/TestPaths.h"

using namespace engine;

namespace {

Color PixelAt(const Image& image, int x, int y) {
  // Pixels lie row by row with four bytes each, so at width 720 the pixel (80, 160) starts at (160
  // * 720 + 80) * 4 = 461120. There is no bounds check: x and y must lie inside the image.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

// The test compares a pixel of the "Red" box with this colour exactly, so that box must stay
// opaque and nothing may cover its centre.
constexpr Color kRed{220, 40, 40, 255};
constexpr Color kPanel{245, 246, 250, 255};

// Fills a 720 by 1280 canvas from top to bottom. Each rectangle is relative to its parent, so
// children of a panel start again from the panel's own corner. The test below samples fixed points
// and taps the name field, so moving those widgets means changing the test as well.
void BuildGallery(Engine& engine) {
  GameObject* canvas = ui::CreateCanvas(engine, "Gallery");
  ui::CreateImage(*canvas, "Background", {0, 0, 720, 1280}, Color{40, 60, 110, 255})->gradientTo =
      Color{90, 150, 220, 255};
  ui::CreateText(*canvas, "Title", {0, 20, 720, 70}, "<b>Widget</b> <color=#FFD54F>gallery</color>",
                 48, colors::kWhite);

  // Images: plain, rounded with outline, circle, horizontal and radial fills.
  ui::CreateImage(*canvas, "Red", {30, 110, 100, 100}, kRed);
  UiImage* rounded =
      ui::CreateImage(*canvas, "Rounded", {150, 110, 100, 100}, Color{76, 175, 80, 255});
  rounded->shape = ImageShape::Rounded;
  rounded->cornerRadius = 24;
  rounded->outlineWidth = 4;
  rounded->outlineColor = colors::kWhite;
  UiImage* circle =
      ui::CreateImage(*canvas, "Circle", {270, 110, 100, 100}, Color{255, 193, 7, 255});
  circle->shape = ImageShape::Circle;
  UiImage* bar = ui::CreateImage(*canvas, "Bar", {390, 140, 150, 40}, Color{233, 30, 99, 255});
  bar->shape = ImageShape::Rounded;
  bar->cornerRadius = 20;
  bar->fillMethod = FillMethod::Horizontal;
  // 60 percent of 150 is 90, so the filled part runs from x 390 to 480 and the rest, up to 540,
  // stays empty. The test samples one point on each side of x 480.
  bar->fillAmount = 0.6f;
  UiImage* timer = ui::CreateImage(*canvas, "Timer", {570, 110, 100, 100}, Color{0, 188, 212, 255});
  timer->fillMethod = FillMethod::Radial;
  timer->fillAmount = 0.7f;
  timer->fillInnerRatio = 0.6f;
  timer->SetAlpha(0.8f);

  // Text: alignments and best fit.
  UiImage* textPanel = ui::CreateImage(*canvas, "TextPanel", {30, 230, 660, 150}, kPanel);
  // The upper-left, centred and lower-right texts share one rectangle of 640 by 130. Only their
  // alignment keeps them apart, so longer texts could run into each other.
  textPanel->shape = ImageShape::Rounded;
  textPanel->cornerRadius = 16;
  ui::CreateText(textPanel->gameObject(), "UpperLeft", {10, 10, 640, 130}, "Upper left", 28,
                 colors::kBlack, TextAlign::UpperLeft);
  ui::CreateText(textPanel->gameObject(), "Centre", {10, 10, 640, 130},
                 "<i>Middle</i> <u>centre</u>", 28, Color{33, 150, 243, 255},
                 TextAlign::MiddleCenter);
  Text* fit =
      ui::CreateText(textPanel->gameObject(), "Fit", {10, 10, 640, 130}, "Lower right, best fit",
                     60, Color{156, 39, 176, 255}, TextAlign::LowerRight);
  // Best fit may pick a size from 12 to 60. Wrapping is off, so the text cannot gain room by
  // breaking into a second line.
  fit->bestFit = true;
  fit->maxSize = 60;
  fit->minSize = 12;
  fit->wrap = false;
  Text* plain = ui::CreateText(textPanel->gameObject(), "Nick", {10, 40, 300, 40}, "<b>Nick</b>#42",
                               24, Color{90, 90, 90, 255}, TextAlign::UpperLeft);
  // With rich text off the tags are drawn as typed, so the picture shows the whole of
  // "<b>Nick</b>#42" and no bold name.
  plain->richText = false;

  // Controls.
  ui::CreateButton(*canvas, "Play", {30, 400, 300, 90}, "Play");
  Button* off = ui::CreateButton(*canvas, "Disabled", {360, 400, 330, 90}, "Disabled");
  off->SetInteractable(false);
  ToggleGroup* group =
      ui::CreatePanel(*canvas, "Toggles", {30, 510, 660, 60})->AddComponent<ToggleGroup>();
  for (int i = 0; i < 3; ++i) {
    Toggle* t = ui::CreateToggle(group->gameObject(), "Toggle" + std::to_string(i),
                                 {i * 220.0f, 0, 200, 60}, "Option " + std::to_string(i + 1));
    // Each toggle joins the group before one is switched on, so the group already knows it by
    // then. Option 2 is chosen on purpose: a group with nothing on switches its first toggle on by
    // itself, which would hide whether SetIsOn had worked.
    t->SetGroup(group);
    if (i == 1) t->SetIsOn(true);
  }
  Slider* slider = ui::CreateSlider(*canvas, "Slider", {50, 600, 620, 24});
  // The range comes before the value, because SetValue clamps to the maximum in force at that
  // moment.
  slider->SetMaxValue(3);
  slider->SetWholeNumbers(true);
  slider->SetValue(2);
  InputField* field = ui::CreateInputField(*canvas, "Name", {30, 650, 320, 80}, "Your name");
  field->SetText("Anna");
  ui::CreateInputField(*canvas, "Empty", {370, 650, 320, 80}, "Your name");
  UiImage* ddBox = ui::CreateImage(*canvas, "Language", {30, 750, 320, 70}, colors::kWhite);
  ddBox->shape = ImageShape::Rounded;
  ddBox->cornerRadius = 12;
  auto* dropdown = ddBox->gameObject().AddComponent<Dropdown>();
  // The caption starts empty, so a language name seen in the picture was put there by the dropdown
  // and not by this call.
  dropdown->captionText = ui::CreateText(ddBox->gameObject(), "Label", {16, 0, 280, 70}, "", 30,
                                         colors::kBlack, TextAlign::MiddleLeft);
  dropdown->options = {{"English", nullptr}, {"Deutsch", nullptr}};

  // Chart and progress.
  auto* pie = ui::CreatePanel(*canvas, "Pie", {380, 740, 150, 150})->AddComponent<PieChart>();
  // The two values add up to 100, so the slices are three quarters and one quarter whether they
  // are read as percentages or as shares of the sum.
  pie->SetValue("Addition", 75);
  pie->SetValue("Substraction", 25);
  auto* ring =
      ui::CreatePanel(*canvas, "Progress", {560, 760, 110, 110})->AddComponent<ProgressIndicator>();
  ring->SetColor(Color{76, 175, 80, 255});
  ring->SetProgress(0.4f);

  // A scroll view with a vertical layout, and a virtualised horizontal list.
  UiImage* frame = ui::CreateImage(*canvas, "List", {30, 910, 320, 340}, kPanel);
  auto* scroll = frame->gameObject().AddComponent<ScrollRect>();
  GameObject* viewport = ui::CreatePanel(frame->gameObject(), "Viewport", {0, 0, 320, 340});
  viewport->AddComponent<RectMask>();
  // The content starts with no height and leaves it to the layout group and the fitter. Eight rows
  // of 60, seven gaps of 8 and two paddings of 10 make 556, more than the 340 of the viewport, so
  // there is something to scroll.
  GameObject* content = ui::CreatePanel(*viewport, "Content", {0, 0, 320, 0});
  auto* column = content->AddComponent<VerticalLayoutGroup>();
  column->padding = {10, 10, 10, 10};
  column->spacing = 8;
  column->controlChildWidth = true;
  content->AddComponent<ContentSizeFitter>();
  for (int i = 0; i < 8; ++i) {
    UiImage* row = ui::CreateImage(*content, "Row" + std::to_string(i), {0, 0, 300, 60},
                                   i % 2 ? Color{225, 230, 240, 255} : colors::kWhite);
    ui::CreateText(row->gameObject(), "Text", {12, 0, 280, 60}, "Row " + std::to_string(i + 1), 26,
                   colors::kBlack, TextAlign::MiddleLeft);
  }
  scroll->content = content->GetComponent<RectTransform>();
  scroll->viewport = viewport->GetComponent<RectTransform>();

  UiImage* cards = ui::CreateImage(*canvas, "Cards", {370, 910, 320, 340}, kPanel);
  auto* hscroll = cards->gameObject().AddComponent<ScrollRect>();
  hscroll->horizontal = true;
  hscroll->vertical = false;
  GameObject* hview = ui::CreatePanel(cards->gameObject(), "Viewport", {0, 0, 320, 340});
  hview->AddComponent<RectMask>();
  // The content starts with no width here, as its length depends on the item count given to the
  // list further down.
  hscroll->content =
      ui::CreatePanel(*hview, "Content", {0, 0, 0, 340})->GetComponent<RectTransform>();
  hscroll->viewport = hview->GetComponent<RectTransform>();
  auto* list = cards->gameObject().AddComponent<VirtualList>();
  // The item size has to match the width of the card built in createRow. Fifty cards of 200, 49
  // gaps of 20 and the padding of 20 at the start make 11000, while the viewport shows only 320 of
  // it.
  list->itemSize = 200;
  list->spacing = 20;
  list->paddingStart = 20;
  // Builds a row without knowing its index, so anything that differs from item to item belongs in
  // bindRow.
  list->createRow = [](GameObject& c) {
    UiImage* card = ui::CreateImage(c, "Card", {0, 0, 200, 300}, Color{255, 152, 0, 255});
    card->shape = ImageShape::Rounded;
    card->cornerRadius = 20;
    ui::CreateText(card->gameObject(), "Text", {0, 0, 200, 300}, "", 40, colors::kWhite);
    return &card->gameObject();
  };
  // Finds the label by the name "Text" that createRow gave it, so both must use the same name. The
  // index counts from zero: index 0 reads "#1".
  list->bindRow = [](GameObject& row, int index) {
    row.Find("Text")->GetComponent<Text>()->text = "#" + std::to_string(index + 1);
  };
  // The count comes last, when the sizes and both callbacks are in place for the list to use.
  list->ResetItems(50);
}

}  // namespace

// Steps the gallery once, taps the middle of the name field, draws the UI off screen, saves the
// picture and then checks single pixels and the variety of colours. The checks are coarse, so the
// saved picture is still worth a look after a change to a widget.
TEST(WidgetGallery, EveryWidgetDrawsIntoThePicture) {
  Engine engine;
  BuildGallery(engine);
  engine.Step(uitest::kFrame);
  // Focus the name field so that its caret shows.
  uitest::Tap(engine, {190, 690});
  auto renderer = Renderer::CreateOffscreen();
  ASSERT_TRUE(renderer);
  UiSystem::Of(engine).RenderFrame(*renderer);
  const auto dir = testsupport::BinaryDir() / "ui-render";
  std::filesystem::create_directories(dir);
  // The picture is written before the pixel checks, so it is there to look at when one of them
  // fails.
  ASSERT_TRUE(renderer->Screenshot(dir / "gallery.png"));

  const auto frame = renderer->ReadFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 720);
  EXPECT_EQ(frame->height, 1280);
  // The point is the centre of the red box, which spans x 30 to 130 and y 110 to 210, well away
  // from its edges.
  EXPECT_EQ(PixelAt(*frame, 80, 160), kRed);                        // the plain red box
  EXPECT_EQ(PixelAt(*frame, 465, 160).r, 233);                      // the bar's filled part
  EXPECT_NE(PixelAt(*frame, 530, 160), PixelAt(*frame, 465, 160));  // ... and its empty part
  // Every seventh pixel in both directions gives 103 * 183 = 18849 samples, enough to meet each
  // widget without reading the whole picture.
  std::set<uint32_t> colours;
  for (int y = 0; y < frame->height; y += 7) {
    for (int x = 0; x < frame->width; x += 7) {
      const Color c = PixelAt(*frame, x, y);
      // Packs red, green and blue into one number and leaves alpha out. A flat fill adds one entry
      // however many samples hit it, so flat boxes alone cannot reach the 200 asked for below.
      colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
    }
  }
  EXPECT_GT(colours.size(), 200u);  // far from blank
}
