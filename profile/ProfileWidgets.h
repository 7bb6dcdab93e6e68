#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/text/RichText.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// Small helpers shared by the profile, statistics and settings screens.
namespace ProfileWidgets {

// Outside text (a nickname) placed inside rich text: a zero-width space follows every '<', so
// no tag the player typed is read as markup; the text still reads the same.
std::string EscapeMarkup(std::string_view text);

// A label set from a term the way every game text is set (language font, Hindi fix).
void SetTerm(engine::Text* label, std::string_view term, int style = engine::kStyleNormal);
// The same for rich-text labels (the language's rich-text font).
void SetRichTerm(engine::Text* label, std::string_view term, int style = engine::kStyleNormal);

// The head of a full screen: a round back button (Escape) and a bold title; returns the title.
engine::Text* TopBar(engine::GameObject& canvas, const std::string& backName,
                     std::function<void()> back);

}  // namespace ProfileWidgets
