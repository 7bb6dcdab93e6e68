#include "uikit/MirroredRow.h"

#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void MirroredRow::OnEnable() {
  Apply();
  EventDispatcherExtension::RegisterListener<&MirroredRow::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

void MirroredRow::OnDisable() {
  EventDispatcherExtension::RemoveListener<&MirroredRow::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

void MirroredRow::HandleLanguageChanged(const std::any& /*payload*/) {
  Apply();
}

void MirroredRow::Set(std::vector<engine::Ref<engine::GameObject>> rowItems, float width) {
  items_ = std::move(rowItems);
  rowWidth_ = width;
  leftEdges_.clear();
  alignments_.clear();
  for (const auto& item : items_) {
    const engine::GameObject* object = item.get();
    const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    const auto* caption = object ? object->GetComponent<engine::Text>() : nullptr;
    leftEdges_.push_back(rect ? rect->anchoredPosition().x : 0.0f);
    alignments_.push_back(caption ? static_cast<int>(caption->alignment) : -1);
  }
  // A row set on a live screen takes its places at once.
  if (IsActiveAndEnabled()) Apply();
}

void MirroredRow::Apply() {
  const bool mirrored = GameText::IsRightToLeft();
  for (size_t i = 0; i < items_.size(); ++i) {
    engine::GameObject* object = items_[i].get();
    auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) continue;
    const engine::Vec2 at = rect->anchoredPosition();
    const float left = mirrored ? rowWidth_ - leftEdges_[i] - rect->sizeDelta.x : leftEdges_[i];
    rect->SetAnchoredPosition({left, at.y});
    // A caption's text keeps to the same end of the row as built, counted from the row's start:
    // a left-aligned caption is right-aligned in a right-to-left language and the reverse.
    auto* caption = object->GetComponent<engine::Text>();
    const int built = alignments_[i];
    if (caption && built >= 0) {
      const int column = built % 3;
      const int shown = mirrored && column != 1 ? 2 - column : column;
      caption->alignment = static_cast<engine::TextAlign>(built / 3 * 3 + shown);
    }
  }
}
