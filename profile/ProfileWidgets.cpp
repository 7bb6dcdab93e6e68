/*
 * Builds captions, a screen head, a slide switch and a tick from the UI kit's pieces, and keeps
 * two of them current through components placed on the built objects. A TermLabel rewrites its
 * caption when enabled and on a language change, by way of SetTerm or SetRichTerm. A SwitchKnob
 * follows its toggle's state frame by frame. The switch's fill is not tied to the toggle here: the
 * caller receives both parts and must drive the progress itself.
 */
#include "profile/ProfileWidgets.h"

#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/TextExtension.h"
#include "engine/core/GameObject.h"
#include "engine/popup/ProgressIndicator.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

void TermLabel::OnEnable() {
  Refresh();
  EventDispatcherExtension::RegisterListener<&TermLabel::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

// Names the same method and object as OnEnable did, so that registration is the one removed and
// enabling again does not leave two.
void TermLabel::OnDisable() {
  EventDispatcherExtension::RemoveListener<&TermLabel::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

void TermLabel::HandleLanguageChanged(const std::any& /*payload*/) {
  Refresh();
}

// The style is read back from the label, so a bold caption stays bold in the new language.
void TermLabel::Refresh() {
  auto* label = GetComponent<engine::Text>();
  if (!label) return;
  if (rich) {
    ProfileWidgets::SetRichTerm(label, term, label->style);
  } else {
    ProfileWidgets::SetTerm(label, term, label->style);
  }
}

void SwitchKnob::LateUpdate() {
  engine::Toggle* t = toggle.get();
  auto* rect = GetComponent<engine::RectTransform>();
  if (!t || !rect) return;
  // The resting place is taken once, before the first move. Taking it again later could read a
  // knob already at the far end and push it further.
  if (!base_) base_ = rect->anchoredPosition();
  const engine::Vec2 at{base_->x + (t->isOn() ? travel : 0), base_->y};
  if (rect->anchoredPosition().x != at.x) rect->SetAnchoredPosition(at);
}

namespace ProfileWidgets {

std::string EscapeMarkup(std::string_view text) {
  static constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    // Each '<' adds three bytes, so "<b>" grows from 3 bytes to 6. Going byte by byte works for
    // UTF-8, where no byte of a longer character equals '<'.
    if (c == '<') out += kZeroWidthSpace;
  }
  return out;
}

void SetTerm(engine::Text* label, std::string_view term, int style) {
  if (!label) return;  // a caption the screen does not have
  // The label's present size is handed back, so a new text keeps the size the label was built
  // with.
  const float size = label->fontSize;
  TextExtension::SetText(label, GameText::Translate(term, true), style, size, nullptr, true);
}

void SetRichTerm(engine::Text* label, std::string_view term, int style) {
  if (!label) return;
  const float size = label->fontSize;
  TextExtension::SetRichText(label, GameText::Translate(term, true), nullptr, style, size, true);
}

engine::Text* TopBar(engine::GameObject& canvas, const std::string& backName,
                     std::function<void()> back) {
  engine::Button* button = MenuWidgets::Button(canvas, backName, {30, 60, 84, 84}, "<",
                                               GamePalette::kFalse, 40, "Escape");
  button->onClick.ConnectPersistent(std::move(back));
  engine::Text* title = UiKit::Label(canvas, "Title", {130, 50, 460, 104}, 54, GamePalette::kOnDark,
                                     UiKit::kMenuText);
  title->style = engine::kStyleBold;
  // A long translated title may shrink from 54 down to 28 to fit its box.
  title->bestFit = true;
  title->maxSize = 54;
  title->minSize = 28;
  return title;
}

engine::Text* TermText(engine::GameObject& parent, const std::string& name, engine::RectF rect,
                       const std::string& term, float size, engine::Color color,
                       engine::TextAlign align) {
  engine::Text* label =
      UiKit::Label(parent, name, rect, size, color, {.align = align, .shrinkTo = 0, .wrap = false});
  // TermLabel looks for the Text on its own object, so it has to sit on the label's object.
  label->gameObject().AddComponent<TermLabel>()->term = term;
  return label;
}

SwitchParts Switch(engine::GameObject& parent, const std::string& name, engine::RectF rect) {
  engine::UiImage* track =
      MenuWidgets::Card(parent, name, rect, GamePalette::kCardShade, rect.h / 2);
  engine::GameObject& object = track->gameObject();
  auto* toggle = object.AddComponent<engine::Toggle>();
  engine::GameObject* fill = engine::ui::CreatePanel(object, "Fill", {0, 0, rect.w, rect.h});
  auto* progress = fill->AddComponent<engine::ProgressIndicator>();
  progress->style = engine::ProgressIndicator::Style::Bar;
  progress->trackColor = engine::colors::kClear;
  progress->SetColor(GamePalette::kTrue);
  progress->raycastTarget = false;
  const float knob = rect.h - 8;
  engine::UiImage* dot =
      MenuWidgets::Card(object, "Knob", {4, 4, knob, knob}, GamePalette::kCard, knob / 2);
  dot->shape = engine::ImageShape::Circle;
  dot->raycastTarget = false;
  auto* mover = dot->gameObject().AddComponent<SwitchKnob>();
  mover->toggle = toggle;
  // On a 100 by 50 track the knob is 42 wide and starts at 4. It travels 50 to 54, so its right
  // edge stops at 96, again 4 short of the end.
  mover->travel = rect.w - rect.h;
  return {toggle, progress};
}

engine::GameObject* Tick(engine::GameObject& parent, const std::string& name, engine::RectF rect) {
  engine::UiImage* disc = MenuWidgets::Card(parent, name, rect, GamePalette::kTrue, rect.w / 2);
  disc->shape = engine::ImageShape::Circle;
  disc->raycastTarget = false;
  engine::GameObject& d = disc->gameObject();
  // Two bars: the short stroke and the long one.
  const float s = rect.w;
  // All measures are shares of the disc's width, so the tick scales with it: a disc 100 wide gets
  // bars 30 and 50 long, both 12 thick.
  const struct {
    float x, y, w, turn;
  } bars[] = {{s * 0.22f, s * 0.52f, s * 0.3f, 45}, {s * 0.36f, s * 0.44f, s * 0.5f, -50}};
  for (const auto& b : bars) {
    engine::UiImage* bar =
        MenuWidgets::Card(d, "Bar", {b.x, b.y, b.w, s * 0.12f}, GamePalette::kCard, s * 0.06f);
    bar->raycastTarget = false;
    bar->gameObject().transform().localRotation = b.turn;
  }
  return &d;
}

}  // namespace ProfileWidgets
