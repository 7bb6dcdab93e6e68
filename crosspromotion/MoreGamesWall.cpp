/*
 * Builds the wall's part of the start menu from code: AddButton makes the button that leads to it,
 * and AddWall makes the panel with its card, stage and paging buttons. AddWall also creates the
 * object that holds the settings, weights and manager components and hands the manager pointers to
 * the widgets. It finds the menu button by name on the same canvas, so AddButton has to run first.
 * No click action is attached here, and the panel is left inactive.
 */
#include "crosspromotion/MoreGamesWall.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/GameText.h"
#include "crosspromotion/CrossPromotionManager.h"
#include "crosspromotion/CrossPromotionRemoteSettings.h"
#include "crosspromotion/CrossPromotionWeightManager.h"
#include "crosspromotion/DownloadZipResource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace MoreGamesWall {
namespace {

// The store badge: a white arrow pointing down onto a bar, on a transparent square, drawn with
// four samples per pixel for smooth edges.
std::shared_ptr<const engine::Image> DownloadGlyph(int size) {
  auto image = std::make_shared<engine::Image>();
  image->width = image->height = size;
  image->rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  const float s = static_cast<float>(size);
  // Works in fractions of the side, with v growing downwards, so the shape is the same at any
  // size.
  auto inside = [s](float x, float y) {
    const float u = x / s, v = y / s;
    const bool shaft = std::abs(u - 0.5f) < 0.09f && v > 0.14f && v < 0.56f;
    // The half-width shrinks from 0.28 * 1.1 = 0.308 at the top of the head to 0 at v = 0.72,
    // which makes the tip point down. The head starts at 0.44, above the shaft's end at 0.56, so
    // no gap shows between them.
    const bool head = v >= 0.44f && v < 0.72f && std::abs(u - 0.5f) < (0.72f - v) * 1.1f;
    const bool bar = v > 0.8f && v < 0.9f && u > 0.2f && u < 0.8f;
    return shaft || head || bar;
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int hits = 0;
      // Samples the centres of the pixel's four quarters; 0 to 4 hits give an alpha of 0, 63, 127,
      // 191 or 255.
      for (float dy : {0.25f, 0.75f})
        for (float dx : {0.25f, 0.75f})
          if (inside(static_cast<float>(x) + dx, static_cast<float>(y) + dy)) ++hits;
      std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                      static_cast<std::size_t>(x)) *
                                     4];
      // Colour is white even where alpha is 0, so smoothing between neighbouring pixels when the
      // picture is scaled mixes in no black.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(hits * 255 / 4);
    }
  }
  return image;
}

// Makes an ordinary menu button and then switches its image to a circle. Callers pass square
// rectangles, so the face comes out round.
engine::Button* RoundButton(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                            const std::string& label, engine::Color face, const char* shortcut) {
  engine::Button* button = MenuWidgets::Button(parent, name, rect, label, face, 44, shortcut);
  if (auto* image = button->GetComponent<engine::UiImage>())
    image->shape = engine::ImageShape::Circle;
  return button;
}

}  // namespace

// Returns null when the button has no child named "Text" with a Text component, so the caller must
// check before setting the caption, which starts empty.
engine::Text* AddButton(engine::GameObject& canvas) {
  // A soft pill between the modes and the foot row, so it reads as a way out of the game.
  engine::Button* button = MenuWidgets::Button(canvas, kButtonName, {70, 1004, 580, 92}, "",
                                               engine::Color{82, 72, 184, 255}, 30, "G");
  engine::GameObject* text = button->gameObject().Find("Text");
  auto* label = text ? text->GetComponent<engine::Text>() : nullptr;
  if (label) {
    text->GetComponent<engine::RectTransform>()->SetStretch({24, 6, 24, 6});
    // One line only: a long translation shrinks from 32 down to 16 instead of wrapping inside the
    // pill.
    label->wrap = false;
    label->bestFit = true;
    label->minSize = 16;
    label->maxSize = 32;
    label->SetColor(GamePalette::kOnDark);
  }
  return label;
}

void AddWall(engine::GameObject& canvas) {
  engine::Engine& e = canvas.engine();

  // The panel fills the screen: a dimmed backdrop that keeps taps off the menu, and the card.
  engine::GameObject* panel = e.CreateObject(kPanelName, &canvas);
  panel->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, 720, 1280);
  // Created before the card so that the card, a later sibling, is drawn over it.
  engine::UiImage* backdrop = engine::ui::CreateImage(*panel, "Backdrop", {0, 0, 720, 1280},
                                                      engine::Color{12, 10, 40, 170});
  (void)backdrop;
  engine::UiImage* card =
      MenuWidgets::Card(*panel, "Card", {50, 210, 620, 840}, GamePalette::kCard, 48);
  engine::GameObject& c = card->gameObject();
  // The title starts where the language reads from; the close button keeps its corner.
  const engine::TextAlign titleAlign =
      GameText::IsRightToLeft() ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft;
  // The title ends at 40 + 470 = 510, which leaves 20 units before the close button at 530,
  // whichever way the language reads.
  engine::Text* title = UiKit::Label(c, "Title", {40, 34, 470, 64}, 36, GamePalette::kInk,
                                     {.align = titleAlign, .shrinkTo = 0, .wrap = false},
                                     GameText::Translate("Text_title_ourgames", true));
  title->style = engine::kStyleBold;
  title->bestFit = true;
  title->minSize = 20;
  title->maxSize = 36;
  engine::Button* close =
      RoundButton(c, "BtnClose", {530, 30, 72, 72}, "x", GamePalette::kFalse, "Escape");

  // The stage: tapping the game opens its store page.
  engine::Button* link = MenuWidgets::Button(c, "BtnLink", {50, 124, 520, 520}, "",
                                             GamePalette::kCardShade, 40, "Return");
  if (auto* image = link->GetComponent<engine::UiImage>()) {
    image->gradientTo = engine::Color{206, 210, 242, 255};
    image->cornerRadius = 44;
  }
  engine::GameObject* animView = e.CreateObject("AnimView", &link->gameObject());
  animView->AddComponent<engine::RectTransform>()->SetStretch();
  // Two small markers, offset 220 either way from the middle of the stage. The next marker has the
  // negative offset and the previous one the positive; both go to the manager below.
  engine::GameObject* nextPos = e.CreateObject("NextPos", animView);
  nextPos->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, 10, 10, -220, 0);
  engine::GameObject* prevPos = e.CreateObject("PrevPos", animView);
  prevPos->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, 10, 10, 220, 0);
  // Ends at 424 + 76 = 500, 20 units inside the 520 stage on both axes.
  engine::UiImage* badge = MenuWidgets::Card(link->gameObject(), "StoreBadge", {424, 424, 76, 76},
                                             GamePalette::kTrue, 38);
  badge->shape = engine::ImageShape::Circle;
  badge->gradientTo = GamePalette::kTrueDeep;
  engine::UiImage* glyph = engine::ui::CreateImage(badge->gameObject(), "Glyph", {14, 14, 48, 48});
  // Drawn at 96 pixels for a 48 unit box, which leaves detail to spare when the screen has more
  // pixels than layout units.
  glyph->SetPixels(DownloadGlyph(96));

  engine::Button* prev =
      RoundButton(c, "BtnPrev", {50, 680, 120, 120}, "<", GamePalette::kIdle, "Left");
  engine::Button* next =
      RoundButton(c, "BtnNext", {450, 680, 120, 120}, ">", GamePalette::kIdle, "Right");
  // Fills the space between the paging buttons: 190 to 430, with 20 units free on each side. Its
  // middle, 720 + 20, matches theirs, 680 + 60.
  engine::GameObject* dots = e.CreateObject("Dots", &c);
  dots->AddComponent<engine::RectTransform>()->SetTopLeft(190, 720, 240, 40);

  // A sibling of the panel, not a child, so that making the panel inactive below leaves these
  // components' object active.
  engine::GameObject* parts = e.CreateObject(kComponentsName, &canvas);
  parts->AddComponent<CrossPromotionRemoteSettings>();
  parts->AddComponent<CrossPromotionWeightManager>();
  auto* manager = parts->AddComponent<CrossPromotionManager>();
  // The widgets are assigned after AddComponent returns, so manager code that runs inside that
  // call must not count on them.
  manager->CrossPromotionView = panel;
  manager->AnimView = animView;
  manager->NextPos = nextPos;
  manager->PrevPos = prevPos;
  manager->Dots = dots;
  manager->BtnClose = close;
  manager->BtnNext = next;
  manager->BtnPrev = prev;
  manager->BtnLink = link;
  // Without a button of that name on the canvas, BtnGame keeps the value it had.
  if (engine::GameObject* button = canvas.Find(kButtonName))
    manager->BtnGame = button->GetComponent<engine::Button>();
  panel->SetActive(false);

  // Has no parent, so it does not belong to this canvas. Each call makes a new one and relies on
  // the component to destroy its own object when an earlier instance exists.
  e.CreateObject(kDownloadName)->AddComponent<DownloadZipResource>();
}

}  // namespace MoreGamesWall
