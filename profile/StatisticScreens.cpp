/*
 * Turns the stored player statistics into the texts, mode cards and pie slices of the statistics
 * screen. StatsGeneral fills its labels each time it is enabled, and its tabs lead through
 * ChangePanel to the sections and on to ModeStatsView::ShowModes. That call builds a fresh
 * ModeModel for each card to show and resets the virtual list, which creates and fills its cards
 * through callbacks set in Start; until Start has run, ShowModes does nothing. The current page is
 * shared by the arrows, the snapping and the list. PieGraph works apart from these and computes
 * its slices once, in Start.
 */
#include "profile/StatisticScreens.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/GameText.h"
#include "core/OperationEnums.h"
#include "core/PlayerData.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/locale/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/PieChart.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "profile/ProfileWidgets.h"
#include "services/Analytics.h"

using Mode = ModeEnums::Type;
using QType = QuestionEnums::Type;
using Op = OperationEnums::Operation;

// ---- StatisticDialog ------------------------------------------------------------------------

void StatisticDialog::OnEnable() {
  BaseDialog::OnEnable();
  Analytics::SetCurrentScreen("Scene_StatisticMenu");
  engine::Log::Debug("[StatisticDialog] Screen class " + TypeName());
}

// ---- StatsGeneral ---------------------------------------------------------------------------

namespace {

// For figures, which are passed as finished text; the titles go through SetRichTerm with a term
// instead.
void SetValue(const engine::Ref<engine::Text>& label, const std::string& text) {
  TextExtension::SetRichTextEnglish(label.get(), text, engine::kStyleNormal);
}

// Null when the button is gone or has no image, and the callers then skip the colour.
engine::UiImage* FaceOf(const engine::Ref<engine::Button>& button) {
  engine::Button* b = button.get();
  return b ? b->GetComponent<engine::UiImage>() : nullptr;
}

void Show(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* o = object.get()) o->SetActive(on);
}

void ShowLabel(const engine::Ref<engine::Text>& label, bool on) {
  if (engine::Text* t = label.get()) t->gameObject().SetActive(on);
}

}  // namespace

// Runs at each enabling, so the titles and the stored figures are read afresh every time the
// screen comes back.
void StatsGeneral::OnEnable() {
  using ProfileWidgets::SetRichTerm;
  SetRichTerm(statistic.get(), "statistic", engine::kStyleBold);
  SetRichTerm(onlineGameWonTitle.get(), "game_won");
  SetRichTerm(generalTitle.get(), "general", engine::kStyleBold);
  SetRichTerm(onlineBtnTitle.get(), "Text_title_button_onlinemode", engine::kStyleBold);
  SetRichTerm(onlineTitle.get(), "Text_title_button_onlinemode", engine::kStyleBold);
  SetRichTerm(twoPlayerTitle.get(), "Text_title_button_twoplayermode", engine::kStyleBold);
  SetRichTerm(trainingTitle.get(), "training", engine::kStyleBold);
  SetRichTerm(trainingBtnTitle.get(), "training", engine::kStyleBold);
  for (auto* title : {&onlineGamePlayedTitle, &twoPlayerGamePlayedTitle, &trainingGamePlayedTitle})
    SetRichTerm(title->get(), "game_played");
  SetRichTerm(trainingBestScoreTitle.get(), "best_score");

  SetValue(onlineGamePlayedValue, std::to_string(PlayerData::LoadTotalMatch(Mode::Online)));
  SetValue(onlineGameWonValue, std::to_string(PlayerData::LoadVictory(Mode::Online)));
  SetValue(twoPlayerGamePlayedValue, std::to_string(PlayerData::LoadTotalMatch(Mode::TwoPlayer)));
  SetValue(trainingModeGamePlayedValue, std::to_string(PlayerData::LoadTotalMatch(Mode::Training)));
  SetValue(trainingModeBestScoreValue,
           engine::FormatArg(PlayerData::LoadBestScore(Mode::Training)).Text());

  // The two colours are the template's: the general button starts active, the online one not.
  if (engine::UiImage* face = FaceOf(GeneralGoBtn)) ActiveColor = face->color();
  // A button without an image leaves the colour field as it was.
  if (engine::UiImage* face = FaceOf(OnlineGoBtn)) DeactiveColor = face->color();
  // The numbers are the values of Panel, which ChangePanel compares against.
  Bind(GeneralGoBtn.get(), 0, generalClick_);
  Bind(OnlineGoBtn.get(), 1, onlineClick_);
  Bind(TrainingGoBtn.get(), 2, trainingClick_);
}

// OnEnable connects the buttons anew, so the connections end here and do not pile up over repeated
// enabling.
void StatsGeneral::OnDisable() {
  generalClick_.Disconnect();
  onlineClick_.Disconnect();
  trainingClick_.Disconnect();
}

// Connects a tab to its view and keeps the connection in the given member, where OnDisable can end
// it. The handler holds a Ref and checks it, so a click after this component is gone does nothing.
void StatsGeneral::Bind(engine::Button* button, int panel, engine::ScopedConnection& id) {
  if (!button) return;
  engine::Ref<StatsGeneral> self(this);
  id = button->onClick.Connect([self, panel] {
    if (StatsGeneral* s = self.get()) s->ChangePanel(panel);
  });
}

void StatsGeneral::ChangePanel(int panel) {
  // Without this check a value such as 5 would pass the tests below as "not online" and "not
  // training", showing both of those sections, while the cards fell through to training.
  if (panel < 0 || panel > 2) return;
  const auto colour = [&](const engine::Ref<engine::Button>& button, int own) {
    if (engine::UiImage* face = FaceOf(button))
      face->SetColor(panel == own ? ActiveColor : DeactiveColor);
  };
  colour(GeneralGoBtn, 0);
  colour(OnlineGoBtn, 1);
  colour(TrainingGoBtn, 2);
  // View 0 shows all three sections, view 1 only online and view 2 only training. The two-player
  // section has no tab of its own and appears in view 0 alone.
  const bool online = panel != static_cast<int>(Panel::Traning);
  const bool twoPlayer = panel == static_cast<int>(Panel::General);
  const bool training = panel != static_cast<int>(Panel::Online);
  // The titles are switched along with their sections, so a title placed outside its section
  // follows the view as well.
  Show(OnlineSection, online);
  ShowLabel(onlineTitle, online);
  Show(TwoPlayerSection, twoPlayer);
  ShowLabel(twoPlayerTitle, twoPlayer);
  Show(TrainingSection, training);
  ShowLabel(trainingTitle, training);
  // The cards below follow: one mode's view shows that mode's card alone.
  if (ModeStatsView* cards = modeCards.get()) {
    if (panel == static_cast<int>(Panel::General)) {
      // ShowModes receives a reference to the very list it walks, so it must not change `type`
      // while it runs.
      cards->ShowModes(cards->type);
    } else {
      cards->ShowModes({panel == static_cast<int>(Panel::Online) ? Mode::Online : Mode::Training});
    }
  }
}

// ---- Mode cards -----------------------------------------------------------------------------

namespace {

// Joins a translated term and a finished value: a value of 12 gives the term followed by ": 12".
std::string Pair(std::string_view term, const std::string& value) {
  return engine::Format("{0}: {1}", GameText::Translate(term, true), value);
}

// The exact ties 0.25 and 0.75 give 0.2 and 0.8. A float 0.35 is stored slightly below that value
// and gives 0.3.
std::string OneDecimal(float value) {
  // fmt rounds the exact binary value to the nearest, ties to even.
  return fmt::format("{:.1f}", value);
}

// Writes the three lines of one question type into the strings passed in, which are fields of a
// ModeModel.
void FillQuestionType(Mode mode, QType type, std::string& ratio, std::string& score,
                      std::string& speed) {
  score = Pair("Text_desc_stats_averagescore",
               engine::FormatArg(PlayerData::LoadAverageScore(mode, type)).Text());
  // Training shows the best score for the question type in this place, and the other modes show
  // the win ratio. The label and the model field called ratio therefore hold either one.
  ratio = mode == Mode::Training
              ? Pair("Text_desc_highscore",
                     engine::FormatArg(PlayerData::LoadBestScore(Mode::Training, type)).Text())
              : Pair("Text_desc_stats_winratio", OneDecimal(PlayerData::LoadRatio(mode, type)));
  // The translation is itself the format pattern, so each language places the figure where it
  // needs it.
  std::string perMinute = engine::Format(GameText::Translate("Text_desc_min", true),
                                         OneDecimal(PlayerData::LoadAverageSpeed(mode, type)));
  // Done once the figure is in the text and before the label is put in front.
  if (GameText::IsHindi()) perMinute = TextExtension::FixHindiSlash(std::move(perMinute));
  speed = Pair("Text_desc_stats_averagespeed", perMinute);
}

}  // namespace

// Takes a copy of the statistics and translations as finished strings. Later changes to either
// reach a card only when ShowModes builds its models again.
ModeModel ModeModel::For(Mode mode) {
  ModeModel m;
  m.titleMode = ModeEnums::GetModeString(mode);
  m.chronometerTitle = GameText::Translate("Text_desc_button_chronometer", true);
  FillQuestionType(mode, QType::Chronometer, m.chronometerRatioDesc, m.chronometerAverageScore,
                   m.chronometerAverageSpeed);
  m.booleanTitle = GameText::Translate("Text_desc_button_boolean", true);
  FillQuestionType(mode, QType::Boolean, m.booleanRatioDesc, m.booleanAverageScore,
                   m.booleanAverageSpeed);
  engine::Log::Debug("[ModeStatsView] Debug: " + m.chronometerAverageSpeed);
  return m;
}

// Both boxes use the same names for their lines, so the box's name in the path tells them apart. A
// path that is not found, or an object without a text component, leaves that reference null.
void ModeViewHolder::CollectViews(engine::GameObject& card) {
  root = &card;
  const auto find = [&card](const char* path) -> engine::Ref<engine::Text> {
    engine::GameObject* o = card.Find(path);
    return o ? o->GetComponent<engine::Text>() : nullptr;
  };
  titleMode = find("TitleMode");
  chronometerTitle = find("Chronometer/ChronometerTitle");
  chronometerRatioDesc = find("Chronometer/RatioDesc");
  chronometerAverageScore = find("Chronometer/AverageScore");
  chronometerAverageSpeed = find("Chronometer/AverageSpeed");
  booleanTitle = find("Boolean/BooleanTitle");
  booleanRatioDesc = find("Boolean/RatioDesc");
  booleanAverageScore = find("Boolean/AverageScore");
  booleanAverageSpeed = find("Boolean/AverageSpeed");
}

void ModeStatsView::Start() {
  // Must come before the ShowModes call below, which returns at once while this is false.
  started_ = true;
  engine::Ref<ModeStatsView> self(this);
  if (engine::VirtualList* l = list.get()) {
    // Both list callbacks are set before ShowModes resets the list, so that it can create and fill
    // cards from then on. They hold a Ref and not a bare pointer, because the list keeps them and
    // may call them after this component is gone.
    l->createRow = [self](engine::GameObject& content) -> engine::GameObject* {
      ModeStatsView* s = self.get();
      return s ? s->CreateViewsHolder(content) : nullptr;
    };
    l->bindRow = [self](engine::GameObject& card, int index) {
      if (ModeStatsView* s = self.get()) s->UpdateViewsHolder(card, index);
    };
  }
  ShowModes(type);
  if (engine::Button* b = nextButton.get()) {
    nextClick_ = b->onClick.Connect([self] {
      if (ModeStatsView* s = self.get()) s->NextPage();
    });
  }
  if (engine::Button* b = prevButton.get()) {
    prevClick_ = b->onClick.Connect([self] {
      if (ModeStatsView* s = self.get()) s->PrevPage();
    });
  }
  // A card dragged into place is the page too. The snapper counts the content's rows, which the
  // list hands from card to card as it scrolls.
  if (auto* snapper = GetComponent<engine::ScrollSnapper>()) {
    // Translates the snapper's row number into a card index in two steps: find the row object at
    // that position, then look up which index the list has bound to it. The row number alone will
    // not do, since reused rows need not stand in card order.
    snapListener_ = snapper->onSnapped.Connect([self](int child) {
      ModeStatsView* s = self.get();
      engine::VirtualList* l = s ? s->list.get() : nullptr;
      const auto* scroll = l ? l->GetComponent<engine::ScrollRect>() : nullptr;
      if (!scroll || !scroll->content) return;
      int n = 0;
      for (engine::GameObject* row : scroll->content->gameObject().children()) {
        // An inactive row is skipped before n++ is evaluated, so only active rows are counted.
        // With rows active, inactive, active, child 1 is the third row.
        if (!row->activeInHierarchy() || n++ != child) continue;
        for (const auto& [index, bound] : l->BoundRows()) {
          // If no bound entry holds this row, the page stays as it was.
          if (bound.get() == row) s->page_ = index;
        }
        break;
      }
      s->RefreshArrows();
    });
  }
}

void ModeStatsView::OnDisable() {
  nextClick_.Disconnect();
  prevClick_.Disconnect();
  snapListener_.Disconnect();
}

// Walks `type` and only tests against `modes`, so the order and any duplicates in the argument
// have no effect: asking for training and online still gives online first. A mode that is not in
// `type` gets no card.
void ModeStatsView::ShowModes(const std::vector<Mode>& modes) {
  if (!started_) return;  // the first run shows every mode
  Data.clear();
  for (Mode mode : type) {
    if (std::find(modes.begin(), modes.end(), mode) != modes.end())
      Data.push_back(ModeModel::For(mode));
  }
  // The old page may lie beyond the new list, such as page 2 when only one card is left. It is
  // reset before RefreshArrows compares it with the count.
  page_ = 0;
  if (engine::VirtualList* l = list.get()) {
    l->ResetItems(static_cast<int>(Data.size()));
    l->ScrollTo(0, 0, 0.5f, 0.5f);
  }
  RefreshArrows();
}

// With three cards, page 0 shows only the next arrow, page 1 both and page 2 only the previous
// one. With one card or none, both are hidden.
void ModeStatsView::RefreshArrows() {
  const int count = static_cast<int>(Data.size());
  if (engine::Button* b = nextButton.get()) b->gameObject().SetActive(page_ + 1 < count);
  if (engine::Button* b = prevButton.get()) b->gameObject().SetActive(page_ > 0);
}

engine::GameObject* ModeStatsView::CreateViewsHolder(engine::GameObject& content) {
  // Calling an empty std::function would throw, so a list without a template gets null.
  return cardTemplate ? cardTemplate(content) : nullptr;
}

// The list reuses its rows, so every bind has to write all nine labels; one left out would keep
// the text of the card shown there before.
void ModeStatsView::UpdateViewsHolder(engine::GameObject& card, int index) {
  // The index comes from the list, so it is checked against Data before it is used there.
  if (index < 0 || index >= static_cast<int>(Data.size())) return;
  const ModeModel& m = Data[static_cast<size_t>(index)];
  ModeViewHolder holder;
  holder.CollectViews(card);
  const auto set = [](const engine::Ref<engine::Text>& label, const std::string& text, int style) {
    // The label's own font size is passed on, and the reference may be null, so it is tested
    // before the size is read.
    engine::Text* t = label.get();
    TextExtension::SetText(t, text, style, t ? t->fontSize : 0, nullptr, true);
  };
  set(holder.titleMode, m.titleMode, engine::kStyleBold);
  set(holder.chronometerTitle, m.chronometerTitle, engine::kStyleBold);
  set(holder.chronometerRatioDesc, m.chronometerRatioDesc, engine::kStyleNormal);
  set(holder.chronometerAverageScore, m.chronometerAverageScore, engine::kStyleNormal);
  set(holder.chronometerAverageSpeed, m.chronometerAverageSpeed, engine::kStyleNormal);
  set(holder.booleanTitle, m.booleanTitle, engine::kStyleBold);
  set(holder.booleanRatioDesc, m.booleanRatioDesc, engine::kStyleNormal);
  set(holder.booleanAverageScore, m.booleanAverageScore, engine::kStyleNormal);
  set(holder.booleanAverageSpeed, m.booleanAverageSpeed, engine::kStyleNormal);
}

void ModeStatsView::ScrollToPage(int index) {
  if (index < 0 || index >= static_cast<int>(Data.size())) return;
  // Set as the movement begins and not when it ends, so two quick presses on next from page 0 lead
  // to page 2, and the arrows already match the target.
  page_ = index;
  if (engine::VirtualList* l = list.get()) l->ScrollTo(index, 0.7f, 0.5f, 0.5f);
  RefreshArrows();
}

// One card on or back, exactly: a throw of the list by a speed carried it anywhere from no card
// (at the end) to past the next one.
void ModeStatsView::NextPage() {
  // On the last card this asks for an index equal to the count, which ScrollToPage ignores.
  ScrollToPage(page_ + 1);
}

void ModeStatsView::PrevPage() {
  // On the first card this asks for -1, which is ignored in the same way.
  ScrollToPage(page_ - 1);
}

// ---- PieGraph -------------------------------------------------------------------------------

float PieGraph::SliceValue(float share) {
  // Catches the 0 / 0 of a player without correct answers before it reaches the rounding.
  if (!std::isfinite(share)) return 0;
  // nearbyint follows the current rounding mode, by default to nearest with ties to even: 0.125
  // gives 12 and 0.375 gives 38. Each share is rounded by itself, so three shares of a third add
  // up to 99.
  return static_cast<float>(std::nearbyint(static_cast<double>(share) * 100.0));
}

void PieGraph::Start() {
  // Needed first, because each share below is divided by it.
  total = static_cast<float>(PlayerData::LoadTotalCorrectAnswers());
  engine::Log::Debug("[PieGraph] Total: " + engine::FormatArg(total).Text());
  const auto share = [this](Op op) {
    // With no correct answer yet every share is 0 / 0: no number, and no slice.
    return static_cast<float>(PlayerData::LoadCorrectAnswersOperationBased(op)) / total;
  };
  // The fields keep the unrounded fractions: 3 of 8 answers is stored as 0.375, and only the slice
  // gets 38.
  additionValue = share(Op::Addition);
  substractValue = share(Op::Subtraction);
  multiValue = share(Op::Multiplication);
  divisionValue = share(Op::Division);
  for (float v : {additionValue, substractValue, multiValue, divisionValue})
    engine::Log::Debug("[PieGraph] " + engine::FormatArg(v).Text());
  // The names must match those StatisticScene gives colours to, "Substraction" included.
  SetExtraValue("Addition", SliceValue(additionValue), 0);
  SetExtraValue("Substraction", SliceValue(substractValue), 0);
  SetExtraValue("Multiplication", SliceValue(multiValue), 0);
  SetExtraValue("Division", SliceValue(divisionValue), 0);
}

// Values of zero or less, and also a NaN, since it fails the comparison, are replaced by the
// default. Start passes 0 as that default, so a share of 0.004, rounded to 0, gets a slice value
// of 0.
void PieGraph::SetExtraValue(std::string_view category, float value, float defaultValue) {
  if (engine::PieChart* chart = pie.get())
    chart->SetValue(category, value > 0 ? value : defaultValue);
}
