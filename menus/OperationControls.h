#pragma once

#include <any>
#include <optional>
#include <vector>

#include "core/BaseButton.h"
#include "core/OperationEnums.h"
#include "core/Switcher.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "match/OperationEntity.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

// Switches one operation on or off for the current age band. A tap asks the mode model; the
// button changes only when the answer comes back, and hides itself for an operation the band
// does not offer.
class OperationButton : public BaseButton {
 public:
  engine::Ref<engine::Text> operationDesc;
  engine::Ref<engine::UiImage> operationImage;
  engine::Color activeIcon{46, 196, 120, 255};
  engine::Color inactiveIcon{176, 178, 204, 255};
  OperationEnums::Operation operation = OperationEnums::Operation::Addition;
  bool IsActivate = false;

  void OnEnable() override;
  void OnDisable() override;
  void Interact() override;
  void ToggleOperation();
  void CollectParameters(const std::vector<OperationEntity>& operations);
  void HandleOperationChanged(const std::any& payload);
  void RefreshUI() override;
  void SetIcon();
  void SetDesc();
};

// Re-reads a group of operation buttons whenever the operations change.
class OperationView : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> operationButtons;

  void OnEnable() override;
  void OnDisable() override;
  void HandleOperationChanged(const std::any& payload);
};

// Steps through the question types with previous/next arrows.
class QuestionTypeSwitcher : public engine::Component {
 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> desc;
  std::optional<Switcher> switcher;

  void OnEnable() override;
  void UpdateText();
  void Next();
  void Prev();
  void HandleChangedQuestionType(int index);
};
