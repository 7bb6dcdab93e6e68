/*
 * Connects a text buffer to the label and placeholder that show it, and to the focus, key, click
 * and overlay calls. An edit compares the buffer's text before and after, then goes through
 * Changed, which refreshes the labels and notifies listeners only on a real difference. A click is
 * merely recorded; DrawOverlay turns it into a caret position, because that is where the laid-out
 * line is measured. Focus is requested from the input router, while focused_ itself is set only in
 * OnFocus and OnBlur.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/device/Clipboard.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Renderer.h"
#include "engine/text/Bidi.h"
#include "engine/text/TextSystem.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void InputField::Awake() {
  Selectable::Awake();
  RefreshLabels();
}

void InputField::SetText(std::string_view text) {
  const std::string before = buffer_.Text();
  buffer_.SetText(text);
  Changed(buffer_.Text() != before);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  buffer_.SetText(text);
  RefreshLabels();
}

// A new limit may alter the text already held, so the same before-and-after check as in SetText
// decides whether listeners are told.
void InputField::SetCharacterLimit(int limit) {
  const std::string before = buffer_.Text();
  buffer_.SetCharacterLimit(limit);
  Changed(buffer_.Text() != before);
}

// Runs after caret moves as well as edits: the blink restarts even when the text is unchanged, so
// the caret is visible right after a key. The labels are refreshed before the signal, so listeners
// find them up to date.
void InputField::Changed(bool changed) {
  RefreshLabels();
  blinkStart_ = engine().Time().unscaledTime();
  if (changed) onValueChanged.Emit(buffer_.Text());
}

void InputField::RefreshLabels() {
  if (Text* t = textComponent.get()) {
    // Markup is off so that typed tags show as plain characters. Wrapping is off because
    // DrawOverlay places the caret and selection from the first line alone.
    t->richText = false;
    t->wrap = false;
    t->text = buffer_.Text();
  }
  if (Text* p = placeholder.get()) p->SetEnabled(buffer_.Length() == 0);
}

void InputField::ActivateInputField() {
  if (CanFocus()) UiSystem::Of(engine()).Input().SetFocus(this);
}

void InputField::DeactivateInputField() {
  InputRouter& input = UiSystem::Of(engine()).Input();
  // The check keeps this field from taking the focus away from another control that already holds
  // it.
  if (input.Focused() == this) input.ClearFocus();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) DeactivateInputField();
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  // A field that can no longer be used gives the focus back.
  if (focused_ && !CanFocus()) DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData& event) {
  if (!focused_) return;
  // Place the caret where the click landed (resolved against the laid-out text when drawn).
  if (Text* t = textComponent.get()) {
    // Undoes the label's screen transform and subtracts its left edge, giving the distance from
    // the label's left side, the origin caretX in DrawOverlay uses as well.
    const UiGeometry g = ComputeGeometry(t->gameObject());
    pendingClickX_ = Inverse(g.toScreen).Apply(event.position).x - g.rect.x;
  }
}

void InputField::OnFocus() {
  focused_ = true;
  blinkStart_ = engine().Time().unscaledTime();
  buffer_.MoveEnd();
  onSelect.Emit();
}

void InputField::OnBlur() {
  focused_ = false;
  // Drops a click that was not drawn yet; otherwise it would move the caret the next time the
  // field is focused.
  pendingClickX_ = -1;
  buffer_.SetCaret(buffer_.Caret());
  onEndEdit.Emit(buffer_.Text());
  onDeselect.Emit();
}

bool InputField::OnSubmitKey() {
  ActivateInputField();
  return true;
}

bool InputField::OnKey(const InputEvent& key) {
  const std::string before = buffer_.Text();
  const std::string& k = key.key;
  if (SameKey(k, "Tab")) {
    // Tab leaves the field for the next control.
    DeactivateInputField();
    return false;
  }
  if (SameKey(k, "Return") || SameKey(k, "Enter")) {
    // Submits a copy, since a listener may call SetText while the string is still being passed
    // around. OnBlur reads the buffer afresh, so if a listener clears the text here, onEndEdit
    // carries the cleared text.
    const std::string submitted = buffer_.Text();
    onSubmit.Emit(submitted);
    DeactivateInputField();
    return true;
  }
  if (SameKey(k, "Escape")) {
    DeactivateInputField();
    return true;
  }
  if (SameKey(k, "Backspace")) {
    buffer_.Backspace();
  } else if (SameKey(k, "Delete")) {
    buffer_.DeleteForward();
  } else if (SameKey(k, "Left") || SameKey(k, "Right")) {
    // The arrows move the caret the way they point: through right-to-left text, Left goes on
    // to the next character.
    if (SameKey(k, "Left") != ReadsBackwardsAtCaret())
      buffer_.MoveLeft(key.shift);
    else
      buffer_.MoveRight(key.shift);
  } else if (SameKey(k, "Home")) {
    buffer_.MoveHome(key.shift);
  } else if (SameKey(k, "End")) {
    buffer_.MoveEnd(key.shift);
  } else if (key.control && SameKey(k, "A")) {
    buffer_.SelectAll();
  } else if (key.control && SameKey(k, "C")) {
    // With nothing selected the clipboard keeps its content, and the key is still consumed.
    if (buffer_.HasSelection())
      UiSystem::Of(engine()).Input().Clipboard().SetText(buffer_.SelectedText());
  } else if (key.control && SameKey(k, "X")) {
    if (buffer_.HasSelection())
      UiSystem::Of(engine()).Input().Clipboard().SetText(buffer_.CutSelection());
  } else if (key.control && SameKey(k, "V")) {
    buffer_.Insert(UiSystem::Of(engine()).Input().Clipboard().GetText());
  }
  // Every other key belongs to the typing too (its character arrives as text input), so
  // none of them reaches a shortcut while the field has the focus.
  Changed(buffer_.Text() != before);
  return true;
}

// OnKey swaps the move when this is true. In left-to-right text Left calls MoveLeft; in
// right-to-left text Left calls MoveRight and Right calls MoveLeft.
bool InputField::ReadsBackwardsAtCaret() const {
  const Text* label = textComponent.get();
  // The empty case must leave early: with no levels, size() - 1 below would wrap around.
  if (!label || buffer_.Length() == 0) return false;
  const bool rightToLeft = label->Settings(UiSystem::Of(engine()).Locale()).rightToLeft;
  const std::vector<uint8_t> levels =
      bidi::ParagraphLevels(unicode::Decode(buffer_.Text()), rightToLeft);
  // At the end of the text the caret has no character after it, so the last one decides: caret 3
  // in three characters looks at index 2. Odd bidi levels are right-to-left.
  const size_t beside = std::min(buffer_.Caret(), levels.size() - 1);
  return levels[beside] % 2 == 1;
}

void InputField::OnTextInput(const std::string& text) {
  const std::string before = buffer_.Text();
  buffer_.Insert(text);
  Changed(buffer_.Text() != before);
}

void InputField::DrawOverlay(UiDrawContext& context, const RectF& rect) {
  Text* label = textComponent.get();
  if (!focused_ || !label || !label->gameObject().activeInHierarchy()) return;
  const auto* rt = label->GetComponent<RectTransform>();
  const RectF box = rt ? rt->RectIn(rect) : rect;
  TextSystem& system = context.Text();
  TextSettings settings = label->Settings(context.localization);
  const auto full = system.Layout(buffer_.Text(), settings, box.w, box.h);
  const float lineX = full->lines.empty() ? 0 : full->lines[0].x;
  const float lineY = full->lines.empty() ? 0 : full->lines[0].y;
  const float lineW = full->lines.empty() ? 0 : full->lines[0].width;
  // Empty text has no line to measure, so the caret takes its height from the font size.
  const float lineH = full->lines.empty() ? settings.size * 1.2f : full->lines[0].height;
  // Which way each character reads: a caret after right-to-left text stands on the left of
  // what it follows, counted from the line's right edge.
  const std::vector<uint8_t> levels =
      bidi::ParagraphLevels(unicode::Decode(buffer_.Text()), settings.rightToLeft);
  // The alignment offset is already in lineX; the prefixes below are laid out only for their
  // widths.
  settings.align = TextAlign::UpperLeft;
  auto prefixWidth = [&](size_t chars) {
    if (chars == 0) return 0.0f;
    return system.Layout(buffer_.TextBefore(chars), settings, 0, 0)->width;
  };
  // Gives the x of a boundary from the label's left edge, taking the direction of the character
  // before it. With lineX 10, lineW 100 and a prefix 30 wide, the result is 40 in left-to-right
  // text and 80 in right-to-left text.
  auto caretX = [&](size_t position) {
    const size_t beside = position > 0 ? position - 1 : 0;
    const bool backwards = beside < levels.size() && levels[beside] % 2 == 1;
    const float before = prefixWidth(position);
    return backwards ? lineX + lineW - before : lineX + before;
  };
  if (pendingClickX_ >= 0) {
    // The caret goes to the character boundary nearest the click.
    size_t best = 0;
    float bestDist = 1e9f;
    // The end is included because there is one more boundary than characters. With boundaries at
    // 0, 10 and 20, a click at 14 picks the second; on a tie the earlier one stays.
    for (size_t i = 0; i <= buffer_.Length(); ++i) {
      const float d = std::abs(caretX(i) - pendingClickX_);
      if (d < bestDist) bestDist = d, best = i;
    }
    buffer_.SetCaret(best);
    pendingClickX_ = -1;
  }
  Renderer& r = context.renderer;
  const float top = box.y + lineY;
  if (buffer_.HasSelection()) {
    // In right-to-left text the end can lie left of the start, hence the minimum and the absolute
    // width. A selection is drawn instead of the caret, so no blink is scheduled.
    const float a = caretX(buffer_.SelectionStart());
    const float b = caretX(buffer_.SelectionEnd());
    r.FillRect({box.x + std::min(a, b), top, std::abs(b - a), lineH}, selectionColor);
    return;
  }
  const double t = engine().Time().unscaledTime() - blinkStart_;
  // The caret's next blink is a change on screen nothing else announces.
  if (caretBlinkSeconds > 0) engine().WakeIn(caretBlinkSeconds - std::fmod(t, caretBlinkSeconds));
  // Odd intervals are the hidden ones. With 0.53 seconds, t = 0.7 falls in interval 1, so nothing
  // is drawn, and the wake-up set above comes 0.36 seconds later, when interval 2 begins. A blink
  // time of 0 or less keeps the caret steady and avoids the division.
  if (caretBlinkSeconds > 0 && static_cast<long>(t / caretBlinkSeconds) % 2 == 1) return;
  const float x = box.x + caretX(buffer_.Caret());
  r.FillRect({x, top, caretWidth, lineH}, caretColor);
}

}  // namespace engine
