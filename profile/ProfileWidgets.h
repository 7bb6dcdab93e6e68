#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"

namespace engine {
class Button;
class GameObject;
class ProgressIndicator;
class Text;
class Toggle;
class UiImage;
}  // namespace engine

// A caption that shows a term and follows the language.
class TermLabel : public engine::Component {
 public:
  std::string term;
  bool rich = false;

  void OnEnable() override;
  void OnDisable() override;
  void Refresh();

 private:
  void HandleLanguageChanged(const std::any& payload);
};

// The knob of a slide switch: at the end of the track that the toggle's state names.
class SwitchKnob : public engine::Component {
 public:
  engine::Ref<engine::Toggle> toggle;
  float travel = 0;

  void LateUpdate() override;

 private:
  std::optional<engine::Vec2> base_;
};

// Small helpers shared by the profile, statistics and settings screens.
namespace ProfileWidgets {

// Outside text (a nickname) placed inside rich text: a zero-width space follows every '<', so
// no tag the player typed is read as markup; the text still reads the same.
std::string EscapeMarkup(std::string_view text);

// A label set from a term the way every game text is set (language font, Hindi fix); a label
// the screen does not have (null) is skipped.
void SetTerm(engine::Text* label, std::string_view term, int style = engine::kStyleNormal);
// The same for rich-text labels (the language's rich-text font).
void SetRichTerm(engine::Text* label, std::string_view term, int style = engine::kStyleNormal);

// The head of a full screen: a round back button (Escape) and a bold title; returns the title.
engine::Text* TopBar(engine::GameObject& canvas, const std::string& backName,
                     std::function<void()> back);

// A label showing a term in the current language (and following it).
engine::Text* TermText(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                       const std::string& term, float size, engine::Color color,
                       engine::TextAlign align = engine::TextAlign::MiddleCenter);

// A slide switch: a track, a fill that follows the progress indicator, a knob.
struct SwitchParts {
  engine::Toggle* toggle = nullptr;
  engine::ProgressIndicator* progress = nullptr;
};
SwitchParts Switch(engine::GameObject& parent, const std::string& name, engine::RectF rect);

// A green disc with a tick.
engine::GameObject* Tick(engine::GameObject& parent, const std::string& name, engine::RectF rect);

}  // namespace ProfileWidgets
