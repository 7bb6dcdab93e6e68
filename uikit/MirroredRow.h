#pragma once

#include <any>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

// A row of a caption and its control, laid out mirrored in a right-to-left language: each
// item's rectangle (placed from the row's top-left corner) moves to the other side of the row
// and a caption's text is aligned to the right, so the caption keeps its margin to the row's
// edge and to its control instead of being pushed against the control; a value aligned to the
// row's far end moves to its near end the same way. Follows language changes.
class MirroredRow : public engine::Component {
 public:
  // The row's items and width. Their places and captions' alignments are taken as built now:
  // a caption that follows the language itself may be mirrored by the time the row is enabled.
  void Set(std::vector<engine::Ref<engine::GameObject>> rowItems, float width);

  void OnEnable() override;
  void OnDisable() override;
  void Apply();

 private:
  void HandleLanguageChanged(const std::any& payload);
  std::vector<engine::Ref<engine::GameObject>> items_;
  float rowWidth_ = 0;
  std::vector<float> leftEdges_;  // each item's left edge as built (left to right)
  std::vector<int> alignments_;   // each caption's alignment as built (-1: no caption)
};
