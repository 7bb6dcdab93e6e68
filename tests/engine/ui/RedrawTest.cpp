// Drawing only what changed: whatever changes a widget's look (a property, a tween, a
// component's Update, input, a text, a deactivation, the drawing order, or a widget that tells
// nobody) is redrawn in its rectangle and nowhere much else; after every partial frame the
// picture is the same, pixel for pixel, as the whole frame drawn afresh.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestKit.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Draws a bar whose length lives in a field nobody is told about.
class Gauge : public Graphic {
 public:
  float level = 0.25f;
  void Draw(UiDrawContext& context, const RectF& rect) override {
    context.renderer.FillRect({rect.x, rect.y, rect.w * level, rect.h}, DrawColor());
  }
};

// Moves its object right a little every frame from Update.
class Drifter : public Component {
 public:
  void Update() override { gameObject().transform().localPosition.x += 3; }
};

class RedrawTest : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    const float scale = GetParam();
    renderer_ = Renderer::CreateOffscreen(static_cast<int>(720 * scale),
                                          static_cast<int>(1280 * scale), scale);
    ASSERT_TRUE(renderer_);
    GameObject* canvas = ui::CreateCanvas(e_, "Canvas");
    ui::CreateImage(*canvas, "Background", {0, 0, 720, 1280}, Color{30, 30, 60, 255});
    red_ = ui::CreateImage(*canvas, "Red", {40, 60, 200, 120}, Color{200, 40, 40, 255});
    ui::CreateImage(*canvas, "Slider", {40, 220, 120, 80}, Color{40, 200, 40, 255});
    button_ = ui::CreateButton(*canvas, "Button", {300, 220, 300, 100}, "Press");
    label_ = ui::CreateText(*canvas, "Label", {40, 400, 640, 80}, "Hello", 40, colors::kWhite);
    gone_ = ui::CreateImage(*canvas, "Gone", {40, 520, 160, 160}, Color{240, 200, 40, 255});
    auto* under = ui::CreateImage(*canvas, "Under", {300, 520, 160, 160}, Color{40, 40, 240, 255});
    auto* over = ui::CreateImage(*canvas, "Over", {380, 560, 160, 160}, Color{240, 40, 240, 255});
    (void)under;
    (void)over;
    GameObject* gauge = uitest::Rect(canvas, "Gauge", {40, 760, 640, 40});
    gauge_ = gauge->AddComponent<Gauge>();
    gauge_->SetColor(Color{250, 250, 250, 255});
    drifter_ = uitest::Rect(canvas, "Drifter", {40, 860, 60, 60});
    drifter_->AddComponent<UiImage>()->SetColor(Color{0, 220, 220, 255});
    drifter_->AddComponent<Drifter>()->SetEnabled(false);
    // A panel over the lower part of the screen, with something hidden wholly under it.
    hidden_ = ui::CreateImage(*canvas, "Hidden", {100, 1080, 200, 100}, Color{90, 90, 90, 255});
    ui::CreateImage(*canvas, "Panel", {0, 1000, 720, 280}, Color{250, 250, 250, 255});
    e_.Step(uitest::kFrame);
    ui().RenderChanges(*renderer_);
  }

  UiSystem& ui() { return UiSystem::Of(e_); }

  // The frame's redraw, checked against the whole frame drawn afresh.
  Damage Frame() {
    e_.Step(uitest::kFrame);
    Damage damage = ui().RenderChanges(*renderer_);
    const auto partial = renderer_->ReadFrame();
    ui().RenderFrame(*renderer_);
    const auto whole = renderer_->ReadFrame();
    EXPECT_TRUE(partial && whole && partial->rgba == whole->rgba)
        << "the partly redrawn frame differs from the whole frame";
    return damage;
  }

  PixelRect OnScreen(const GameObject& o) const {
    const UiGeometry g = ComputeGeometry(o);
    const RectF r = TransformBounds(g.toScreen, g.rect);
    const float s = GetParam();
    return EnclosingPixels({r.x * s, r.y * s, r.w * s, r.h * s});
  }

  static bool Covers(const Damage& damage, const PixelRect& r) {
    for (const PixelRect& d : damage.Rects()) {
      if (d.Contains(r)) return true;
    }
    return false;
  }

  long long FrameArea() const {
    return static_cast<long long>(renderer_->Width()) * renderer_->Height();
  }

  Engine e_;
  std::unique_ptr<Renderer> renderer_;
  UiImage* red_ = nullptr;
  Button* button_ = nullptr;
  Text* label_ = nullptr;
  UiImage* gone_ = nullptr;
  UiImage* hidden_ = nullptr;
  Gauge* gauge_ = nullptr;
  GameObject* drifter_ = nullptr;
};

}  // namespace

TEST_P(RedrawTest, AFrameWithNothingChangedRedrawsNothing) {
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame().Empty());
}

TEST_P(RedrawTest, EachKindOfChangeRedrawsItsRectangle) {
  struct Case {
    const char* name;
    std::function<GameObject*()> change;  // returns the object whose look changes
  };
  const Case cases[] = {
      {"a property set",
       [&] {
         red_->SetColor(Color{40, 40, 200, 255});
         return &red_->gameObject();
       }},
      {"a tween",
       [&] {
         GameObject* slider = e_.FindObject("Slider");
         e_.Tweens().Move(*slider, slider->transform().localPosition + Vec3{60, 0, 0}, 0.1f);
         return slider;
       }},
      {"a text change",
       [&] {
         label_->SetText("Goodbye, and thanks");
         return &label_->gameObject();
       }},
      {"input",
       [&] {
         const RectF r = button_->GetComponent<RectTransform>()->ScreenRect();
         uitest::Press(e_, r.Center());
         return &button_->gameObject();
       }},
      {"a deactivation",
       [&] {
         gone_->gameObject().SetActive(false);
         return &gone_->gameObject();
       }},
      {"the drawing order",
       [&] {
         GameObject* under = e_.FindObject("Under");
         under->SetSiblingIndex(under->parent()->childCount() - 1);
         return under;
       }},
      {"a widget that tells nobody",
       [&] {
         gauge_->level = 0.9f;
         return &gauge_->gameObject();
       }},
  };
  const PixelRect frame{0, 0, renderer_->Width(), renderer_->Height()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* changed = c.change();
    const PixelRect before = OnScreen(*changed);
    // Redrawn until the change has played out (a tween, a pressed look fading in).
    std::vector<PixelRect> redrawn;
    for (int i = 0; i < 30; ++i) {
      const Damage d = Frame();
      if (d.Empty()) break;
      redrawn.insert(redrawn.end(), d.Rects().begin(), d.Rects().end());
    }
    EXPECT_TRUE(Frame().Empty()) << "the change keeps being redrawn";
    ASSERT_FALSE(redrawn.empty());
    // Where the change is, and nowhere else (a margin of a few pixels for edges).
    const PixelRect after = OnScreen(*changed);
    const PixelRect around = before.Union(after).Intersect(frame);
    const PixelRect near{around.x - 4, around.y - 4, around.w + 8, around.h + 8};
    long long area = 0;
    bool touches = false;
    for (const PixelRect& r : redrawn) {
      EXPECT_TRUE(near.Contains(r)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
      touches = touches || r.Intersects(around);
      area += r.Area();
    }
    EXPECT_TRUE(touches);
    EXPECT_LT(area, FrameArea() / 4);
  }
}

TEST_P(RedrawTest, AnUpdateThatMovesSomethingEveryFrameIsRedrawnEveryFrame) {
  drifter_->GetComponent<Drifter>()->SetEnabled(true);
  for (int i = 0; i < 4; ++i) {
    const PixelRect before = OnScreen(*drifter_);
    const Damage damage = Frame();
    EXPECT_TRUE(Covers(damage, before)) << "frame " << i;
    EXPECT_TRUE(Covers(damage, OnScreen(*drifter_))) << "frame " << i;
  }
}

TEST_P(RedrawTest, AChangeWhollyUnderAnOpaquePanelDrawsNothing) {
  hidden_->SetColor(Color{250, 20, 20, 255});
  EXPECT_TRUE(Frame().Empty());
  // Once the panel goes, the change shows.
  e_.FindObject("Panel")->SetActive(false);
  EXPECT_TRUE(Covers(Frame(), OnScreen(hidden_->gameObject())));
}

TEST_P(RedrawTest, ForgettingTheLastFrameRedrawsAll) {
  renderer_->ForgetFrame();
  const Damage damage = Frame();
  EXPECT_EQ(damage.Area(), FrameArea());
}

INSTANTIATE_TEST_SUITE_P(DesignAndWindowSize, RedrawTest, ::testing::Values(1.0f, 0.5625f),
                         [](const auto& param) {
                           return param.param == 1.0f ? std::string("Design")
                                                      : std::string("Window");
                         });
