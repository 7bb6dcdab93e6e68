#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextEditBuffer.h"

namespace engine {

// A single-line text field. A press focuses it (keyboard entry then goes to it); typing,
// pasting, Backspace, Delete, the arrows (with Shift to select), Home, End, Ctrl+A/C/X/V edit
// the text within the character limit and content type. Return submits (onSubmit, then the
// field loses the focus); Escape leaves it. Losing the focus ends the edit (onEndEdit).
// The placeholder shows while the text is empty. The typed text is shown without markup.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IFocusHandler,
                   public IUiOverlay {
 public:
  Ref<Text> textComponent;
  Ref<Text> placeholder;
  Color caretColor{40, 40, 40, 255};
  Color selectionColor{120, 170, 255, 120};
  float caretWidth = 3;
  double caretBlinkSeconds = 0.53;

  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;
  Signal<const std::string&> onSubmit;
  Signal<> onSelect;    // took the focus
  Signal<> onDeselect;  // lost it

  const std::string& text() const { return buffer_.Text(); }
  void SetText(std::string_view text);  // notifies onValueChanged when it changes
  void SetTextWithoutNotify(std::string_view text);
  int characterLimit() const { return buffer_.CharacterLimit(); }
  void SetCharacterLimit(int limit);
  ContentType contentType() const { return buffer_.GetContentType(); }
  void SetContentType(ContentType type) { buffer_.SetContentType(type); }
  void SetCharFilter(TextEditBuffer::CharFilter filter) {
    buffer_.SetCharFilter(std::move(filter));
  }
  const TextEditBuffer& Buffer() const { return buffer_; }

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void Awake() override;
  void Start() override { RefreshLabels(); }
  void OnDisable() override;
  void LateUpdate() override;

  void OnPointerClick(PointerEventData& event) override;
  bool CanFocus() const override { return IsInteractable(); }
  // Return or Space on the keyboard's focus starts typing.
  bool OnSubmitKey() override;
  void OnFocus() override;
  void OnBlur() override;
  bool OnKey(const InputEvent& key) override;
  void OnTextInput(const std::string& text) override;
  void DrawOverlay(UiDrawContext& context, const RectF& rect) override;

 private:
  void Changed(bool changed);
  // Whether the text next to the caret reads right to left.
  bool ReadsBackwardsAtCaret() const;
  void RefreshLabels();

  TextEditBuffer buffer_;
  bool focused_ = false;
  double blinkStart_ = 0;
  float pendingClickX_ = -1;  // a click to place the caret at, handled when drawing
};

}  // namespace engine
