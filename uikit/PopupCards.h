#pragma once

#include <string>

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The look of the menus' small popups, as the in-match popups have it: a dimmed screen with a
// white card in the middle, a round badge on the card's top edge, bold titles, soft texts and
// chunky rounded buttons.
namespace PopupCards {

// Dims `root` (which takes the taps beside the card) and puts the card on it; returns the card.
engine::GameObject* Card(engine::GameObject& root, float width, float height, engine::Color accent);
// A disc on the card's top edge, for the popup's sign.
engine::GameObject* Badge(engine::GameObject& card, engine::Color color);
// A rounded button; `term` (when given) is its caption in the current language.
engine::Button* Button(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                       engine::Color face, const char* term);
// The round close button with a cross, on the card's top-right corner.
engine::Button* CloseButton(engine::GameObject& card, const char* shortcut = "Escape");

}  // namespace PopupCards
