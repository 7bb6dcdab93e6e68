#pragma once

#include <string>

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/text/TextLayout.h"

namespace engine {

class Button;
class Engine;
class GameObject;
class InputField;
class Slider;
class Text;
class Toggle;
class UiImage;

// Builders for screens made in code: each makes an object with a RectTransform placed by a
// top-left rectangle in the parent (design pixels) and the widget's parts, named so that
// tests and scripts find them ("Name", "Name/Text", ...).
namespace ui {

GameObject* CreateCanvas(Engine& engine, const std::string& name, int sortOrder = 0);
GameObject* CreatePanel(GameObject& parent, const std::string& name, RectF rect);
UiImage* CreateImage(GameObject& parent, const std::string& name, RectF rect,
                     Color color = colors::kWhite);
Text* CreateText(GameObject& parent, const std::string& name, RectF rect, const std::string& text,
                 float size = 32, Color color = colors::kBlack,
                 TextAlign align = TextAlign::MiddleCenter);
// A rounded button with a centred label child "Text".
Button* CreateButton(GameObject& parent, const std::string& name, RectF rect,
                     const std::string& label, Color color = Color{66, 133, 244, 255},
                     Color labelColor = colors::kWhite);
// A box with a checkmark child "Checkmark" and a label child "Label" beside it.
Toggle* CreateToggle(GameObject& parent, const std::string& name, RectF rect,
                     const std::string& label);
// A track with a "Fill Area/Fill" and a "Handle".
Slider* CreateSlider(GameObject& parent, const std::string& name, RectF rect);
// A field with children "Text" and "Placeholder".
InputField* CreateInputField(GameObject& parent, const std::string& name, RectF rect,
                             const std::string& placeholder);

}  // namespace ui
}  // namespace engine
