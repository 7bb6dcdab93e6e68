#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "core/RealtimeCallbacks.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Color.h"

namespace engine {
class Engine;
class ScrollSnapper;
class Text;
class UiImage;
class VirtualList;
}  // namespace engine
class GuideButton;

// One carousel entry as a screen places it: a mode with a question type, the match screen it
// launches, the colour its picture is drawn in and whether its guide button shows.
struct ModeItem {
  ModeItem() = default;
  ModeItem(ModeEnums::Type mode, QuestionEnums::Type questionType)
      : mType(mode), qType(questionType) {}

  ModeEnums::Type mType = ModeEnums::Type::Training;
  QuestionEnums::Type qType = QuestionEnums::Type::Boolean;
  std::string sceneToLoad;
  engine::Color image{};
  bool infoButton = true;
};

// The carousel's parameters: its entries in order.
struct ModeParams {
  std::vector<ModeItem> ModeModels;
};

// One entry of the carousel's data, made from a placed entry.
struct ModeListItemModel {
  ModeEnums::Type mode = ModeEnums::Type::Training;
  QuestionEnums::Type questionType = QuestionEnums::Type::Boolean;
  engine::Color image{};
};

// The parts of a carousel card that a bound entry fills: its picture at "Image" and its guide
// button at "Image/ButtonInfo".
struct ModeListItemViewsHolder {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::UiImage> backgroundImage;
  engine::Ref<GuideButton> guideButton;

  static ModeListItemViewsHolder Of(engine::GameObject& row);
};

// The carousel: one card per entry on the virtualised list, drawn for its question type.
class ModeListAdapter : public engine::Component {
 public:
  ModeParams Parameters;
  std::vector<ModeListItemModel> Data;
  engine::Ref<engine::VirtualList> list;
  // What a screen adds to its cards: `addFaceParts` puts parts on a new card's face (under its
  // guide button), `bindFaceParts` updates them when the row is bound to an entry.
  std::function<void(engine::GameObject& face)> addFaceParts;
  std::function<void(engine::GameObject& row, const ModeListItemModel& item)> bindFaceParts;

  // Places the entries (and makes the data the list shows from them).
  void SetEntries(std::vector<ModeItem> entries);
  const std::vector<ModeListItemModel>& Models() const { return models_; }
  void Start() override;
  // The entry index a row of the list shows; -1 for none.
  int IndexOfRow(const engine::GameObject* row) const;
  // A new card on the list's content, and the parts of it a bound entry fills.
  ModeListItemViewsHolder CreateViewsHolder(engine::GameObject& content) const;
  void UpdateViewsHolder(const ModeListItemViewsHolder& holder,
                         const ModeListItemModel& item) const;

 private:
  std::vector<ModeListItemModel> models_;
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
  engine::ScopedConnection snapListener_;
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
