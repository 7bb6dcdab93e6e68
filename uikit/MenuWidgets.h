#pragma once

#include <functional>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/text/TextLayout.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Text;
class UiImage;
}  // namespace engine

// The drawn look of the menu screens, in the palette of the match screens: a violet field,
// white rounded cards, chunky buttons with a face fading into a deeper shade.
namespace MenuWidgets {

// A canvas named `name` with the violet background.
engine::GameObject* Screen(engine::Engine& engine, const std::string& name);
// A rounded card.
engine::UiImage* Card(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                      engine::Color color, float radius = 36);
// A chunky rounded button with a centred label "Text"; `shortcut` taps it from the keyboard.
engine::Button* Button(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                       const std::string& label, engine::Color face, float labelSize = 40,
                       const char* shortcut = nullptr);
// Sets a label's text the way every game text is set (language font, Hindi fix).
void SetLabel(engine::Text* label, std::string text);

// Builds a stored template's root with the builders above, which want a parent: `build` makes
// the object under a scratch holder, which is then dropped; the object ends under `parent`,
// or as a root when there is none.
engine::GameObject* TemplateRoot(
    engine::Engine& engine, engine::GameObject* parent,
    const std::function<engine::GameObject*(engine::GameObject&)>& build);

// A vertical list that scrolls when it outgrows `rect`: a clipping viewport named `name` that
// takes drags, the wheel and the page keys, holding the content object `contentName` (the
// rows' parent, as wide as the viewport). Returns the content; its height is set with
// SetListHeight once the rows are placed.
engine::GameObject* ScrollList(engine::GameObject& parent, const std::string& name,
                               const std::string& contentName, engine::RectF rect);
// Shrinks every object of a screen but its background by `scale` toward the middle of the
// screen's top edge, keeping their places relative to each other: room at the foot for a bar.
void ShrinkTowardTop(engine::GameObject& canvas, float scale);
// Sets the height of a list's content (the rows' extent) and keeps the view within it.
void SetListHeight(engine::GameObject& content, float height);

}  // namespace MenuWidgets
