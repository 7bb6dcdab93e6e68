/*
 * Small builders that give menu screens a shared look on top of the engine's UI factory. Each one
 * creates its object through the factory, adjusts the style and returns it, so callers can go on
 * changing the result. SetLabel is for changing a text that already exists.
 */
#include "menus/MenuWidgets.h"

#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "match_screens/GamePalette.h"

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

engine::Text* Label(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                    const std::string& text, float size, engine::Color color,
                    engine::TextAlign align) {
  engine::Text* label = engine::ui::CreateText(parent, name, rect, text, size, color, align);
  // Keeps the text on one line, whatever the width of its rect.
  label->wrap = false;
  return label;
}

engine::Button* Button(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                       const std::string& label, engine::Color face, float labelSize,
                       const char* shortcut) {
  engine::Button* button =
      engine::ui::CreateButton(parent, name, rect, label, face, GamePalette::kOnDark);
  if (auto* image = button->GetComponent<engine::UiImage>()) {
    image->shape = engine::ImageShape::Rounded;
    // Buttons lower than 90 get fully round ends, and taller ones a fixed radius: a height of 80
    // gives 40, a height of 120 gives 32.
    image->cornerRadius = rect.h < 90 ? rect.h / 2 : 32;
    // The face colour shaded a fifth of the way to black.
    image->gradientTo = engine::Lerp(face, engine::colors::kBlack, 0.2f);
  }
  // The label is looked up by the child name "Text"; if there is no such child, labelSize and the
  // bold style are not applied.
  if (engine::GameObject* text = button->gameObject().Find("Text")) {
    if (auto* t = text->GetComponent<engine::Text>()) {
      t->fontSize = labelSize;
      t->style = engine::kStyleBold;
    }
  }
  // A null shortcut means that none is added.
  if (shortcut) button->AddShortcut(shortcut);
  return button;
}

void SetLabel(engine::Text* label, std::string text) {
  TextExtension::SetText(label, std::move(text), engine::kStyleNormal, 0, nullptr, true);
}

}  // namespace MenuWidgets
