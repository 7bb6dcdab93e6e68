/*
 * Keeps the chosen index of a drop-down and builds its list on demand. Show creates a separate
 * overlay canvas with a blocker, a scrolling column and one toggle per option; picking an item
 * goes through SetValue and then Hide. The overlay reference is the only record of being open, and
 * all item widgets live under it, so the list is rebuilt at each opening and changes to the
 * options do not reach one already open.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"

namespace engine {

namespace {
// Higher than the image cropper's canvas, so an open list is drawn above it.
constexpr int kOverlaySortOrder = 30000;
}

void Dropdown::SetValue(int index) {
  Set(index, true);
}
void Dropdown::SetValueWithoutNotify(int index) {
  Set(index, false);
}

// Clamps instead of refusing: with three options, index 7 becomes 2, and with none it becomes 0.
// The caption is refreshed even when the index stays the same, since the option's text may have
// changed, and before the signal, so listeners see the new state.
void Dropdown::Set(int index, bool notify) {
  const int count = static_cast<int>(options.size());
  index = count == 0 ? 0 : std::clamp(index, 0, count - 1);
  const bool changed = index != value_;
  value_ = index;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Emit(value_);
}

void Dropdown::RefreshShownValue() {
  // The options are public and may have shrunk since the value was set, so the index is checked
  // again; out of range shows an empty caption.
  const DropdownOption* option = value_ >= 0 && value_ < static_cast<int>(options.size())
                                     ? &options[static_cast<size_t>(value_)]
                                     : nullptr;
  if (Text* t = captionText.get()) t->text = option ? option->text : "";
  if (UiImage* img = captionImage.get()) {
    img->SetPixels(option ? option->image : nullptr);
    img->SetEnabled(option && option->image);
  }
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Resets the value without emitting onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

GameObject* Dropdown::List() const {
  GameObject* o = overlay_.get();
  return o ? o->Find("Dropdown List") : nullptr;
}

// The list sits on its own canvas, not under this object, so it has to be closed explicitly.
void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::OnPointerClick(PointerEventData& event) {
  if (!event.IsPrimary() || !IsInteractable()) return;
  if (IsExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::Show() {
  if (IsExpanded() || !IsInteractable()) return;
  Engine& e = engine();
  Engine::BuildScope build(e);
  GameObject* overlay = ui::CreateCanvas(e, "Dropdown Overlay", kOverlaySortOrder);
  overlay_ = overlay;
  // Tapping beside the list closes it.
  UiImage* blocker = ui::CreateImage(*overlay, "Blocker", Canvas::FrameRect(), colors::kClear);
  blocker->gameObject().AddComponent<Button>()->onClick.Connect([this] { Hide(); });

  const RectF own =
      GetComponent<RectTransform>() ? GetComponent<RectTransform>()->ScreenRect() : RectF{};
  // The inner max keeps the upper bound at 1 or more, as std::clamp requires. Ten options at the
  // default limit of 6 and height of 64 give a list 384 high.
  const int shown = std::clamp(static_cast<int>(options.size()), 1, std::max(1, maxVisibleItems));
  const float height = itemHeight * static_cast<float>(shown);
  float top = own.Bottom();
  // Opens upwards when there is no room below: a bottom edge at 1000 plus 384 passes 1280, so the
  // list ends at the control's top edge, or starts at 0 if that would leave the frame.
  if (top + height > Canvas::FrameRect().h) top = std::max(0.0f, own.y - height);
  UiImage* list =
      ui::CreateImage(*overlay, "Dropdown List", {own.x, top, own.w, height}, listColor);
  list->outlineWidth = 2;
  list->outlineColor = Color{160, 160, 160, 255};
  auto* scroll = list->gameObject().AddComponent<ScrollRect>();
  GameObject* viewport = ui::CreatePanel(list->gameObject(), "Viewport", {0, 0, own.w, height});
  viewport->AddComponent<RectMask>();
  GameObject* content = ui::CreatePanel(*viewport, "Content", {0, 0, own.w, 0});
  auto* column = content->AddComponent<VerticalLayoutGroup>();
  column->controlChildWidth = true;
  content->AddComponent<ContentSizeFitter>();
  scroll->content = content->GetComponent<RectTransform>();
  scroll->viewport = viewport->GetComponent<RectTransform>();
  scroll->movement = ScrollMovement::Clamped;

  for (size_t i = 0; i < options.size(); ++i) {
    const DropdownOption& option = options[i];
    const std::string name = "Item " + std::to_string(i) + ": " + option.text;
    GameObject* item = ui::CreatePanel(*content, name, {0, 0, own.w, itemHeight});
    UiImage* bg = ui::CreateImage(*item, "Item Background", {0, 0, own.w, itemHeight},
                                  static_cast<int>(i) == value_ ? selectedColor : listColor);
    bg->GetComponent<RectTransform>()->SetStretch();
    auto* toggle = item->AddComponent<Toggle>();
    toggle->targetGraphic = bg;
    toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
    float x = 16;
    if (option.image) {
      UiImage* img = ui::CreateImage(*item, "Item Image",
                                     {x, itemHeight * 0.15f, itemHeight * 1.0f, itemHeight * 0.7f});
      img->SetPixels(option.image);
      img->preserveAspect = true;
      img->raycastTarget = false;
      // With items 64 high the label moves from 16 to 92, and its width below shrinks to match.
      x += itemHeight + 12;
    }
    ui::CreateText(*item, "Item Label", {x, 0, own.w - x - 8, itemHeight}, option.text,
                   itemFontSize, itemTextColor, TextAlign::MiddleLeft);
    const int index = static_cast<int>(i);
    // The toggle's new state is ignored, so a change either way picks the item. Listeners of
    // onValueChanged run before the list closes.
    toggle->onValueChanged.Connect([this, index](bool) {
      SetValue(index);
      Hide();
    });
  }
  if (onListCreated) onListCreated(list->gameObject());
}

void Dropdown::Hide() {
  if (GameObject* o = overlay_.get()) Destroy(o);
  // Clearing the reference makes IsExpanded false at once; a second call does nothing.
  overlay_.reset();
}

}  // namespace engine
