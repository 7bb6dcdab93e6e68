#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"

// Reading and writing the labels of the match screens, whatever kind of label a layout put
// there. A missing label reads as empty and ignores writes.
namespace HudText {

void Set(const engine::Ref<engine::Graphic>& label, const std::string& text);
std::string Get(const engine::Ref<engine::Graphic>& label);
void SetColor(const engine::Ref<engine::Graphic>& label, engine::Color color);

}  // namespace HudText
