/*
 * Assembles the pieces of a menu popup from bare objects. Card comes first, as it dims the root
 * and returns the card that Badge and CloseButton are then anchored to; Button takes any parent
 * and a rectangle in it. Nothing is remembered between calls and no tap action is attached, so the
 * caller wires up the buttons it gets back.
 */
#include "uikit/PopupCards.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"
#include "uikit/TermCaption.h"
#include "uikit/UiKit.h"

namespace PopupCards {

engine::GameObject* Card(engine::GameObject& root, float width, float height,
                         engine::Color accent) {
  // A root that already has a rectangle keeps it; only a bare one is stretched over its parent.
  // The backdrop image and the card are added on every call, so a root is meant to pass through
  // here once.
  if (!root.GetComponent<engine::RectTransform>()) {
    root.AddComponent<engine::RectTransform>()->SetStretch();
  }
  root.AddComponent<engine::UiImage>()->SetColor(GamePalette::kBackdrop);
  engine::GameObject* card = root.engine().CreateObject("Card", &root);
  card->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, width, height);
  auto* face = card->AddComponent<engine::UiImage>();
  face->shape = engine::ImageShape::Rounded;
  face->cornerRadius = 48;
  face->SetColor(GamePalette::kCard);
  face->gradientTo = GamePalette::kCardShade;
  face->outlineWidth = 8;
  face->outlineColor = accent;
  return card;
}

engine::GameObject* Badge(engine::GameObject& card, engine::Color color) {
  engine::GameObject* badge = card.engine().CreateObject("Badge", &card);
  badge->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0}, 132, 132);
  auto* disc = badge->AddComponent<engine::UiImage>();
  disc->shape = engine::ImageShape::Circle;
  disc->SetColor(color);
  disc->outlineWidth = 8;
  // The ring has the card's own colour, which sets the disc apart from the backdrop and lets it
  // merge with the card's face.
  disc->outlineColor = GamePalette::kCard;
  // The disc is decoration: with this off, it does not take taps from what lies beneath it.
  disc->raycastTarget = false;
  return badge;
}

engine::Button* Button(engine::GameObject& parent, const std::string& name, engine::RectF r,
                       engine::Color face, const char* term) {
  engine::GameObject* object = UiKit::Node(parent, name, r);
  auto* image = object->AddComponent<engine::UiImage>();
  image->shape = engine::ImageShape::Rounded;
  // Half the height makes the ends full half circles, whatever the size.
  image->cornerRadius = r.h / 2;
  image->SetColor(face);
  image->gradientTo = engine::Lerp(face, engine::colors::kBlack, 0.18f);
  auto* button = object->AddComponent<engine::Button>();
  engine::Text* caption = UiKit::Label(*object, "Text", {0, 0, r.w, r.h}, 42,
                                       engine::colors::kWhite, {.style = engine::kStyleBold});
  // Replaces the rectangle given to the label just above: the caption now follows the button's
  // size, less 14 at the sides and 6 above and below.
  caption->GetComponent<engine::RectTransform>()->SetStretch({14, 6, 14, 6});
  caption->wrap = false;
  // Without a term the caption object still exists under the name "Text", ready for the caller to
  // fill.
  if (term) caption->gameObject().AddComponent<TermCaption>()->term = term;
  return button;
}

engine::Button* CloseButton(engine::GameObject& card, const char* shortcut) {
  engine::GameObject* close = card.engine().CreateObject("XButton", &card);
  // Anchored to the top-right corner and shifted 30 left and 30 down, toward the inside of the
  // card.
  close->AddComponent<engine::RectTransform>()->SetAnchored({1, 0}, 76, 76, -30, 30);
  auto* face = close->AddComponent<engine::UiImage>();
  face->shape = engine::ImageShape::Circle;
  face->SetColor(GamePalette::kFalse);
  face->gradientTo = GamePalette::kFalseDeep;
  // The cross is two equal thin bars turned opposite ways about the middle of the disc.
  for (const float turn : {45.0f, -45.0f}) {
    engine::GameObject* bar = card.engine().CreateObject("Bar", close);
    bar->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, 40, 9);
    bar->transform().localRotation = turn;
    auto* image = bar->AddComponent<engine::UiImage>();
    image->shape = engine::ImageShape::Rounded;
    image->cornerRadius = 4;
    // The bars lie over the disc, so they must let taps through to the face that carries the
    // button.
    image->raycastTarget = false;
  }
  auto* button = close->AddComponent<engine::Button>();
  // A null shortcut leaves the button to taps alone, for a popup that should not react to the key.
  if (shortcut) button->AddShortcut(shortcut);
  return button;
}

}  // namespace PopupCards
