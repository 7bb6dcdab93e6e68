// The statistics screen: the general page with its three views, the paged mode cards and the
// chart of correct answers per operation.
#include "core/OperationEnums.h"
#include "core/PopupHost.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PieChart.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "friends/FooterMenuButtons.h"
#include "profile/ProfileWidgets.h"
#include "profile/StatisticScreens.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/MirroredRow.h"
#include "uikit/UiKit.h"

namespace StatisticScene {
namespace {

// Face of the tabs that are not selected at the start. StatsGeneral::OnEnable reads it back from
// the online button as its inactive colour, so a change here also changes how the tabs look after
// a switch.
constexpr engine::Color kTabOff{74, 64, 168, 255};
constexpr float kCardWidth = 600;
// Pitch of the general card: a section's title and each of its rows take one such step, and the
// row's own card is 6 less, which leaves the gap between rows.
constexpr float kRowHeight = 44;
// The mode cards are narrower than the list, so the neighbours peek in at the sides, under the
// arrows.
constexpr float kModeCardWidth = 520;
// Holds the title, which ends at 56, and two question boxes at 62 and 198. The second box ends at
// 326, so 10 remain at the foot.
constexpr float kModeCardHeight = 336;
constexpr float kModeGap = 20;
constexpr float kContentScale = 0.9f;

// The pie slice and its legend dot both take their colour from here, so the two match for every
// operation.
engine::Color OperationColor(OperationEnums::Operation op) {
  switch (op) {
    case OperationEnums::Operation::Addition:
      return GamePalette::kTrue;
    case OperationEnums::Operation::Subtraction:
      return GamePalette::kIdle;
    case OperationEnums::Operation::Multiplication:
      return GamePalette::kTime;
    case OperationEnums::Operation::Division:
      return GamePalette::kFalse;
  }
  // Reached only by a value outside the four operations.
  return GamePalette::kLocked;
}

// Makes a tab without a caption; StatsGeneral::OnEnable puts the translated text in later. The
// gradient is removed so that the face is one flat colour, which OnEnable reads and ChangePanel
// swaps.
engine::Button* Tab(engine::GameObject& canvas, const std::string& name, float x,
                    engine::Color face, const char* shortcut) {
  engine::Button* tab =
      MenuWidgets::Button(canvas, name, {x, 176, 200, 78}, "", face, 30, shortcut);
  if (auto* image = tab->GetComponent<engine::UiImage>()) image->gradientTo.reset();
  return tab;
}

// The caption is the button's child named "Text". The result is null if that child or its text
// component is absent.
engine::Text* TabCaption(engine::Button& tab) {
  engine::GameObject* text = tab.gameObject().Find("Text");
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

// A section of the general card: its bold title and `rows` label/value rows.
engine::GameObject* Section(engine::GameObject& card, const std::string& name, int rows,
                            engine::Ref<engine::Text>& title) {
  // One step for the title and one for each row: two rows give 132, one row gives 88.
  const float height = kRowHeight + rows * kRowHeight;
  // The position stays at 0, 0 because the card's vertical layout places the sections. The width
  // is the card's 600 less its side padding of 24 on each side.
  engine::GameObject* section =
      engine::ui::CreatePanel(card, name, {0, 0, kCardWidth - 48, height});
  title = UiKit::Label(*section, "Title", {0, 0, kCardWidth - 48, kRowHeight}, 32,
                       GamePalette::kIdleDeep,
                       {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  // The title starts where the language reads from.
  auto* mirrored = title->gameObject().AddComponent<MirroredRow>();
  mirrored->Set({&title->gameObject()}, kCardWidth - 48);
  return section;
}

// Creates one row and hands its two labels back through the references, which are fields of
// StatsGeneral. Both labels start empty and get their text in OnEnable. `row` counts from 0 and
// must stay below the number given to Section, or the row falls below the section's height.
void Row(engine::GameObject& section, const std::string& name, int row,
         engine::Ref<engine::Text>& label, engine::Ref<engine::Text>& value) {
  // The first step belongs to the title, so row 0 starts at 44 and row 1 at 88.
  const float y = kRowHeight + row * kRowHeight;
  engine::UiImage* line = MenuWidgets::Card(section, name, {0, y, kCardWidth - 48, kRowHeight - 6},
                                            GamePalette::kCardShade, 14);
  label = UiKit::Label(line->gameObject(), "Title", {16, 0, 380, kRowHeight - 6}, 26,
                       GamePalette::kInkSoft,
                       {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  // Ends at 536, which is 16 short of the row's width of 552, just as the label starts 16 in from
  // the left.
  value = UiKit::Label(line->gameObject(), "Value", {380, 0, 156, kRowHeight - 6}, 28,
                       GamePalette::kInk,
                       {.align = engine::TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false});
  value->style = engine::kStyleBold;
  // In a right-to-left language the label leads from the right and the figure closes at the left.
  auto* mirrored = line->gameObject().AddComponent<MirroredRow>();
  mirrored->Set({&label->gameObject(), &value->gameObject()}, kCardWidth - 48);
}

void BuildGeneral(engine::GameObject& canvas, StatsGeneral& stats) {
  // The tabs are 200 wide with gaps of 10, from 50 to 670, so they sit centred in the 720 wide
  // screen. This one alone gets the active face: nothing calls ChangePanel at the start, so the
  // colours built here must agree with the first view, which shows every section.
  engine::Button* general = Tab(canvas, "GeneralGoBtn", 50, GamePalette::kIdle, "1");
  engine::Button* online = Tab(canvas, "OnlineGoBtn", 260, kTabOff, "2");
  engine::Button* training = Tab(canvas, "TrainingGoBtn", 470, kTabOff, "3");
  stats.GeneralGoBtn = general;
  stats.OnlineGoBtn = online;
  stats.TrainingGoBtn = training;
  stats.generalTitle = TabCaption(*general);
  stats.onlineBtnTitle = TabCaption(*online);
  stats.trainingBtnTitle = TabCaption(*training);
  // The tabs read in the language's direction, the general one first.
  auto* tabs = general->gameObject().AddComponent<MirroredRow>();
  tabs->Set({&general->gameObject(), &online->gameObject(), &training->gameObject()}, 720);

  // The height fits the three sections: 132 + 88 + 132, two gaps of 8 and 28 of padding make 396
  // of the 400. Another row needs a taller card, and the mode cards below start at 688.
  engine::UiImage* card =
      MenuWidgets::Card(canvas, "GeneralCard", {60, 272, kCardWidth, 400}, GamePalette::kCard, 36);
  auto* layout = card->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->padding = {24, 14, 24, 14};
  layout->spacing = 8;

  engine::GameObject* on = Section(card->gameObject(), "OnlineSection", 2, stats.onlineTitle);
  Row(*on, "GamePlayed", 0, stats.onlineGamePlayedTitle, stats.onlineGamePlayedValue);
  Row(*on, "GameWon", 1, stats.onlineGameWonTitle, stats.onlineGameWonValue);
  engine::GameObject* two =
      Section(card->gameObject(), "TwoPlayerSection", 1, stats.twoPlayerTitle);
  Row(*two, "GamePlayed", 0, stats.twoPlayerGamePlayedTitle, stats.twoPlayerGamePlayedValue);
  engine::GameObject* train =
      Section(card->gameObject(), "TrainingSection", 2, stats.trainingTitle);
  Row(*train, "GamePlayed", 0, stats.trainingGamePlayedTitle, stats.trainingModeGamePlayedValue);
  Row(*train, "BestScore", 1, stats.trainingBestScoreTitle, stats.trainingModeBestScoreValue);
  // ChangePanel hides and shows these as wholes, so the rows need no references of their own.
  stats.OnlineSection = on;
  stats.TwoPlayerSection = two;
  stats.TrainingSection = train;
}

// One mode card: its background, then the labels at the paths the views holder looks for. The
// two question types sit one above the other, so each line of figures has the card's width.
engine::GameObject* ModeCard(engine::GameObject& content) {
  // This panel is the root that the list gets. The background is its child and not a parent of the
  // labels, so paths such as "TitleMode" and "Chronometer/RatioDesc" resolve from the root in
  // ModeViewHolder::CollectViews. A renamed object needs the same change there.
  engine::GameObject* row =
      engine::ui::CreatePanel(content, "ModeCard", {0, 0, kModeCardWidth, kModeCardHeight});
  MenuWidgets::Card(*row, "Card", {0, 0, kModeCardWidth, kModeCardHeight}, GamePalette::kCard, 36);
  UiKit::Label(*row, "TitleMode", {24, 8, 472, 48}, 34, GamePalette::kInk,
               {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  constexpr float kBoxWidth = kModeCardWidth - 32;
  constexpr float kBoxHeight = 128;
  for (const auto& [column, titleName, y, tint] :
       {std::tuple{"Chronometer", "ChronometerTitle", 62.0f, GamePalette::kTimeDeep},
        std::tuple{"Boolean", "BooleanTitle", 62.0f + kBoxHeight + 8, GamePalette::kTrueDeep}}) {
    engine::UiImage* box = MenuWidgets::Card(*row, column, {16, y, kBoxWidth, kBoxHeight},
                                             GamePalette::kCardShade, 24);
    engine::GameObject& b = box->gameObject();
    engine::Text* title =
        UiKit::Label(b, titleName, {16, 4, kBoxWidth - 32, 36}, 26, tint,
                     {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
    // A title too long for the box's inner width of 456 shrinks from 26 down to 16 at the least.
    title->bestFit = true;
    title->maxSize = 26;
    title->minSize = 16;
    // One line each; a longer translation shrinks rather than wraps. The boxes are taller than
    // the line pitch, so scripts with tall lines (Arabic, Thai) keep the size too.
    float lineY = 40;
    // The labels start at 32, 60 and 88 and are 44 high, so they overlap. Their text is centred
    // vertically, which puts the lines at 54, 82 and 110, still 28 apart.
    for (const char* line : {"RatioDesc", "AverageScore", "AverageSpeed"}) {
      engine::Text* label =
          UiKit::Label(b, line, {16, lineY - 8, kBoxWidth - 32, 44}, 22, GamePalette::kInk,
                       {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
      label->wrap = false;
      label->bestFit = true;
      label->maxSize = 22;
      label->minSize = 14;
      lineY += 28;
    }
  }
  return row;
}

ModeStatsView* BuildModeCards(engine::GameObject& canvas) {
  engine::GameObject* view =
      engine::ui::CreatePanel(canvas, "ModeStats", {40, 688, 640, kModeCardHeight});
  // Cuts the neighbouring cards off at the edges of the 640 wide view.
  view->AddComponent<engine::RectMask>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  engine::GameObject* content =
      engine::ui::CreatePanel(*view, "Content", {0, 0, 640, kModeCardHeight});
  scroll->content = content->GetComponent<engine::RectTransform>();
  auto* list = view->AddComponent<engine::VirtualList>();
  list->itemSize = kModeCardWidth;
  list->spacing = kModeGap;
  // Leaves 60 at each end, so the first and last cards can rest in the middle too. A centred card
  // spans 60 to 580, the next starts at 600, and 40 of it shows.
  list->paddingStart = (640 - kModeCardWidth) / 2;
  list->paddingEnd = list->paddingStart;
  // A thrown list rests late enough to reach the next card.
  view->AddComponent<engine::ScrollSnapper>()->restVelocity = 30;
  auto* cards = view->AddComponent<ModeStatsView>();
  // This order is the order of the cards, whichever modes a view picks from it.
  cards->type = {ModeEnums::Type::Online, ModeEnums::Type::Training, ModeEnums::Type::TwoPlayer};
  cards->list = list;
  cards->cardTemplate = ModeCard;
  // Centres the 84 high arrows on the cards: 688 + 168 - 42 gives 814, and both centres lie at
  // 856.
  constexpr float kArrowY = 688 + kModeCardHeight / 2 - 42;
  // The arrows belong to the canvas and not to the view, so they neither scroll with the cards nor
  // get cut by the mask. Each reaches 36 into the view.
  cards->nextButton = MenuWidgets::Button(canvas, "NextButton", {644, kArrowY, 66, 84}, ">",
                                          GamePalette::kIdle, 36, "Right");
  cards->prevButton = MenuWidgets::Button(canvas, "PrevButton", {10, kArrowY, 66, 84}, "<",
                                          GamePalette::kIdle, 36, "Left");
  return cards;
}

void BuildChart(engine::GameObject& canvas) {
  engine::UiImage* card = MenuWidgets::Card(canvas, "OperationCard", {60, 1040, kCardWidth, 214},
                                            GamePalette::kCard, 36);
  engine::GameObject& c = card->gameObject();
  engine::GameObject* chart = engine::ui::CreatePanel(c, "Pie", {36, 18, 180, 180});
  auto* pie = chart->AddComponent<engine::PieChart>();
  pie->innerRatio = 0.45f;
  pie->emptyColor = GamePalette::kCardShade;
  auto* graph = c.AddComponent<PieGraph>();
  graph->pie = pie;
  // These keys must be spelled exactly as in PieGraph::Start, which sets the slice values under
  // the same names. Their order must follow the enum's values, since the loop casts the index to
  // an operation.
  const char* categories[] = {"Addition", "Substraction", "Multiplication", "Division"};
  for (int i = 0; i < OperationEnums::kOperationCount; ++i) {
    const auto op = static_cast<OperationEnums::Operation>(i);
    pie->SetCategoryColor(categories[i], OperationColor(op));
    // Legend lines are 48 apart, from 14 to 158, and the last ends at 200 within the card's 214.
    // The dot's offset of 6 centres it on the 42 high label.
    const float y = 14 + i * 48.0f;
    engine::UiImage* dot = MenuWidgets::Card(c, std::string("Legend") + categories[i],
                                             {270, y + 6, 30, 30}, OperationColor(op), 15);
    dot->shape = engine::ImageShape::Circle;
    engine::Text* name = UiKit::Label(
        c, std::string("LegendText") + categories[i], {316, y, 270, 42}, 28, GamePalette::kInk,
        {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
    MenuWidgets::SetLabel(name, OperationEnums::GetOperationSymbol(op) + "  " +
                                    OperationEnums::GetOperationStringRAW(op));
  }
}

}  // namespace

void Build(engine::Engine& e) {
  // Lives until Build returns and so spans the whole construction. StatsGeneral is added before
  // its labels and buttons exist, while its OnEnable needs those references to fill and bind them.
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "Statistic");
  canvas->AddComponent<StatisticDialog>();
  auto* stats = canvas->AddComponent<StatsGeneral>();
  stats->statistic = ProfileWidgets::TopBar(*canvas, "HomeButton", [&e] {
    // The host is looked up at the moment of the click, and without one the button does nothing.
    // The engine is captured by reference, so it must outlive the button.
    if (IPopupHost* host = PopupHost::Instance(e)) host->BackToHome();
  });
  BuildGeneral(*canvas, *stats);
  stats->modeCards = BuildModeCards(*canvas);
  BuildChart(*canvas);
  // Drawn a little smaller, the screen ends above the bottom bar.
  MenuWidgets::ShrinkTowardTop(*canvas, kContentScale);
  // Comes after the shrink, so the bar is not yet a child of the canvas when the content is made
  // smaller.
  FooterMenuButtons::Build(*canvas);
}

}  // namespace StatisticScene
