/*
 * Builds widgets as small trees of objects with their components already connected. CreatePanel
 * makes the placed object, CreateImage and CreateText add a graphic to one, and the larger
 * builders combine these and then hand the parts to the widget component. Font sizes and many of
 * the inner measures derive from the height of the given rectangle, so a widget scales with it at
 * creation. These numbers are not recomputed if the rectangle changes later.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"

namespace engine::ui {

GameObject* CreateCanvas(Engine& engine, const std::string& name, int sortOrder) {
  GameObject* o = engine.CreateObject(name);
  o->AddComponent<Canvas>()->sortOrder = sortOrder;
  o->AddComponent<RectTransform>()->SetStretch();
  return o;
}

GameObject* CreatePanel(GameObject& parent, const std::string& name, RectF r) {
  // The child is created in its parent's engine, so callers need no engine of their own.
  GameObject* o = parent.engine().CreateObject(name, &parent);
  o->AddComponent<RectTransform>()->SetTopLeft(r.x, r.y, r.w, r.h);
  return o;
}

UiImage* CreateImage(GameObject& parent, const std::string& name, RectF rect, Color color) {
  auto* img = CreatePanel(parent, name, rect)->AddComponent<UiImage>();
  img->SetColor(color);
  return img;
}

Text* CreateText(GameObject& parent, const std::string& name, RectF rect, const std::string& text,
                 float size, Color color, TextAlign align) {
  auto* t = CreatePanel(parent, name, rect)->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = align;
  t->SetColor(color);
  return t;
}

Button* CreateButton(GameObject& parent, const std::string& name, RectF rect,
                     const std::string& label, Color color, Color labelColor) {
  UiImage* bg = CreateImage(parent, name, rect, color);
  bg->shape = ImageShape::Rounded;
  // The shorter side sets the radius: a 200 by 60 button gets 60 * 0.25 = 15, and its label a font
  // size of 60 * 0.45 = 27.
  bg->cornerRadius = std::min(rect.h, rect.w) * 0.25f;
  // The component sits on the background's own object, so the button and its image share one
  // rectangle. The label is a Text, which is no raycast target by default and so does not cover
  // the button for the pointer.
  auto* button = bg->gameObject().AddComponent<Button>();
  Text* t = CreateText(bg->gameObject(), "Text", {0, 0, rect.w, rect.h}, label, rect.h * 0.45f,
                       labelColor);
  // Replaces the fixed rectangle given above, so the label follows the button's size. A label too
  // long for it is set smaller by Text.
  t->GetComponent<RectTransform>()->SetStretch({8, 4, 8, 4});
  return button;
}

Toggle* CreateToggle(GameObject& parent, const std::string& name, RectF rect,
                     const std::string& label) {
  GameObject* root = CreatePanel(parent, name, rect);
  const float side = rect.h;
  UiImage* box = CreateImage(*root, "Background", {0, 0, side, side}, colors::kWhite);
  box->shape = ImageShape::Rounded;
  box->cornerRadius = side * 0.2f;
  box->outlineWidth = 3;
  box->outlineColor = Color{90, 90, 90, 255};
  UiImage* check =
      CreateImage(box->gameObject(), "Checkmark",
                  {side * 0.2f, side * 0.2f, side * 0.6f, side * 0.6f}, Color{46, 160, 67, 255});
  check->shape = ImageShape::Rounded;
  check->cornerRadius = side * 0.1f;
  check->raycastTarget = false;
  // The label starts 12 past the box and takes the remaining width. For 300 by 40 that is x 52 and
  // width 248; rect.w must exceed rect.h + 12 to leave it room.
  CreateText(*root, "Label", {side + 12, 0, rect.w - side - 12, side}, label, side * 0.45f,
             colors::kBlack, TextAlign::MiddleLeft);
  auto* toggle = root->AddComponent<Toggle>();
  // The root has no graphic of its own, so the box serves as the target graphic.
  toggle->targetGraphic = box;
  // A new toggle is off, and its refresh in Start hides the checkmark assigned here.
  toggle->graphic = check;
  return toggle;
}

Slider* CreateSlider(GameObject& parent, const std::string& name, RectF rect) {
  UiImage* track = CreateImage(parent, name, rect, Color{210, 210, 210, 255});
  track->shape = ImageShape::Rounded;
  // Half the height makes the ends of the track full half circles; the fill uses the same radius
  // to match.
  track->cornerRadius = rect.h / 2;
  GameObject* area = CreatePanel(track->gameObject(), "Fill Area", {0, 0, rect.w, rect.h});
  area->GetComponent<RectTransform>()->SetStretch();
  UiImage* fill = CreateImage(*area, "Fill", {0, 0, 0, 0}, Color{66, 133, 244, 255});
  fill->shape = ImageShape::Rounded;
  fill->cornerRadius = rect.h / 2;
  // Fill and handle ignore the pointer so that presses reach the track, which carries the Slider.
  fill->raycastTarget = false;
  fill->GetComponent<RectTransform>()->SetStretch();
  // The handle is larger than the track: 40 high gives 56, which is 8 more on either side when
  // centred.
  UiImage* handle = CreateImage(track->gameObject(), "Handle", {0, 0, rect.h * 1.4f, rect.h * 1.4f},
                                colors::kWhite);
  handle->shape = ImageShape::Circle;
  handle->outlineWidth = 3;
  handle->outlineColor = Color{66, 133, 244, 255};
  handle->raycastTarget = false;
  auto* handleRect = handle->GetComponent<RectTransform>();
  // A centred pivot puts the middle of the handle, not its corner, on the point where the slider
  // places it.
  handleRect->pivot = {0.5f, 0.5f};
  handleRect->SetAnchoredPosition({0, 0});
  auto* slider = track->gameObject().AddComponent<Slider>();
  slider->fillRect = fill->GetComponent<RectTransform>();
  slider->handleRect = handleRect;
  return slider;
}

InputField* CreateInputField(GameObject& parent, const std::string& name, RectF rect,
                             const std::string& placeholder) {
  UiImage* bg = CreateImage(parent, name, rect, colors::kWhite);
  bg->shape = ImageShape::Rounded;
  bg->cornerRadius = 12;
  bg->outlineWidth = 2;
  bg->outlineColor = Color{150, 150, 150, 255};
  auto* field = bg->gameObject().AddComponent<InputField>();
  Text* text = CreateText(bg->gameObject(), "Text", {0, 0, rect.w, rect.h}, "", rect.h * 0.45f,
                          colors::kBlack, TextAlign::MiddleLeft);
  // Text and placeholder get the same stretch, font size and alignment, so typed text starts where
  // the hint stood. Change them together.
  text->GetComponent<RectTransform>()->SetStretch({16, 4, 16, 4});
  Text* hint = CreateText(bg->gameObject(), "Placeholder", {0, 0, rect.w, rect.h}, placeholder,
                          rect.h * 0.45f, Color{150, 150, 150, 255}, TextAlign::MiddleLeft);
  hint->GetComponent<RectTransform>()->SetStretch({16, 4, 16, 4});
  hint->style = kStyleItalic;
  // The field reaches its two labels through these references, so both children must exist first.
  field->textComponent = text;
  field->placeholder = hint;
  return field;
}

}  // namespace engine::ui
