#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/text/RichText.h"
#include "engine/ui/Graphic.h"

struct GameFont;

// Reading and writing the labels of the match screens and their popups, whatever kind of label
// a layout put there (the engine's text label or the true/false glyph label). A missing label
// reads as empty and ignores writes.
namespace HudText {

// The text as it stands, with no language handling (numbers, glyph tags).
void Set(const engine::Ref<engine::Graphic>& label, const std::string& text);
std::string Get(const engine::Ref<engine::Graphic>& label);
void SetColor(const engine::Ref<engine::Graphic>& label, engine::Color color);

// Through the game's text rules (TextExtension): the language's font, the Hindi conversion and
// right-to-left alignment. A null font is the current language's; with the normal style the
// label keeps its own size.
void SetText(const engine::Ref<engine::Graphic>& label, const std::string& text,
             int style = engine::kStyleNormal, float size = 0, const GameFont* font = nullptr,
             bool hindiFix = true);
void SetRichText(const engine::Ref<engine::Graphic>& label, const std::string& text,
                 const GameFont* font = nullptr, int style = engine::kStyleNormal, float size = 0,
                 bool hindiFix = true);

}  // namespace HudText
