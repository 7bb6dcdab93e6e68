/*
 * Shows how a question type is played, with a drawn picture and a text for the mode. The builder
 * makes all three pictures at once, one over the other in the same frame, and GuidePopup::Show
 * turns on the one that fits. The pictures are put together from rounded tiles, labels and turned
 * bars, so they need no image files. GuideButton holds a mode and a question type, opens the popup
 * by name and then passes both to Show, which fills in the content.
 */
#include "online/GuidePopup.h"

#include <array>
#include <utility>

#include "core/AudioEnums.h"
#include "core/GameText.h"
#include "core/SoundManager.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"
#include "uikit/PopupCards.h"
#include "uikit/UiKit.h"

namespace {

using ModeEnums::Type;
using Q = QuestionEnums::Type;
using UiKit::Node;

constexpr float kCardWidth = 640;
// The card leaves 40 on each side of the picture: 40 + 560 + 40 = 640. The coordinates inside the
// pictures are written for this size and don't scale with it.
constexpr float kPictureWidth = 560;
constexpr float kPictureHeight = 420;

// Makes a rounded rectangle at r, measured from the parent's corner, and returns its image so that
// the caller can add a gradient, an outline or children. It takes no taps.
engine::UiImage* Tile(engine::GameObject& parent, const std::string& name, engine::RectF r,
                      engine::Color color, float radius) {
  auto* image = Node(parent, name, r)->AddComponent<engine::UiImage>();
  image->shape = engine::ImageShape::Rounded;
  image->cornerRadius = radius;
  image->SetColor(color);
  image->raycastTarget = false;
  return image;
}

engine::Text* TileText(engine::GameObject& tile, const std::string& text, float size,
                       engine::Color color) {
  engine::Text* label =
      UiKit::Label(tile, "Text", {0, 0, 1, 1}, size, color, {.style = engine::kStyleBold});
  // Replaces the 1 by 1 rectangle given above, so the label fills its tile whatever the tile's
  // size.
  label->GetComponent<engine::RectTransform>()->SetStretch();
  label->wrap = false;
  // The text is shown as it is written, without reading any markup in it.
  label->richText = false;
  label->text = text;
  return label;
}

// A white bar turned about its centre, for the drawn tick, cross and arrow.
void Bar(engine::GameObject& parent, engine::PointF centre, float length, float degrees,
         float thickness = 14) {
  engine::GameObject* bar = parent.engine().CreateObject("Bar", &parent);
  // Placed by its centre, which it turns about.
  bar->AddComponent<engine::RectTransform>()->SetAnchored({0, 0}, length, thickness, centre.x,
                                                          centre.y);
  bar->transform().localRotation = degrees;
  auto* image = bar->AddComponent<engine::UiImage>();
  image->shape = engine::ImageShape::Rounded;
  image->cornerRadius = thickness / 2;
  image->raycastTarget = false;
}

// A short stroke and a long one that meet at the bottom, a little left of c. The short one ends
// near (c.x - 4, c.y + 24) and the long one near (c.x - 11, c.y + 24), close enough for the round
// ends to overlap. Changing a length or an angle means moving the centres too.
void Tick(engine::GameObject& parent, engine::PointF c) {
  Bar(parent, {c.x - 20, c.y + 8}, 44, 45);
  Bar(parent, {c.x + 12, c.y - 6}, 76, -52);
}

void Cross(engine::GameObject& parent, engine::PointF c) {
  Bar(parent, c, 70, 45);
  Bar(parent, c, 70, -45);
}

// The common base of the three pictures: a node that fills the frame and carries a GuideAnimation.
// Its name tells the pictures apart in the tree.
engine::GameObject* Picture(engine::GameObject& frame, const char* name) {
  engine::GameObject* picture = Node(frame, name, {0, 0, kPictureWidth, kPictureHeight});
  picture->AddComponent<GuideAnimation>();
  return picture;
}

// "12 x 4 = 46": true or false? The false button is the answer.
engine::GameObject* TrueFalsePicture(engine::GameObject& frame) {
  engine::GameObject* picture = Picture(frame, "TrueFalseGuide");
  TileText(Tile(*picture, "Statement", {40, 40, 480, 150}, GamePalette::kCard, 36)->gameObject(),
           "12 x 4 = 46", 72, GamePalette::kInk);
  engine::UiImage* yes = Tile(*picture, "True", {40, 230, 225, 150}, GamePalette::kTrue, 40);
  yes->gradientTo = GamePalette::kTrueDeep;
  // The middle of a 225 by 150 button, in the button's own coordinates.
  Tick(yes->gameObject(), {112, 75});
  engine::UiImage* no = Tile(*picture, "False", {295, 230, 225, 150}, GamePalette::kFalse, 40);
  no->gradientTo = GamePalette::kFalseDeep;
  // The outline marks this button as the one to press, as 12 x 4 is 48.
  no->outlineWidth = 8;
  no->outlineColor = GamePalette::kTime;
  Cross(no->gameObject(), {112, 75});
  return picture;
}

// "12 x 4 = ?" with four answers and the time running out; 48 is picked.
engine::GameObject* MultipleChoicePicture(engine::GameObject& frame) {
  engine::GameObject* picture = Picture(frame, "MultipleChoicesGuide");
  Tile(*picture, "Time", {40, 24, 480, 22}, {0, 0, 0, 60}, 11);
  // Lies on the bar above with the same left edge; 300 of 480 leaves five eighths of the time.
  Tile(*picture, "TimeLeft", {40, 24, 300, 22}, GamePalette::kTime, 11);
  TileText(Tile(*picture, "Question", {40, 66, 480, 130}, GamePalette::kCard, 36)->gameObject(),
           "12 x 4 = ?", 68, GamePalette::kInk);
  const std::array<const char*, 4> answers = {"44", "46", "48", "52"};
  for (size_t i = 0; i < answers.size(); ++i) {
    // Index 2 is "48"; if the answers are put in another order this has to follow.
    const bool right = i == 2;
    // Two columns 250 apart and two rows 100 apart. The right answer, i = 2, gets column 0 and row
    // 1, so it stands at (40, 320).
    const float x = 40 + static_cast<float>(i % 2) * 250;
    const float y = 220 + static_cast<float>(i / 2) * 100;
    engine::UiImage* tile = Tile(*picture, std::string("Answer") + answers[i], {x, y, 230, 84},
                                 right ? GamePalette::kTrue : GamePalette::kCard, 30);
    if (right) tile->gradientTo = GamePalette::kTrueDeep;
    TileText(tile->gameObject(), answers[i], 48, right ? GamePalette::kOnDark : GamePalette::kIdle);
  }
  return picture;
}

// A board where two 2s slide together into a 4, on the way to 2048.
engine::GameObject* Minigame2048Picture(engine::GameObject& frame) {
  engine::GameObject* picture = Picture(frame, "Minigame2048Guide");
  engine::UiImage* board = Tile(*picture, "Board", {120, 20, 320, 320}, GamePalette::kIdleDeep, 30);
  struct Cell {
    int column, row;
    const char* text;
    engine::Color color;
  };
  // Columns and rows count from 0 at the top left. The first two entries are the neighbouring 2s
  // that the swipe below is about to merge.
  static constexpr std::array<Cell, 6> kCells = {{
      {0, 0, "2", {255, 255, 255, 255}},
      {1, 0, "2", {255, 255, 255, 255}},
      {3, 1, "8", {255, 193, 69, 255}},
      {2, 2, "16", {255, 168, 40, 255}},
      {0, 3, "4", {226, 228, 246, 255}},
      {3, 3, "2048", {255, 92, 98, 255}},
  }};
  // The empty squares come first and the numbered tiles are added over them at the same places. A
  // step of 72 is a square of 64 and a gap of 8, so column 3 starts at 10 + 216 = 226.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      Tile(board->gameObject(), "Cell", {10 + column * 72.0f, 10 + row * 72.0f, 64, 64},
           {255, 255, 255, 40}, 14);
    }
  }
  for (const Cell& cell : kCells) {
    engine::UiImage* tile =
        Tile(board->gameObject(), std::string("Tile") + cell.text,
             {10 + cell.column * 72.0f, 10 + cell.row * 72.0f, 64, 64}, cell.color, 14);
    TileText(tile->gameObject(), cell.text, 34, GamePalette::kInk);
  }
  // The swipe: an arrow to the left under the board, the way the pair slides to merge.
  engine::GameObject* arrow = Node(*picture, "Swipe", {180, 336, 200, 64});
  // The shaft runs from x = 30 to x = 190. The two bars of the head lean by 40 degrees each way
  // and meet near (27, 32), at the shaft's left end.
  Bar(*arrow, {110, 32}, 160, 0, 14);
  Bar(*arrow, {44, 19}, 44, -40, 14);
  Bar(*arrow, {44, 45}, 44, 40, 14);
  return picture;
}

// Builds the tree for the popup package and gives GuidePopup the labels and pictures that Show
// changes. The texts stay empty until then, because they depend on the mode and the question type.
engine::GameObject* BuildGuide(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = e.CreateObject(GuidePopup::kPopupName, parent);
  engine::GameObject* card = PopupCards::Card(*root, kCardWidth, 900, GamePalette::kIdle);
  auto* guide = root->AddComponent<GuidePopup>();
  engine::GameObject* badge = PopupCards::Badge(*card, GamePalette::kIdle);
  UiKit::Label(*badge, "Glyph", {0, 0, 132, 132}, 76, GamePalette::kOnDark,
               {.style = engine::kStyleBold})
      ->text = "?";
  guide->title = UiKit::Label(*card, "Title", {90, 84, kCardWidth - 180, 84}, 54, GamePalette::kInk,
                              {.style = engine::kStyleBold});
  engine::UiImage* frame = Tile(*card, "Pictures", {40, 184, kPictureWidth, kPictureHeight},
                                GamePalette::kBackgroundTop, 36);
  frame->gradientTo = GamePalette::kBackgroundBottom;
  guide->truefalseGuide = TrueFalsePicture(frame->gameObject());
  guide->multipleChoicesGuide = MultipleChoicePicture(frame->gameObject());
  guide->minigame2048Guide = Minigame2048Picture(frame->gameObject());
  guide->descText =
      UiKit::Label(*card, "DescText", {50, 624, kCardWidth - 100, 240}, 36, GamePalette::kInkSoft);
  // Lets a long translation shrink down to 20 to stay inside its box.
  guide->descText->minSize = 20;
  // The close handler is kept by the button, so it holds a Ref and does nothing once the popup is
  // gone.
  engine::Ref<GuidePopup> self(guide);
  PopupCards::CloseButton(*card)->onClick.ConnectPersistent([self] {
    if (GuidePopup* p = self.get()) p->Hide();
  });
  return root;
}

}  // namespace

void GuidePopup::RegisterTemplate(engine::Engine& engine) {
  engine::Popups::Of(engine).Register(kPopupName, BuildGuide);
}

// Opens the popup through the base class, then sets the title, the picture and the text. It can be
// called again with other arguments, since each call sets the texts anew.
void GuidePopup::Show(ModeEnums::Type mode, QuestionEnums::Type questionType) {
  BasePopup::Show();
  if (engine::Text* label = title.get()) {
    // The label's own style and size are passed back in, so the look chosen by the builder is
    // kept.
    TextExtension::SetText(label, GameText::Translate("tutorial", false), label->style,
                           label->fontSize, nullptr, true);
  }
  const std::array<std::pair<Q, engine::GameObject*>, 3> guides = {{
      {Q::Boolean, truefalseGuide.get()},
      {Q::Chronometer, multipleChoicesGuide.get()},
      {Q::Minigame2048, minigame2048Guide.get()},
  }};
  const bool known = questionType == Q::Boolean || questionType == Q::Chronometer ||
                     questionType == Q::Minigame2048;
  // For a question type without a picture the three are left as they were, not hidden.
  if (known) {
    for (const auto& [type, picture] : guides) {
      if (picture) picture->SetActive(type == questionType);
    }
  }
  if (engine::Text* label = descText.get()) {
    TextExtension::SetText(label, GetRawTutorialText(mode, questionType), label->style,
                           label->fontSize, nullptr, true);
  }
}

// Looks the pair up in a short table and returns its translation. A pair that isn't listed, such
// as Online with Minigame2048, gives an empty string, and Show then clears the description.
std::string GuidePopup::GetRawTutorialText(ModeEnums::Type mode, QuestionEnums::Type questionType) {
  struct Entry {
    Type mode;
    Q type;
    const char* term;
  };
  static constexpr std::array<Entry, 7> kTerms = {{
      {Type::TwoPlayer, Q::Boolean, "tutorial_twoplayers_truefalse"},
      {Type::TwoPlayer, Q::Chronometer, "tutorial_twoplayers_multiplechoices"},
      {Type::Online, Q::Boolean, "tutorial_online_truefalse"},
      {Type::Online, Q::Chronometer, "tutorial_online_multiplechoices"},
      {Type::Training, Q::Boolean, "tutorial_training_truefalse"},
      {Type::Training, Q::Chronometer, "tutorial_training_multiplechoices"},
      {Type::Training, Q::Minigame2048, "tutorial_training_2048"},
  }};
  for (const Entry& entry : kTerms) {
    if (entry.mode == mode && entry.type == questionType) {
      return GameText::Translate(entry.term, true);
    }
  }
  return {};
}

void GuideButton::Init(ModeEnums::Type entryMode, QuestionEnums::Type entryQuestionType) {
  mode = entryMode;
  questionType = entryQuestionType;
}

void GuideButton::ShowTutorial() {
  // Played before the popup is asked for, so the tap is heard even when no popup can be shown.
  SoundManager::Instance().PlaySound(SoundName::sx_popup_open);
  engine::Popup* shown = engine::Popups::Of(engine()).Show(GuidePopup::kPopupName);
  // Covers both a popup that didn't open and one that has no GuidePopup on it; either way only a
  // warning is logged.
  if (auto* guide = shown ? shown->GetComponent<GuidePopup>() : nullptr) {
    // Opening by name carries no arguments, so this second call is what chooses the picture and
    // the text.
    guide->Show(mode, questionType);
  } else {
    engine::Log::Warning("[GuideButton] No guide popup to show");
  }
}
