/*
 * Builds the parts that selection screens share: a carousel of mode cards with its arrows, titles
 * and buttons, and the difficulty card. BuildCarousel completes the entries, moves them into the
 * ModeListAdapter and gives the VirtualList two callbacks that lead back to that adapter: one
 * makes a card with CreateRow, the other fills it through BindRow. Cards are searched by child
 * name, so the names used in CreateRow, BindRow and ModeListItemViewsHolder::Of must agree. The
 * SelectUI passed in receives the parts it works with later, and the button handlers reach it
 * through a Ref.
 */
#include "online/SelectScreenParts.h"

#include <functional>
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
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "online/DifficultyControls.h"
#include "online/GuidePopup.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace SelectScreenParts {

// BuildCarousel falls back on this colour for entries that bring none. Types other than Boolean
// and Chronometer share the default branch, just as they share the k2048 tiles in BindRow.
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

}  // namespace SelectScreenParts

namespace {

using SelectScreenParts::FaceOf;
using SelectScreenParts::kCardHeight;
using SelectScreenParts::kCardWidth;

// A carousel card: the "Image" face with a picture of the question type drawn from tiles.
engine::GameObject* CreateRow(engine::GameObject& content,
                              const std::function<void(engine::GameObject&)>& addFaceParts) {
  // The row is 60 wider than the card and the card starts at 30, which leaves 30 free on each
  // side.
  engine::GameObject* row =
      engine::ui::CreatePanel(content, "Item", {0, 0, kCardWidth + 60, kCardHeight});
  engine::UiImage* face =
      MenuWidgets::Card(*row, "Image", {30, 0, kCardWidth, kCardHeight}, GamePalette::kTrue, 48);
  face->outlineWidth = 8;
  face->outlineColor = GamePalette::kCard;
  engine::GameObject& picture = face->gameObject();
  // A grid of two by two: i % 2 is the column and i / 2 the row. Tile 3 lands at x = 40 + 230 =
  // 270 and y = 40 + 180 = 220; with tiles of 210 x 160 the gaps are 20 both ways.
  for (int i = 0; i < 4; ++i) {
    const float x = 40 + static_cast<float>(i % 2) * 230;
    const float y = 40 + static_cast<float>(i / 2) * 180;
    // BindRow looks the tiles up as "Image/Tile0" to "Image/Tile3" and writes into their child
    // "Text", so renaming either leaves the cards without their picture texts.
    engine::UiImage* tile = MenuWidgets::Card(picture, "Tile" + std::to_string(i), {x, y, 210, 160},
                                              GamePalette::kCard, 30);
    UiKit::Label(tile->gameObject(), "Text", {0, 0, 210, 160}, 64, GamePalette::kInk,
                 UiKit::kMenuText)
        ->style = engine::kStyleBold;
  }
  // The screen's own parts go between the tiles and the guide button.
  if (addFaceParts) addFaceParts(picture);
  // The entry's guide, on the card's top-right corner (above the screen's parts).
  engine::Button* info = MenuWidgets::Button(picture, "ButtonInfo", {kCardWidth - 66, 8, 58, 58},
                                             "i", GamePalette::kIdleDeep, 38);
  if (auto* disc = info->GetComponent<engine::UiImage>()) {
    disc->shape = engine::ImageShape::Circle;
    disc->outlineWidth = 5;
    disc->outlineColor = GamePalette::kCard;
  }
  // The button has no entry yet. BindRow calls Init with the mode and question type at each bind,
  // so a tap shows the guide of the entry the card carries at that moment.
  auto* guide = info->gameObject().AddComponent<GuideButton>();
  engine::Ref<GuideButton> guideRef(guide);
  info->onClick.ConnectPersistent([guideRef] {
    if (GuideButton* g = guideRef.get()) g->ShowTutorial();
  });
  return row;
}

// Fills a card for one entry. The same row can be bound again to another entry, so whatever
// depends on the entry has to be set here and not in CreateRow. A missing background, guide button
// or tile is skipped.
void BindRow(
    const ModeListItemViewsHolder& holder, const ModeListItemModel& item,
    const std::function<void(engine::GameObject&, const ModeListItemModel&)>& bindFaceParts) {
  static const char* kBoolean[] = {"12", "x 4", "= 46", "?"};
  static const char* kChoice[] = {"44", "46", "48", "52"};
  static const char* k2048[] = {"2", "4", "8", "2048"};
  // Each array holds four texts, one for each tile that CreateRow makes.
  const char** texts = item.questionType == QuestionEnums::Type::Boolean       ? kBoolean
                       : item.questionType == QuestionEnums::Type::Chronometer ? kChoice
                                                                               : k2048;
  engine::GameObject* rowObject = holder.root.get();
  if (!rowObject) return;
  engine::GameObject& row = *rowObject;
  if (engine::UiImage* background = holder.backgroundImage.get()) {
    background->SetColor(item.image);
    // The gradient ends a quarter of the way to black: a colour channel of 0.8 becomes 0.6.
    background->gradientTo = engine::Lerp(item.image, engine::colors::kBlack, 0.25f);
  }
  if (GuideButton* guide = holder.guideButton.get()) guide->Init(item.mode, item.questionType);
  // The screen's hook runs after the face is coloured, so it can change that colour, but before
  // the tiles are filled, so tile texts and colours it sets are overwritten below.
  if (bindFaceParts) bindFaceParts(row, item);
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* tile = row.Find("Image/Tile" + std::to_string(i));
    if (!tile) continue;
    engine::GameObject* text = tile->Find("Text");
    if (auto* label = text ? text->GetComponent<engine::Text>() : nullptr) label->text = texts[i];
    auto* image = tile->GetComponent<engine::UiImage>();
    // One tile stands out: the last, "?", for Boolean, and the second, "46" or "4", for the
    // others. The remaining tiles get the plain card colour explicitly, or a highlight from an
    // earlier bind would stay.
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

// Takes the entries by value, so filling in their blanks does not touch the caller's vector.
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
  // Equal to the viewport's width, so one entry fills it.
  list->itemSize = 640;
  auto* adapter = view->AddComponent<ModeListAdapter>();
  // What the screen leaves out of an entry follows from its mode and question type.
  for (ModeItem& entry : entries) {
    if (entry.sceneToLoad.empty())
      entry.sceneToLoad =
          SceneEnums::GetSceneString(SceneExtension::GetSceneID(entry.mType, entry.qType));
    // Alpha 0 means that no colour was given, so an entry cannot ask for a fully transparent face:
    // it gets the colour of its type.
    if (entry.image.a == 0) entry.image = FaceOf(entry.qType);
  }
  adapter->SetEntries(std::move(entries));
  adapter->list = list;
  engine::Ref<ModeListAdapter> adapterRef(adapter);
  // The hook is read from the adapter when a row is made, not copied here, so a screen can still
  // set addFaceParts after this call. Rows made before that keep the face they have.
  list->createRow = [adapterRef](engine::GameObject& c) {
    const ModeListAdapter* a = adapterRef.get();
    return CreateRow(c, a ? a->addFaceParts : nullptr);
  };
  list->bindRow = [adapterRef](engine::GameObject& row, int index) {
    ModeListAdapter* a = adapterRef.get();
    // An index outside the data, such as 3 with three entries, leaves the row as it is.
    if (!a || index < 0 || index >= static_cast<int>(a->Data.size())) return;
    a->UpdateViewsHolder(ModeListItemViewsHolder::Of(row), a->Data[static_cast<size_t>(index)]);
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
  // The viewport spans x from 40 to 680, and both arrows overlap it by 36: this one ends at 6 + 70
  // = 76 and the next one starts at 644.
  Arrow(canvas, "PrevEntry", {6, 330, 70, 100}, "<", "Left")->onClick.ConnectPersistent([self] {
    if (SelectUI* s = self.get()) s->FocusNext(-1);
  });
  Arrow(canvas, "NextEntry", {644, 330, 70, 100}, ">", "Right")->onClick.ConnectPersistent([self] {
    if (SelectUI* s = self.get()) s->FocusNext(1);
  });
  // No click handler is connected here; the button's action is left to its HomeButton component.
  MenuWidgets::Button(canvas, "HomeButton", {30, 60, 84, 84}, "<", GamePalette::kFalse, 40,
                      "Escape")
      ->gameObject()
      .AddComponent<HomeButton>();
  // The start button comes last, so returning here leaves out nothing but that button and its
  // Return shortcut.
  if (!startButton) return;
  MenuWidgets::Button(canvas, "StartButton", {130, 1130, 460, 120},
                      GameText::Translate("Text_desc_button_play", true), GamePalette::kTrue, 56,
                      "Return")
      ->onClick.ConnectPersistent([self] {
        if (SelectUI* s = self.get()) s->GoToSceneMode();
      });
}

// Places the card at the height `top` and the hidden name label 68 above it. The shortcuts are
// Down and Up because the carousel already uses Left and Right, so both can share one screen. The
// returned switcher is a component of the card.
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
  // The two buttons sit symmetrically: this one starts 16 from the card's left edge, and the other
  // ends at 504 + 80 = 584, 16 short of the width of 600. The texts keep to 100 to 500 between
  // them.
  MenuWidgets::Button(card->gameObject(), "PrevDifficulty", {16, 25, 80, 80}, "<",
                      GamePalette::kIdle, 40, "Down")
      ->onClick.ConnectPersistent([self] {
        if (auto* s = self.get()) s->PrevAgeCategory();
      });
  MenuWidgets::Button(card->gameObject(), "NextDifficulty", {504, 25, 80, 80}, ">",
                      GamePalette::kIdle, 40, "Up")
      ->onClick.ConnectPersistent([self] {
        if (auto* s = self.get()) s->NextAgeCategory();
      });
  return switcher;
}

}  // namespace SelectScreenParts

// Finds the parts by their path below the row. One that is not found leaves its Ref empty, which
// BindRow checks before use.
ModeListItemViewsHolder ModeListItemViewsHolder::Of(engine::GameObject& row) {
  ModeListItemViewsHolder holder;
  holder.root = &row;
  if (engine::GameObject* image = row.Find("Image"))
    holder.backgroundImage = image->GetComponent<engine::UiImage>();
  if (engine::GameObject* info = row.Find("Image/ButtonInfo"))
    holder.guideButton = info->GetComponent<GuideButton>();
  return holder;
}

// Uses the same CreateRow as the list's createRow callback, so a card made either way has the same
// parts.
ModeListItemViewsHolder ModeListAdapter::CreateViewsHolder(engine::GameObject& content) const {
  return ModeListItemViewsHolder::Of(*CreateRow(content, addFaceParts));
}

// The list's bindRow callback comes through here, which is how the adapter's own bindFaceParts
// hook reaches BindRow.
void ModeListAdapter::UpdateViewsHolder(const ModeListItemViewsHolder& holder,
                                        const ModeListItemModel& item) const {
  BindRow(holder, item, bindFaceParts);
}
