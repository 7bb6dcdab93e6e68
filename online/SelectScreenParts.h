#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "online/SelectUI.h"

class DifficultySwitcher;

// The parts every select screen is built from: the carousel of entries with its titles, arrows
// and home button, the difficulty card. Each screen builder adds its own controls around them.
namespace SelectScreenParts {

// The size of a carousel card's face.
inline constexpr float kCardWidth = 520;
inline constexpr float kCardHeight = 420;

// The colour of a card's face for its question type.
engine::Color FaceOf(QuestionEnums::Type type);

// The carousel with its arrows, titles and home button (Escape), wired to `ui`; with
// `startButton` also the PLAY button (Return) that launches the entry in focus.
void BuildCarousel(engine::GameObject& canvas, std::vector<ModeItem> entries, SelectUI& ui,
                   bool startButton = true);

// Adds the screen's component of type UI to the canvas and builds the carousel for it.
template <typename UI>
UI* BuildCarousel(engine::GameObject& canvas, std::vector<ModeItem> entries,
                  bool startButton = true) {
  UI* ui = canvas.AddComponent<UI>();
  BuildCarousel(canvas, std::move(entries), *ui, startButton);
  return ui;
}

// The difficulty card with its top edge at `top`: "<", the current band's level, ">" (and the
// hidden label the screen refreshes).
DifficultySwitcher* BuildDifficulty(engine::GameObject& canvas, SelectUI& ui, float top = 680);

}  // namespace SelectScreenParts
