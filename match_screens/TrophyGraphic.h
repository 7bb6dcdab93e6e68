#pragma once

#include <string>

#include "engine/render/Geometry.h"

namespace engine {
class GameObject;
}

// The trophy of a win or a new best score: an amber cup with two handles on a stem and a
// base, drawn from shapes that scale with its rectangle.
namespace TrophyGraphic {

engine::GameObject* Build(engine::GameObject& parent, engine::RectF rect,
                          const std::string& name = "Cup");

}  // namespace TrophyGraphic
