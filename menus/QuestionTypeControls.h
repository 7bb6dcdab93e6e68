#pragma once

#include <any>
#include <string>
#include <vector>

#include "core/BaseButton.h"
#include "core/BaseDialog.h"
#include "core/QuestionEnums.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Makes its question type the current one. The chosen type's button is the one that cannot be
// pressed: a tap first marks it (not interactable, its type's stored flag set), then changes
// the current type, whose completion posts OnChangedQuestionType.
class QuestionTypeButton : public BaseButton {
 public:
  engine::Ref<engine::Text> questionTypeTitle;
  engine::Ref<engine::GameObject> checkMark;
  QuestionEnums::Type type = QuestionEnums::Type::Boolean;

  // No automatic Enable when it first runs: its view sets it.
  void Start() override {}
  void SetType(QuestionEnums::Type questionType) { type = questionType; }
  void Interact() override;
  void RefreshUI() override;
  void Enable() override;
  void Disable() override;
  // Enable, then Disable when `active` is false.
  void SetActive(bool active);
};

// A row of question-type buttons of which exactly the current type's is marked; every
// OnChangedQuestionType, from any control, marks the row again.
class QuestionTypeView : public engine::Component {
 public:
  std::vector<engine::Ref<QuestionTypeButton>> questionTypeButtons;

  void OnEnable() override;
  void OnDisable() override;
  // Restores the stored choice; with none, the first button's type becomes the current one.
  void Start() override;
  void ActivateAll();
  void HandleChangedQuestionType(const std::any& payload);
};

// A dialog with one question-type button per question type, titled with the current mode.
class QuestionTypeDialog : public BaseDialog {
 public:
  engine::Ref<engine::Text> questionTypeTitle;
  engine::Ref<engine::GameObject> questionTypeParent;
  std::string questionTypePrefab;

  void EnableHud() override;
  void RefreshUI(const std::any& payload) override;
  void CreateQuestionTypeList();
};
