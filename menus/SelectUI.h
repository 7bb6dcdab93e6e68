#pragma once

#include <vector>

#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "core/RealtimeCallbacks.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class ScrollSnapper;
class Text;
class VirtualList;
}  // namespace engine

// One entry of a select screen's carousel: a mode with a question type.
struct ModeListItemModel {
  ModeEnums::Type mode = ModeEnums::Type::Training;
  QuestionEnums::Type questionType = QuestionEnums::Type::Boolean;
};

// The carousel: one card per entry on the virtualised list, drawn for its question type.
class ModeListAdapter : public engine::Component {
 public:
  std::vector<ModeListItemModel> ModeModels;  // the entries as the screen places them
  std::vector<ModeListItemModel> Data;
  engine::Ref<engine::VirtualList> list;

  void Start() override;
  // The entry index a row of the list shows; -1 for none.
  int IndexOfRow(const engine::GameObject* row) const;
  static void UpdateViewsHolder(engine::GameObject& row, const ModeListItemModel& item);
};

// The base of the mode select screens: the entry in focus decides what the start button
// launches. Until an entry reports focus, the start button uses the screen's own mode and the
// first entry.
class SelectUI : public RealtimeCallbacks {
 public:
  engine::Ref<engine::Text> modeTitle;
  engine::Ref<engine::Text> questionTypeTitle;
  engine::Ref<engine::Text> difficulty;
  engine::Ref<engine::ScrollSnapper> snapperFocusedItemInfo;
  engine::Ref<ModeListAdapter> listAdapter;

  ModeEnums::Type modeType = ModeEnums::Type::Online;
  QuestionEnums::Type questionType = QuestionEnums::Type::Boolean;
  int tempIndex = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  virtual void HandleItemChanged(int index);
  virtual void GoToSceneMode();
  virtual int GetCurrentQuestionTypeIndex() const { return static_cast<int>(questionType); }
  // The previous/next arrows of the carousel.
  void FocusNext(int step);

 protected:
  // The mode the screen is for.
  virtual ModeEnums::Type ScreenMode() const = 0;

 private:
  const std::vector<ModeListItemModel>& Items() const;
  int snapListener_ = 0;
};

class TrainingSelectUI : public SelectUI {
 public:
  void Awake() override;
  // The base's steps, then the banner advert goes.
  void OnDisable() override;
  void GoToSceneMode() override;

 protected:
  ModeEnums::Type ScreenMode() const override { return ModeEnums::Type::Training; }
};

class TwoPlayerSelectUI : public SelectUI {
 public:
  void Awake() override;
  void GoToSceneMode() override;

 protected:
  ModeEnums::Type ScreenMode() const override { return ModeEnums::Type::TwoPlayer; }
};

namespace SelectScreens {
void BuildTrainingSelect(engine::Engine& engine);
void BuildTwoPlayerSelect(engine::Engine& engine);
}  // namespace SelectScreens
