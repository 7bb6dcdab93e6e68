#pragma once

namespace engine {
class Engine;
}

// The stored templates of the answer buttons: the true/false pair's button (a large glyph on a
// square face) and the multiple-choice button (a large number on a wide face).
namespace ResultButtonTemplates {

inline constexpr const char* kTrueFalse = "ResultButtonTrueFalse";
inline constexpr const char* kMultipleChoice = "ResultButtonMultipleChoice";

void Register(engine::Engine& engine);

}  // namespace ResultButtonTemplates
