#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BaseDialog.h"
#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Color.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class PieChart;
class Text;
class UiImage;
class VirtualList;
}  // namespace engine

class ModeStatsView;

// The statistics screen's dialog: reports the screen to analytics.
class StatisticDialog : public BaseDialog {
 public:
  void OnEnable() override;
};

// The general page: matches played, online wins and the training best score, shown for all
// modes or for online or training only.
class StatsGeneral : public engine::Component {
 public:
  enum class Panel : int { General = 0, Online = 1, Traning = 2 };

  engine::Ref<engine::Text> statistic, generalTitle, onlineBtnTitle, trainingBtnTitle, onlineTitle,
      twoPlayerTitle, trainingTitle, onlineGamePlayedTitle, onlineGameWonTitle,
      twoPlayerGamePlayedTitle, trainingGamePlayedTitle, trainingBestScoreTitle;
  engine::Ref<engine::Text> onlineGamePlayedValue, onlineGameWonValue, twoPlayerGamePlayedValue,
      trainingModeGamePlayedValue, trainingModeBestScoreValue;
  engine::Ref<engine::Button> GeneralGoBtn, OnlineGoBtn, TrainingGoBtn;
  engine::Ref<engine::GameObject> OnlineSection, TwoPlayerSection, TrainingSection;
  // The mode cards below the page, which follow the view (may be absent).
  engine::Ref<ModeStatsView> modeCards;
  engine::Color ActiveColor;
  engine::Color DeactiveColor;

  void OnEnable() override;
  void OnDisable() override;
  // Views 0 to 2; any other value changes nothing.
  void ChangePanel(int panel);

 private:
  void Bind(engine::Button* button, int panel, engine::ScopedConnection& id);
  engine::ScopedConnection generalClick_, onlineClick_, trainingClick_;
};

// The texts of one mode's card.
struct ModeModel {
  std::string titleMode;
  std::string chronometerTitle, chronometerRatioDesc, chronometerAverageScore,
      chronometerAverageSpeed;
  std::string booleanTitle, booleanRatioDesc, booleanAverageScore, booleanAverageSpeed;

  // The card of a mode from the stored statistics.
  static ModeModel For(ModeEnums::Type mode);
};

// The labels of a card, found by their paths in the card.
struct ModeViewHolder {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Text> titleMode, chronometerTitle, chronometerRatioDesc,
      chronometerAverageScore, chronometerAverageSpeed, booleanTitle, booleanRatioDesc,
      booleanAverageScore, booleanAverageSpeed;

  void CollectViews(engine::GameObject& card);
};

// The paged list of mode cards. The arrows page one card on or back and show only where there
// is a card to go to.
class ModeStatsView : public engine::Component {
 public:
  // ModeParams: the modes to show, in order, and the page buttons.
  std::vector<ModeEnums::Type> type;
  engine::Ref<engine::Button> nextButton;
  engine::Ref<engine::Button> prevButton;
  engine::Ref<engine::VirtualList> list;
  // Builds an empty card under the list's content.
  std::function<engine::GameObject*(engine::GameObject& content)> cardTemplate;
  std::vector<ModeModel> Data;

  void Start() override;
  void OnDisable() override;
  // Shows the cards of these modes only (of `type`, in its order), from the first.
  void ShowModes(const std::vector<ModeEnums::Type>& modes);
  void ScrollToPage(int index);
  void NextPage();
  void PrevPage();
  // The card the list rests on (or is moving to).
  int Page() const { return page_; }
  engine::GameObject* CreateViewsHolder(engine::GameObject& content);
  void UpdateViewsHolder(engine::GameObject& card, int index);

 private:
  void RefreshArrows();
  engine::ScopedConnection nextClick_, prevClick_, snapListener_;
  int page_ = 0;
  bool started_ = false;
};

// The pie chart of correct answers per operation.
class PieGraph : public engine::Component {
 public:
  float total = 0;
  float additionValue = 0, substractValue = 0, multiValue = 0, divisionValue = 0;
  engine::Ref<engine::PieChart> pie;

  void Start() override;
  void SetExtraValue(std::string_view category, float value, float defaultValue);
  // A share as a whole percentage, halves to the even neighbour; 0 for a share that is not a
  // number (no correct answer yet).
  static float SliceValue(float share);
};

namespace StatisticScene {
void Build(engine::Engine& engine);
}
