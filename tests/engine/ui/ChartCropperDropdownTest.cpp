/*
 * Drives three widgets, the pie chart, the image cropper and the dropdown, inside an Engine
 * without a real user. The chart is checked by its computed slices alone. The other two are worked
 * through simulated taps at screen points, with engine steps between actions, and answer through
 * callbacks that the tests record in local variables. Those locals are captured by reference, so
 * they must outlive the widget's last call.
 */
#include <gtest/gtest.h>

#include "engine/ui/Dropdown.h"
#include "engine/ui/ImageCropper.h"
#include "engine/ui/PieChart.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace uitest;

namespace {

// Pixels lie row by row, four bytes each: (85, 85) in a picture 171 wide starts at (85 * 171 + 85)
// * 4 = 58480. The caller must keep x and y inside the picture.
Color PixelAt(const Image& image, int x, int y) {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

std::shared_ptr<const Image> Solid(int w, int h, Color c) {
  auto img = std::make_shared<Image>();
  img->width = w;
  img->height = h;
  img->rgba.resize(static_cast<size_t>(w * h) * 4);
  for (size_t i = 0; i < img->rgba.size(); i += 4) {
    img->rgba[i] = c.r, img->rgba[i + 1] = c.g, img->rgba[i + 2] = c.b, img->rgba[i + 3] = c.a;
  }
  return img;
}

// A missing object is recorded as a failure and yields the zero point, so the test goes on instead
// of crashing on a null pointer.
PointF CentreOf(Engine& e, const std::string& name) {
  GameObject* o = e.FindObject(name);
  EXPECT_NE(o, nullptr) << name;
  return o ? o->GetComponent<RectTransform>()->ScreenRect().Center() : PointF{};
}

}  // namespace

TEST(PieChart, SlicesAreSharesOfTheTotalInOrder) {
  Engine engine;
  auto* pie = MakeCanvas(engine)->AddComponent<PieChart>();
  for (auto [name, value] : {std::pair{"Addition", 75.0f},
                             {"Substraction", 25.0f},
                             {"Multiplication", 0.0f},
                             {"Division", -3.0f}}) {
    pie->SetValue(name, value);
  }
  const auto slices = pie->Slices();
  ASSERT_EQ(slices.size(), 4u);
  const float fractions[] = {0.75f, 0.25f, 0, 0};  // a negative value counts as nothing
  // Each start is the sum of the fractions before it, so the two empty slices both begin at 1, the
  // end of the circle.
  const float starts[] = {0, 0.75f, 1, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(slices[i].fraction, fractions[i]) << slices[i].category;
    EXPECT_FLOAT_EQ(slices[i].start, starts[i]) << slices[i].category;
  }
  EXPECT_EQ(slices[1].category, "Substraction");
  // Setting a category again replaces its value, keeping its place.
  pie->SetValue("Addition", 25);
  // The total is now 25 + 25, because the zero and the negative value add nothing.
  EXPECT_FLOAT_EQ(pie->Slices()[0].fraction, 0.5f);
  EXPECT_FLOAT_EQ(pie->Value("Addition"), 25);
  // Nothing to show: every share is zero, not a division by zero.
  pie->Clear();
  pie->SetValue("Addition", 0);
  EXPECT_FLOAT_EQ(pie->Total(), 0);
  EXPECT_FLOAT_EQ(pie->Slices()[0].fraction, 0);
}

TEST(ImageCropper, ConfirmCutsAnOvalOfTheOutputSize) {
  Engine engine;
  int calls = 0;
  bool ok = false;
  std::shared_ptr<const Image> result;
  const auto source = Solid(300, 200, Color{10, 200, 30, 255});
  ImageCropper* cropper =
      ImageCropper::Show(engine, source, CropSettings{}, [&](bool s, auto src, auto out) {
        ++calls;
        ok = s;
        EXPECT_EQ(src, source);
        result = out;
      });
  ASSERT_NE(cropper, nullptr);
  // Automatic zoom fits the picture into the view; the selection starts as the centred circle.
  EXPECT_EQ(cropper->Selection(), (RectF{50, 0, 200, 200}));
  // The 300 pixels of the picture's width are shown 640 wide. The selection is counted in picture
  // pixels instead: the circle of 200 starts at x = (300 - 200) / 2 = 50.
  EXPECT_NEAR(cropper->PictureRect().w, 640, 0.01);
  // The selection stays inside the picture and round.
  cropper->SetSelection({250, -40, 120, 90});
  // The shorter side wins, so 120 x 90 becomes 90 x 90. Then x = 250 is moved back to 300 - 90 =
  // 210 and y = -40 up to 0.
  EXPECT_EQ(cropper->Selection(), (RectF{210, 0, 90, 90}));
  engine.Step(kFrame);
  Tap(engine, CentreOf(engine, "Confirm"));
  engine.Step(kFrame);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(result);
  // The output size comes from the settings, not from the selection, so the 90 x 90 cut is
  // enlarged to 171 x 171.
  EXPECT_EQ(result->width, 171);
  EXPECT_EQ(result->height, 171);
  // The corner lies outside the oval and is fully transparent, while the centre pixel keeps the
  // colour of the source.
  EXPECT_EQ(PixelAt(*result, 0, 0), colors::kClear);
  EXPECT_EQ(PixelAt(*result, 85, 85), (Color{10, 200, 30, 255}));
  EXPECT_EQ(engine.FindObject("ImageCropper"), nullptr);  // closed
}

TEST(ImageCropper, CancelAndReplacementReportFailureOnce) {
  Engine engine;
  std::vector<bool> outcomes;
  auto record = [&](bool s, auto, auto out) {
    outcomes.push_back(s);
    EXPECT_EQ(out, nullptr);
  };
  ImageCropper::Show(engine, Solid(50, 50, colors::kWhite), {}, record);
  ImageCropper::Show(engine, Solid(50, 50, colors::kWhite), {}, record);  // cancels the first
  engine.Step(kFrame);
  Tap(engine, CentreOf(engine, "Cancel"));
  engine.Step(kFrame);
  // One entry belongs to the cropper that was replaced and one to the tap on Cancel; neither
  // reports twice.
  EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
  EXPECT_EQ(ImageCropper::Show(engine, nullptr, {}, record), nullptr);  // nothing to crop
  // Show returned null for the missing picture but still called back, so a caller gets its answer
  // in this case too.
  EXPECT_EQ(outcomes.size(), 3u);
}

TEST(Dropdown, ChoosingAnItemSetsTheValueAndClosesTheList) {
  Engine engine;
  GameObject* canvas = ui::CreateCanvas(engine, "Canvas");
  UiImage* box = ui::CreateImage(*canvas, "Languages", {100, 100, 400, 64});
  auto* dropdown = box->gameObject().AddComponent<Dropdown>();
  dropdown->captionText = ui::CreateText(box->gameObject(), "Label", {0, 0, 400, 64}, "");
  dropdown->options = {{"English", nullptr}, {"Tiếng Việt", nullptr}, {"العربية", nullptr}};
  std::vector<int> changes;
  dropdown->onValueChanged.Connect([&](int v) { changes.push_back(v); });
  int decorated = 0;
  dropdown->onListCreated = [&](GameObject& list) {
    EXPECT_EQ(list.name(), "Dropdown List");
    ++decorated;
  };
  engine.Step(kFrame);
  // The label was created empty, so the text comes from the dropdown, which shows option 0 at
  // first.
  EXPECT_EQ(dropdown->captionText->text, "English");

  // The middle of the box: 100 + 400 / 2 = 300 and 100 + 64 / 2 = 132.
  Tap(engine, {300, 132});
  ASSERT_TRUE(dropdown->IsExpanded());
  EXPECT_EQ(decorated, 1);
  GameObject* list = dropdown->List();
  ASSERT_NE(list, nullptr);
  // Items are in the order of the options, so child 2 is the third language and choosing it gives
  // the value 2.
  GameObject* item = list->child(0)->child(0)->child(2);  // Viewport / Content / item 2
  EXPECT_EQ(item->name(), "Item 2: العربية");
  engine.Step(kFrame);
  Tap(engine, item->GetComponent<RectTransform>()->ScreenRect().Center());
  engine.Step(kFrame);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->value(), 2);
  // Opening the list and picking an item give a single notice, which carries the new value.
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(dropdown->captionText->text, "العربية");
  // A tap beside the open list closes it without a change.
  Tap(engine, {300, 132});
  // The box spans x 100 to 500 and y 100 to 164, so this point is well clear of it.
  Tap(engine, {600, 1200});
  engine.Step(kFrame);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(changes.size(), 1u);
  // Setting the value without notice changes the caption only.
  dropdown->SetValueWithoutNotify(1);
  EXPECT_EQ(dropdown->captionText->text, "Tiếng Việt");
  EXPECT_EQ(changes.size(), 1u);
}
