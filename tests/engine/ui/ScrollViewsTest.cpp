/*
 * Checks where content, rows and children end up after dragging, pushing, resetting or laying them
 * out. The scroll, snapper and list tests build a frame, viewport and content with MakeScrollView,
 * change the scroll by pointer or by call, then step frames until it settles. Content positions
 * turn negative as the view moves down or right: content 1000 long in the 400 viewport ranges from
 * -600 to 0. The layout test steps no frames; it calls UpdateLayout after adding children and
 * reads their rectangles.
 */
#include <gtest/gtest.h>

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VirtualList.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace uitest;

namespace {

// The ScrollRect sits on the outer frame; the content lies two levels below it, inside the
// viewport.
struct ScrollView {
  ScrollRect* scroll;
  GameObject* content;
};

// A 400 x 400 scroll view at the top-left of the canvas with a content of the given size.
ScrollView MakeScrollView(GameObject* canvas, Vec2 contentSize, bool horizontal) {
  UiImage* frame = Box(canvas, "Scroll", {0, 0, 400, 400}, Color{240, 240, 240, 255});
  auto* scroll = frame->gameObject().AddComponent<ScrollRect>();
  GameObject* viewport = Rect(&frame->gameObject(), "Viewport", {0, 0, 400, 400});
  viewport->AddComponent<RectMask>();
  GameObject* content = Rect(viewport, "Content", {0, 0, contentSize.x, contentSize.y});
  scroll->content = content->GetComponent<RectTransform>();
  scroll->viewport = viewport->GetComponent<RectTransform>();
  scroll->horizontal = horizontal;
  // Exactly one axis is enabled, so a drag leaves the other coordinate at 0.
  scroll->vertical = !horizontal;
  scroll->movement = ScrollMovement::Clamped;
  return {scroll, content};
}

void Frames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Step(kFrame);
}

}  // namespace

TEST(ScrollRect, DragMovesTheContentAndInertiaGlidesWithinBounds) {
  Engine engine;
  GameObject* canvas = MakeCanvas(engine);
  ScrollView view = MakeScrollView(canvas, {400, 1000}, false);
  Press(engine, {200, 300});
  Move(engine, {200, 290});  // crosses the threshold: the drag starts here
  Move(engine, {200, 200});
  // The first 10 units only start the drag; the content follows the pointer from 290 to 200, hence
  // -90 and not -100.
  EXPECT_FLOAT_EQ(view.scroll->ContentPosition().y, -90);
  EXPECT_FLOAT_EQ(view.scroll->ContentPosition().x, 0);  // not a horizontal view
  // A fast flick upwards keeps gliding after the release, then stops, never past the end.
  for (int i = 1; i <= 5; ++i) Move(engine, {200, 200.0f - 60.0f * static_cast<float>(i)});
  // By the same arithmetic the content is near -390 here, leaving about 210 for the glide. A
  // longer flick could reach the end at once and break the check that it keeps moving.
  Release(engine, {200, -100});
  const float atRelease = view.scroll->ContentPosition().y;
  EXPECT_LT(view.scroll->velocity().y, 0);
  Frames(engine, 10);
  EXPECT_LT(view.scroll->ContentPosition().y, atRelease);
  Frames(engine, 600);
  EXPECT_FALSE(view.scroll->IsMoving());
  EXPECT_GE(view.scroll->ContentPosition().y, -600);
  // The wheel scrolls too, and stops at the top.
  InputEvent wheel;
  wheel.type = InputEventType::Wheel;
  wheel.position = {200, 200};
  wheel.wheel = {0, 100};
  Send(engine, wheel);
  EXPECT_FLOAT_EQ(view.scroll->ContentPosition().y, 0);
}

TEST(ScrollRect, ElasticContentIsPulledBackAfterAnOverDrag) {
  Engine engine;
  GameObject* canvas = MakeCanvas(engine);
  ScrollView view = MakeScrollView(canvas, {400, 1000}, false);
  view.scroll->movement = ScrollMovement::Elastic;
  Press(engine, {200, 100});
  Move(engine, {200, 120});
  // The content starts at its top, so this whole move of 280 is past the end and meets the elastic
  // resistance.
  Move(engine, {200, 400});
  const float over = view.scroll->ContentPosition().y;
  EXPECT_GT(over, 0);
  EXPECT_LT(over, 280);  // resisted: less than the pointer moved
  Release(engine, {200, 400});
  Frames(engine, 120);
  EXPECT_NEAR(view.scroll->ContentPosition().y, 0, 0.01);
}

TEST(ScrollSnapper, PicksTheItemNearestTheCentre) {
  struct Case {
    std::vector<float> centres;
    float centre;
    int expected;
  };
  // For 430 the distances are 130 to item 1 and 70 to item 2, so 2 wins; for 380 they are 80 and
  // 120. An empty list yields -1.
  const Case cases[] = {{{100, 300, 500}, 430, 2},
                        {{100, 300, 500}, 380, 1},
                        {{100, 300, 500}, 400, 1},  // halfway: the first of equals
                        {{100, 300, 500}, -50, 0},
                        {{}, 0, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ScrollSnapper::NearestIndex(c.centres, c.centre), c.expected) << c.centre;
  }
}

TEST(ScrollSnapper, CentresTheNearestItemWhenTheScrollRests) {
  Engine engine;
  GameObject* canvas = MakeCanvas(engine);
  ScrollView view = MakeScrollView(canvas, {1400, 400}, true);
  for (int i = 0; i < 7; ++i)
    Rect(view.content, "Card" + std::to_string(i), {i * 200.0f, 0, 200, 400});
  auto* snapper = view.scroll->gameObject().AddComponent<ScrollSnapper>();
  std::vector<int> snapped;
  snapper->onSnapped.Connect([&](int i) { snapped.push_back(i); });
  // Without inertia the release leaves the content at -230, so the snap alone accounts for the
  // remaining movement to -300.
  view.scroll->inertia = false;
  // Drag the content left by 230: the viewport centre (200) is then over content x 430.
  Press(engine, {300, 200});
  Move(engine, {290, 200});
  Move(engine, {60, 200});
  Release(engine, {60, 200});
  Frames(engine, 60);
  // Comparing the whole vector also catches a repeated notification for the same rest.
  EXPECT_EQ(snapped, std::vector<int>{2});
  EXPECT_NEAR(view.scroll->ContentPosition().x, -300, 0.01);  // card 2 centred
  // A velocity push (a "next page" button) glides on and snaps where it comes to rest.
  view.scroll->inertia = true;
  // Negative x carries the content towards higher cards. It has to settle on card 3, 4 or 5:
  // centring card 6 would need -1100, beyond the clamped end of 400 - 1400 = -1000.
  view.scroll->SetVelocity({-620, 0});
  Frames(engine, 300);
  ASSERT_EQ(snapped.size(), 2u);
  EXPECT_GT(snapped[1], 2);
  EXPECT_NEAR(view.scroll->ContentPosition().x, 200 - (snapped[1] * 200 + 100), 0.01);
}

TEST(VirtualList, RecyclesRowsAndBindsTheRightIndex) {
  Engine engine;
  GameObject* canvas = MakeCanvas(engine);
  ScrollView view = MakeScrollView(canvas, {400, 0}, false);
  auto* list = view.scroll->gameObject().AddComponent<VirtualList>();
  list->itemSize = 100;
  int created = 0;
  std::vector<int> binds;
  // Makes a row object under the given content and returns it. The text is left to bindRow,
  // because one row stands for different indices over time.
  list->createRow = [&](GameObject& content) {
    ++created;
    GameObject* row = Rect(&content, "Row", {0, 0, 400, 100});
    row->AddComponent<Text>();
    return row;
  };
  list->bindRow = [&](GameObject& row, int index) {
    binds.push_back(index);
    row.GetComponent<Text>()->text = "item " + std::to_string(index);
  };
  list->ResetItems(1000);
  // Both ends are inclusive: items 0 to 3 fill the 400 units and item 4 begins exactly on the
  // bottom edge.
  EXPECT_EQ(list->VisibleRange(), (std::pair<int, int>{0, 4}));
  EXPECT_LE(created, 7);  // the rows in view and a spare, not 1000
  EXPECT_EQ(view.scroll->ContentRect().h, 100000);

  // Puts item 200 at the top. Away from the start there is room for a spare row on both sides, so
  // the pool may still grow here; its size is recorded only after this step.
  view.scroll->SetContentPosition({0, -20000});
  engine.Step(kFrame);
  const int rowsInAll = created;  // the rows in view, a spare each side
  EXPECT_LE(rowsInAll, 7);
  view.scroll->SetContentPosition({0, -5000});
  engine.Step(kFrame);
  EXPECT_EQ(created, rowsInAll);  // scrolling far again reuses the same rows
  EXPECT_EQ(list->RowCount(), static_cast<size_t>(rowsInAll));
  EXPECT_EQ(list->VisibleRange(), (std::pair<int, int>{50, 54}));
  // A recycled row must take on both the text and the place of its new index: item 52 belongs 5200
  // below the content's top.
  for (const auto& [index, row] : list->BoundRows()) {
    EXPECT_EQ(row->GetComponent<Text>()->text, "item " + std::to_string(index));
    EXPECT_FLOAT_EQ(row->GetComponent<RectTransform>()->RectIn(view.scroll->ContentRect()).y,
                    view.scroll->ContentRect().y + index * 100.0f);
  }
  ASSERT_NE(list->RowFor(52), nullptr);
  EXPECT_EQ(list->RowFor(10), nullptr);

  // A smaller data list rebinds what is shown; smooth scrolling puts an item mid-view.
  binds.clear();
  // Fewer items than fill the viewport: the range stops at the last one, and each is bound once
  // although a frame follows the reset.
  list->ResetItems(3);
  engine.Step(kFrame);
  EXPECT_EQ(list->VisibleRange(), (std::pair<int, int>{0, 2}));
  EXPECT_EQ(binds, (std::vector<int>{0, 1, 2}));
  list->ResetItems(100);
  // Item 20 has its centre at 2050; less half the viewport, that gives -1850. The 50 frames must
  // outlast the 0.7 passed here, or the position is read midway.
  list->ScrollTo(20, 0.7f);
  Frames(engine, 50);
  EXPECT_NEAR(view.scroll->ContentPosition().y, -(20 * 100 + 50 - 200), 0.01);
}

TEST(LayoutGroups, ArrangeChildrenAndFitTheirContainer) {
  Engine engine;
  GameObject* canvas = MakeCanvas(engine);
  GameObject* column = Rect(canvas, "Column", {10, 20, 300, 50});
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  // Rows start at x 10 + 5 = 15 and become 300 - 2 * 5 = 290 wide, replacing their own width of
  // 100.
  v->padding = {5, 10, 5, 10};
  v->spacing = 4;
  v->controlChildWidth = true;
  column->AddComponent<ContentSizeFitter>();
  for (float h : {30.0f, 40.0f, 50.0f}) Rect(column, "Row", {0, 0, 100, h});
  GameObject* hidden = Rect(column, "Hidden", {0, 0, 100, 500});
  // An inactive child takes no space; counting its 500 would spoil the fitted height of 148.
  hidden->SetActive(false);
  UiSystem::Of(engine).UpdateLayout();
  const auto rows = column->children();
  const float ys[] = {30, 64, 108};  // 20 + padding 10, then heights and spacing
  for (int i = 0; i < 3; ++i) {
    const RectF r = rows[static_cast<size_t>(i)]->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FLOAT_EQ(r.y, ys[i]);
    EXPECT_FLOAT_EQ(r.x, 15);
    EXPECT_FLOAT_EQ(r.w, 290);
  }
  EXPECT_FLOAT_EQ(column->GetComponent<RectTransform>()->Size().y, 10 + 30 + 4 + 40 + 4 + 50 + 10);

  GameObject* grid = Rect(canvas, "Grid", {0, 400, 330, 10});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 80};
  g->cellSpacing = {10, 5};
  grid->AddComponent<ContentSizeFitter>();
  for (int i = 0; i < 7; ++i) Rect(grid, "Cell", {0, 0, 1, 1});
  UiSystem::Of(engine).UpdateLayout();
  // Three cells and two gaps take 320 of the 330 width, while a fourth would need 430. Seven cells
  // thus make three rows, the last cell alone in column 0.
  EXPECT_EQ(g->ColumnCount(), 3);
  const RectF last = grid->children()[6]->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_EQ(last, (RectF{0, 400 + 2 * 85, 100, 80}));
  EXPECT_FLOAT_EQ(grid->GetComponent<RectTransform>()->Size().y, 3 * 80 + 2 * 5);

  GameObject* row = Rect(canvas, "Row", {0, 800, 720, 100});
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 20;
  h->childAlignment = TextAlign::MiddleCenter;
  Rect(row, "A", {0, 0, 100, 40});
  Rect(row, "B", {0, 0, 200, 60});
  UiSystem::Of(engine).UpdateLayout();
  // The children keep their sizes and take 100 + 20 + 200 = 320, leaving (720 - 320) / 2 = 200 on
  // either side. A is 40 high in 100, so it sits 30 down.
  EXPECT_EQ(row->children()[0]->GetComponent<RectTransform>()->ScreenRect(),
            (RectF{200, 830, 100, 40}));
  EXPECT_EQ(row->children()[1]->GetComponent<RectTransform>()->ScreenRect(),
            (RectF{320, 820, 200, 60}));
}
