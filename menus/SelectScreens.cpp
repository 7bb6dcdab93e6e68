#include <string>

#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "menus/DifficultyControls.h"
#include "menus/GuidePopup.h"
#include "menus/OperationControls.h"
#include "menus/SelectScreenParts.h"
#include "menus/SelectUI.h"
#include "menus/UIController.h"
#include "minigame2048/BannerUI_2048Minigame.h"
#include "profile/ProfileWidgets.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

constexpr float kCardWidth = 520;
constexpr float kCardHeight = 420;

engine::Color FaceOf(QuestionEnums::Type type) {
  switch (type) {
    case QuestionEnums::Type::Boolean:
      return GamePalette::kTrue;
    case QuestionEnums::Type::Chronometer:
      return GamePalette::kIdle;
    default:
      return GamePalette::kBonus;
  }
}

// A carousel card: the "Image" face with a picture of the question type drawn from tiles.
engine::GameObject* CreateRow(engine::GameObject& content) {
  engine::GameObject* row =
      engine::ui::CreatePanel(content, "Item", {0, 0, kCardWidth + 60, kCardHeight});
  engine::UiImage* face =
      MenuWidgets::Card(*row, "Image", {30, 0, kCardWidth, kCardHeight}, GamePalette::kTrue, 48);
  face->outlineWidth = 8;
  face->outlineColor = GamePalette::kCard;
  engine::GameObject& picture = face->gameObject();
  for (int i = 0; i < 4; ++i) {
    const float x = 40 + static_cast<float>(i % 2) * 230;
    const float y = 40 + static_cast<float>(i / 2) * 180;
    engine::UiImage* tile = MenuWidgets::Card(picture, "Tile" + std::to_string(i), {x, y, 210, 160},
                                              GamePalette::kCard, 30);
    UiKit::Label(tile->gameObject(), "Text", {0, 0, 210, 160}, 64, GamePalette::kInk,
                 UiKit::kMenuText)
        ->style = engine::kStyleBold;
  }
  // The 2048 entry shows the saved board over the tiles when there is one.
  engine::UiImage* cover =
      MenuWidgets::Card(picture, "Preview2048", {16, 16, kCardWidth - 32, kCardHeight - 32},
                        FaceOf(QuestionEnums::Type::Minigame2048), 36);
  cover->raycastTarget = false;
  engine::GameObject* board = engine::ui::CreatePanel(cover->gameObject(), "Board",
                                                      {(kCardWidth - 32 - 356) / 2, 16, 356, 356});
  auto* banner = board->AddComponent<BannerUI_2048Minigame>();
  banner->gridBackground = cover;
  cover->gameObject().SetActive(false);
  // The entry's guide, on the card's top-right corner (above the preview).
  engine::Button* info = MenuWidgets::Button(picture, "ButtonInfo", {kCardWidth - 66, 8, 58, 58},
                                             "i", GamePalette::kIdleDeep, 38);
  if (auto* disc = info->GetComponent<engine::UiImage>()) {
    disc->shape = engine::ImageShape::Circle;
    disc->outlineWidth = 5;
    disc->outlineColor = GamePalette::kCard;
  }
  auto* guide = info->gameObject().AddComponent<GuideButton>();
  engine::Ref<GuideButton> guideRef(guide);
  info->onClick.AddPersistentListener([guideRef] {
    if (GuideButton* g = guideRef.get()) g->ShowTutorial();
  });
  return row;
}

void BindRow(const ModeListItemViewsHolder& holder, const ModeListItemModel& item) {
  static const char* kBoolean[] = {"12", "x 4", "= 46", "?"};
  static const char* kChoice[] = {"44", "46", "48", "52"};
  static const char* k2048[] = {"2", "4", "8", "2048"};
  const char** texts = item.questionType == QuestionEnums::Type::Boolean       ? kBoolean
                       : item.questionType == QuestionEnums::Type::Chronometer ? kChoice
                                                                               : k2048;
  engine::GameObject* rowObject = holder.root.get();
  if (!rowObject) return;
  engine::GameObject& row = *rowObject;
  if (engine::UiImage* background = holder.backgroundImage.get()) {
    background->SetColor(item.image);
    background->gradientTo = engine::Lerp(item.image, engine::colors::kBlack, 0.25f);
  }
  if (GuideButton* guide = holder.guideButton.get()) guide->Init(item.mode, item.questionType);
  if (engine::GameObject* preview = row.Find("Image/Preview2048")) {
    preview->SetActive(item.questionType == QuestionEnums::Type::Minigame2048);
  }
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* tile = row.Find("Image/Tile" + std::to_string(i));
    if (!tile) continue;
    engine::GameObject* text = tile->Find("Text");
    if (auto* label = text ? text->GetComponent<engine::Text>() : nullptr) label->text = texts[i];
    auto* image = tile->GetComponent<engine::UiImage>();
    const bool highlight = item.questionType == QuestionEnums::Type::Boolean ? i == 3 : i == 1;
    image->SetColor(highlight ? GamePalette::kTime : GamePalette::kCard);
  }
}

engine::Button* Arrow(engine::GameObject& parent, const std::string& name, engine::RectF r,
                      const char* glyph, const char* shortcut) {
  return MenuWidgets::Button(parent, name, r, glyph, GamePalette::kIdleDeep, 44, shortcut);
}

}  // namespace

namespace SelectScreenParts {

void BuildCarousel(engine::GameObject& canvas, std::vector<ModeItem> entries, SelectUI& screen,
                   bool startButton) {
  SelectUI* ui = &screen;
  engine::GameObject* view =
      engine::ui::CreatePanel(canvas, "Carousel", {40, 170, 640, kCardHeight});
  view->AddComponent<engine::RectMask>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  engine::GameObject* content = engine::ui::CreatePanel(*view, "Content", {0, 0, 640, kCardHeight});
  scroll->content = content->GetComponent<engine::RectTransform>();
  auto* list = view->AddComponent<engine::VirtualList>();
  list->itemSize = 640;
  auto* adapter = view->AddComponent<ModeListAdapter>();
  // What the screen leaves out of an entry follows from its mode and question type.
  for (ModeItem& entry : entries) {
    if (entry.sceneToLoad.empty())
      entry.sceneToLoad =
          SceneEnums::GetSceneString(SceneExtension::GetSceneID(entry.mType, entry.qType));
    if (entry.image.a == 0) entry.image = FaceOf(entry.qType);
  }
  adapter->SetEntries(std::move(entries));
  adapter->list = list;
  engine::Ref<ModeListAdapter> adapterRef(adapter);
  list->createRow = [](engine::GameObject& c) {
    return ModeListAdapter::CreateViewsHolder(c).root.get();
  };
  list->bindRow = [adapterRef](engine::GameObject& row, int index) {
    ModeListAdapter* a = adapterRef.get();
    if (!a || index < 0 || index >= static_cast<int>(a->Data.size())) return;
    ModeListAdapter::UpdateViewsHolder(ModeListItemViewsHolder::Of(row),
                                       a->Data[static_cast<size_t>(index)]);
  };
  auto* snapper = view->AddComponent<engine::ScrollSnapper>();

  ui->listAdapter = adapter;
  ui->snapperFocusedItemInfo = snapper;
  ui->modeTitle = UiKit::Label(canvas, "ModeTitle", {130, 50, 460, 90}, 54, GamePalette::kOnDark,
                               UiKit::kMenuText);
  ui->modeTitle->style = engine::kStyleBold;
  ui->questionTypeTitle = UiKit::Label(canvas, "QuestionTypeTitle", {100, 600, 520, 60}, 40,
                                       GamePalette::kOnDark, UiKit::kMenuText);
  engine::Ref<SelectUI> self(ui);
  Arrow(canvas, "PrevEntry", {6, 330, 70, 100}, "<", "Left")->onClick.AddPersistentListener([self] {
    if (SelectUI* s = self.get()) s->FocusNext(-1);
  });
  Arrow(canvas, "NextEntry", {644, 330, 70, 100}, ">", "Right")
      ->onClick.AddPersistentListener([self] {
        if (SelectUI* s = self.get()) s->FocusNext(1);
      });
  MenuWidgets::Button(canvas, "HomeButton", {30, 60, 84, 84}, "<", GamePalette::kFalse, 40,
                      "Escape")
      ->gameObject()
      .AddComponent<HomeButton>();
  if (!startButton) return;
  MenuWidgets::Button(canvas, "StartButton", {130, 1130, 460, 120},
                      GameText::Translate("Text_desc_button_play", true), GamePalette::kTrue, 56,
                      "Return")
      ->onClick.AddPersistentListener([self] {
        if (SelectUI* s = self.get()) s->GoToSceneMode();
      });
}

DifficultySwitcher* BuildDifficulty(engine::GameObject& canvas, SelectUI& ui, float top) {
  engine::UiImage* card =
      MenuWidgets::Card(canvas, "Difficulty", {60, top, 600, 130}, GamePalette::kCard, 36);
  auto* switcher = card->gameObject().AddComponent<DifficultySwitcher>();
  switcher->title = UiKit::Label(card->gameObject(), "Title", {100, 10, 400, 40}, 26,
                                 GamePalette::kInkSoft, UiKit::kMenuText);
  switcher->desc = UiKit::Label(card->gameObject(), "Desc", {100, 50, 400, 70}, 44,
                                GamePalette::kInk, UiKit::kMenuText);
  switcher->desc->style = engine::kStyleBold;
  ui.difficulty = UiKit::Label(canvas, "DifficultyName", {60, top - 68, 0, 0}, 1,
                               GamePalette::kOnDark, UiKit::kMenuText);
  // Kept for the screen's difficulty text; the switcher's card shows the level.
  ui.difficulty->gameObject().SetActive(false);
  engine::Ref<DifficultySwitcher> self(switcher);
  MenuWidgets::Button(card->gameObject(), "PrevDifficulty", {16, 25, 80, 80}, "<",
                      GamePalette::kIdle, 40, "Down")
      ->onClick.AddPersistentListener([self] {
        if (auto* s = self.get()) s->PrevAgeCategory();
      });
  MenuWidgets::Button(card->gameObject(), "NextDifficulty", {504, 25, 80, 80}, ">",
                      GamePalette::kIdle, 40, "Up")
      ->onClick.AddPersistentListener([self] {
        if (auto* s = self.get()) s->NextAgeCategory();
      });
  return switcher;
}

}  // namespace SelectScreenParts

namespace {

void BuildDuration(engine::GameObject& canvas, DifficultySwitcher& switcher) {
  engine::UiImage* card =
      MenuWidgets::Card(canvas, "Duration", {60, 830, 600, 120}, GamePalette::kCard, 36);
  engine::Text* caption =
      UiKit::Label(card->gameObject(), "Caption", {30, 10, 300, 44}, 28, GamePalette::kInkSoft,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false},
                   GameText::Translate("Text_desc_time_seconds", true));
  switcher.gamedurationTime =
      UiKit::Label(card->gameObject(), "Value", {420, 10, 150, 44}, 34, GamePalette::kInk,
                   {.align = engine::TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false});
  // The caption and the seconds change sides in a right-to-left language.
  auto* row = caption->gameObject().AddComponent<MirroredRow>();
  row->items = {&caption->gameObject(), &switcher.gamedurationTime->gameObject()};
  row->rowWidth = 600;
  engine::Slider* slider =
      engine::ui::CreateSlider(card->gameObject(), "Slider", {30, 64, 540, 40});
  switcher.gamedurationSlider = slider;
}

// The settings panel: the four operation switches, the question type, and the age panel.
void BuildSettings(engine::GameObject& canvas, float top) {
  engine::UiImage* card =
      MenuWidgets::Card(canvas, "Settings", {60, top, 600, 150}, GamePalette::kCard, 36);
  engine::GameObject& panel = card->gameObject();
  auto* view = panel.AddComponent<OperationView>();
  static const char* kSymbols[] = {"+", "-", "x", "\xC3\xB7"};
  for (int i = 0; i < 4; ++i) {
    engine::Button* b =
        MenuWidgets::Button(panel, "Operation" + std::to_string(i), {24 + i * 112.0f, 25, 100, 100},
                            kSymbols[i], GamePalette::kLocked, 60, nullptr);
    auto* op = b->gameObject().AddComponent<OperationButton>();
    op->operation = static_cast<OperationEnums::Operation>(i);
    op->operationImage = b->GetComponent<engine::UiImage>();
    view->operationButtons.push_back(engine::Ref<engine::GameObject>(&b->gameObject()));
  }
  MenuWidgets::Button(panel, "AgeButton", {480, 25, 100, 100},
                      GameText::Translate("Text_desc_button_age", true), GamePalette::kTime, 32)
      ->onClick.AddPersistentListener([] {
        if (UIController* host = UIController::Instance()) host->ShowAgeCategoriesPopup();
      });
}

}  // namespace

ModeListItemViewsHolder ModeListItemViewsHolder::Of(engine::GameObject& row) {
  ModeListItemViewsHolder holder;
  holder.root = &row;
  if (engine::GameObject* image = row.Find("Image"))
    holder.backgroundImage = image->GetComponent<engine::UiImage>();
  if (engine::GameObject* info = row.Find("Image/ButtonInfo"))
    holder.guideButton = info->GetComponent<GuideButton>();
  return holder;
}

ModeListItemViewsHolder ModeListAdapter::CreateViewsHolder(engine::GameObject& content) {
  return ModeListItemViewsHolder::Of(*CreateRow(content));
}

void ModeListAdapter::UpdateViewsHolder(const ModeListItemViewsHolder& holder,
                                        const ModeListItemModel& item) {
  BindRow(holder, item);
}

namespace SelectScreens {

using SelectScreenParts::BuildCarousel;
using SelectScreenParts::BuildDifficulty;

void BuildTrainingSelect(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "TrainingSelect");
  using Q = QuestionEnums::Type;
  auto* ui =
      BuildCarousel<TrainingSelectUI>(*canvas, {{ModeEnums::Type::Training, Q::Boolean},
                                                {ModeEnums::Type::Training, Q::Chronometer},
                                                {ModeEnums::Type::Training, Q::Minigame2048}});
  DifficultySwitcher* switcher = BuildDifficulty(*canvas, *ui);
  BuildDuration(*canvas, *switcher);
  BuildSettings(*canvas, 970);
}

void BuildTwoPlayerSelect(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "TwoPlayerSelect");
  using Q = QuestionEnums::Type;
  auto* ui = BuildCarousel<TwoPlayerSelectUI>(
      *canvas,
      {{ModeEnums::Type::TwoPlayer, Q::Boolean}, {ModeEnums::Type::TwoPlayer, Q::Chronometer}});
  BuildDifficulty(*canvas, *ui);
  BuildSettings(*canvas, 850);
}

}  // namespace SelectScreens
