/*
 * Builds the two kinds of answer button in code and registers a builder for each under its
 * template name. Both kinds share one object tree: a root with the face image, the click widget
 * and the ResultButton, and below it a glyph label and two number labels. The trueFalse flag
 * changes only the name, the height and the corner radius; which labels carry text is settled
 * later by ResultButton::RefreshUI.
 */
#include "match_screens/ResultButtonTemplates.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "match_screens/ResultButton.h"
#include "uikit/GamePalette.h"
#include "uikit/GlyphLabel.h"

namespace {

ButtonSprite Sprite(engine::Color face, engine::Color deep) {
  // Every sprite shares this thin translucent white outline, so the states differ by their two
  // gradient colours alone.
  return ButtonSprite{face, deep, engine::Color{255, 255, 255, 90}, 5};
}

engine::GameObject* BuildButton(engine::Engine& e, engine::GameObject* parent, bool trueFalse) {
  engine::GameObject* root = e.CreateObject(
      trueFalse ? ResultButtonTemplates::kTrueFalse : ResultButtonTemplates::kMultipleChoice,
      parent);
  root->AddComponent<engine::RectTransform>()->SetSize(trueFalse ? 300 : 300,
                                                       trueFalse ? 300 : 170);
  auto* face = root->AddComponent<engine::UiImage>();
  face->shape = engine::ImageShape::Rounded;
  face->cornerRadius = trueFalse ? 56 : 44;
  auto* widget = root->AddComponent<engine::Button>();
  // The look comes from the sprites alone, not from the widget's press tint.
  widget->pressedColor = engine::colors::kWhite;
  widget->disabledColor = engine::colors::kWhite;
  // Added after the image and the widget, so that ResultButton::Awake can find both on the object
  // even if it runs before the two assignments below.
  auto* button = root->AddComponent<ResultButton>();
  button->thisButton = widget;
  button->background = face;

  button->idleSprite = Sprite(GamePalette::kIdle, GamePalette::kIdleDeep);
  button->correctSprite = Sprite(GamePalette::kTrue, GamePalette::kTrueDeep);
  button->wrongSprite = Sprite(GamePalette::kFalse, GamePalette::kFalseDeep);
  button->disabledSprite = Sprite(GamePalette::kLocked, GamePalette::kLockedDeep);
  // The bonus set keeps a bonus colour as the gradient's far end in each state, so a bonus
  // question stays recognisable after it is answered or locked.
  button->idleBonusSprite = Sprite(GamePalette::kBonus, GamePalette::kBonusDeep);
  button->correctBonusSprite = Sprite(GamePalette::kTrue, GamePalette::kBonusDeep);
  button->wrongBonusSprite = Sprite(GamePalette::kFalse, GamePalette::kBonusDeep);
  button->disableBonusSprite = Sprite(GamePalette::kLocked, GamePalette::kBonus);
  // Gives the face its idle look at once, before Init has run.
  button->idleSprite.ApplyTo(*face);

  engine::GameObject* glyph = e.CreateObject("Value", root);
  glyph->AddComponent<engine::RectTransform>()->SetStretch({60, 60, 60, 60});
  auto* glyphLabel = glyph->AddComponent<GlyphLabel>();
  glyphLabel->raycastTarget = false;
  button->value = glyphLabel;

  // The number with a soft drop shadow that stands in for its outline.
  const auto numberLabel = [&](const std::string& name, engine::Margins margins,
                               engine::Color color) {
    // Both labels get the same font settings, and their margins leave boxes of equal size, so best
    // fit shrinks a long number equally in the shadow and in the text.
    engine::GameObject* object = e.CreateObject(name, root);
    object->AddComponent<engine::RectTransform>()->SetStretch(margins);
    auto* label = object->AddComponent<engine::Text>();
    label->fontSize = 84;
    label->style = engine::kStyleBold;
    label->alignment = engine::TextAlign::MiddleCenter;
    label->bestFit = true;
    label->minSize = 30;
    label->maxSize = 84;
    label->SetColor(color);
    return label;
  };
  // The vertical margins are 30 and 18 against 24 and 24 below: both sum to 48, so the shadow is
  // only shifted by 6.
  button->valueTextOutline = numberLabel("Outline", {16, 30, 16, 18}, {20, 18, 70, 110});
  button->valueText = numberLabel("ValueText", {16, 24, 16, 24}, engine::colors::kWhite);
  return root;
}

}  // namespace

namespace ResultButtonTemplates {

void Register(engine::Engine& engine) {
  engine.Templates().Register(kTrueFalse, [](engine::Engine& e, engine::GameObject* parent) {
    return BuildButton(e, parent, true);
  });
  engine.Templates().Register(kMultipleChoice, [](engine::Engine& e, engine::GameObject* parent) {
    return BuildButton(e, parent, false);
  });
}

}  // namespace ResultButtonTemplates
