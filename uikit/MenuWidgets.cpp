/*
 * Builds the menu screens' objects in code and later adjusts their layout. Screen gives the
 * canvas, and Card, Button and ScrollList hang their objects under a parent the caller passes. Two
 * pairs depend on each other: ShrinkTowardTop knows the background by the name Screen gives it,
 * and SetListHeight finds the scroll component on the parent of the content that ScrollList
 * returns. Renaming the one or putting an object between the others breaks that link.
 */
#include "uikit/MenuWidgets.h"

#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"

namespace MenuWidgets {

engine::GameObject* Screen(engine::Engine& e, const std::string& name) {
  engine::GameObject* canvas = engine::ui::CreateCanvas(e, name);
  engine::UiImage* field =
      engine::ui::CreateImage(*canvas, "Background", engine::Canvas::FrameRect());
  field->SetColor(GamePalette::kBackgroundTop);
  field->gradientTo = GamePalette::kBackgroundBottom;
  return canvas;
}

engine::UiImage* Card(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                      engine::Color color, float radius) {
  engine::UiImage* card = engine::ui::CreateImage(parent, name, rect, color);
  card->shape = engine::ImageShape::Rounded;
  card->cornerRadius = radius;
  return card;
}

engine::Button* Button(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                       const std::string& label, engine::Color face, float labelSize,
                       const char* shortcut) {
  engine::Button* button =
      engine::ui::CreateButton(parent, name, rect, label, face, GamePalette::kOnDark);
  if (auto* image = button->GetComponent<engine::UiImage>()) {
    image->shape = engine::ImageShape::Rounded;
    // Low buttons become pills and taller ones get a fixed corner: a height of 80 gives a radius
    // of 40, a height of 120 gives 32.
    image->cornerRadius = rect.h < 90 ? rect.h / 2 : 32;
    image->gradientTo = engine::Lerp(face, engine::colors::kBlack, 0.2f);
  }
  // The caption is looked up by its object name, so the styling is skipped if the factory's button
  // has no such child.
  if (engine::GameObject* text = button->gameObject().Find("Text")) {
    if (auto* t = text->GetComponent<engine::Text>()) {
      t->fontSize = labelSize;
      t->style = engine::kStyleBold;
    }
  }
  if (shortcut) button->AddShortcut(shortcut);
  return button;
}

void SetLabel(engine::Text* label, std::string text) {
  TextExtension::SetText(label, std::move(text), engine::kStyleNormal, 0, nullptr, true);
}

engine::GameObject* TemplateRoot(
    engine::Engine& engine, engine::GameObject* parent,
    const std::function<engine::GameObject*(engine::GameObject&)>& build) {
  engine::GameObject* holder = engine.CreateObject("TemplateHolder");
  engine::GameObject* object = build(*holder);
  // The object must leave the holder before the holder is destroyed, or it would go with it. When
  // build returns null the holder is still dropped and the caller gets null.
  if (object) object->SetParent(parent);
  engine.Destroy(holder);
  return object;
}

engine::GameObject* ScrollList(engine::GameObject& parent, const std::string& name,
                               const std::string& contentName, engine::RectF rect) {
  engine::GameObject* view = engine::ui::CreatePanel(parent, name, rect);
  view->AddComponent<engine::RectMask>();
  // Drags and the wheel land anywhere on the list, between rows too.
  engine::ui::CreateImage(*view, "Hit", {0, 0, rect.w, rect.h}, engine::colors::kClear);
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  scroll->vertical = true;
  scroll->movement = engine::ScrollMovement::Clamped;
  // The content starts with no height, so the list has nothing to scroll until SetListHeight is
  // called. It is made after the hit image, which puts the rows later among the siblings than the
  // surface that catches drags between them.
  engine::GameObject* content = engine::ui::CreatePanel(*view, contentName, {0, 0, rect.w, 0});
  scroll->content = content->GetComponent<engine::RectTransform>();
  return content;
}

void ShrinkTowardTop(engine::GameObject& canvas, float scale) {
  const engine::RectF frame = engine::Canvas::FrameRect();
  // Only direct children are moved and scaled; what lies below follows its parent. The factor
  // multiplies the current scale, so a second call shrinks the screen further.
  for (engine::GameObject* child : canvas.children()) {
    auto* rect = child->GetComponent<engine::RectTransform>();
    if (!rect || child->name() == "Background") continue;
    const engine::RectF r = rect->RectIn(frame);
    // A scale applies about the pivot: the pivot goes where the shrunk screen puts it.
    const engine::PointF pivot{r.x + r.w * rect->pivot.x, r.y + r.h * rect->pivot.y};
    // Distances are scaled from the middle horizontally and from the top vertically. In a frame
    // 1000 wide with scale 0.8, a pivot at 300, 500 goes to 500 - 200 * 0.8 = 340 and 500 * 0.8 =
    // 400, so the object moves by 40 and -100.
    const engine::PointF target{frame.w / 2 + (pivot.x - frame.w / 2) * scale, pivot.y * scale};
    rect->SetAnchoredPosition(rect->anchoredPosition() +
                              engine::Vec2{target.x - pivot.x, target.y - pivot.y});
    engine::Vec3& size = child->transform().localScale;
    size = {size.x * scale, size.y * scale, size.z};
  }
}

void SetListHeight(engine::GameObject& content, float height) {
  auto* rect = content.GetComponent<engine::RectTransform>();
  if (!rect) return;
  // The size changes first because the overflow below is measured against the new height. A list
  // that got shorter while scrolled down is thereby pulled back to its rows.
  rect->SetSize(rect->sizeDelta.x, height);
  engine::GameObject* view = content.parent();
  if (auto* scroll = view ? view->GetComponent<engine::ScrollRect>() : nullptr)
    scroll->SetContentPosition(scroll->ContentPosition() + scroll->Overflow());
}

}  // namespace MenuWidgets
