/*
 * Builds two kinds of simple screen in code: the start menu with the player's identity, and a
 * screen that shows just its scene name. Both start from the Canvas helper and add panels by fixed
 * rectangles. The start menu's component finds its label by object name in Awake, so the name
 * "Identity" has to match in Build and Awake.
 */
#include "core/StartMenuPlaceholder.h"

#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

std::string StartMenuPlaceholder::IdentityString() {
  // Reads the stored player data on each call. Nickname "Sam" with id 42 gives "Sam#42".
  return PlayerData::LoadNickName() + "#" + std::to_string(PlayerData::UniqueId());
}

void StartMenuPlaceholder::Awake() {
  identity_ = IdentityString();
  // The string is stored before the label is looked up, so Identity() works even on an object
  // without that child.
  if (engine::GameObject* line = gameObject().Find("Identity")) {
    if (auto* label = line->GetComponent<engine::Text>()) label->text = identity_;
  }
  engine::Log::Debug("[StartMenu] Identity: " + identity_);
}

namespace {

// Adds an empty positioned object and returns it, leaving the caller to attach the text or image.
engine::GameObject* Panel(engine::Engine& e, engine::GameObject* parent, const char* name,
                          engine::RectF r) {
  engine::GameObject* o = e.CreateObject(name, parent);
  o->AddComponent<engine::RectTransform>()->SetTopLeft(r.x, r.y, r.w, r.h);
  return o;
}

engine::GameObject* Canvas(engine::Engine& e, const std::string& name) {
  engine::GameObject* canvas = e.CreateObject(name);
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::RectTransform>()->SetStretch();
  auto* background =
      Panel(e, canvas, "Background", engine::Canvas::FrameRect())->AddComponent<engine::UiImage>();
  background->SetColor({38, 70, 150, 255});
  background->gradientTo = engine::Color{90, 160, 230, 255};
  return canvas;
}

}  // namespace

void StartMenuPlaceholder::Build(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = Canvas(e, "StartMenu");
  // The card covers y 460 to 820 and x 60 to 660. The caption (y 500 to 580) and the identity line
  // (y 600 to 740) are siblings placed inside that area, not children, so moving the card means
  // moving them too.
  auto* card = Panel(e, canvas, "Card", {60, 460, 600, 360})->AddComponent<engine::UiImage>();
  card->SetColor({255, 255, 255, 235});
  card->shape = engine::ImageShape::Rounded;
  card->cornerRadius = 36;
  auto* title = Panel(e, canvas, "Title", {60, 250, 600, 160})->AddComponent<engine::Text>();
  title->text = "Arena";
  title->alignment = engine::TextAlign::MiddleCenter;
  title->fontSize = 110;
  auto* caption = Panel(e, canvas, "Caption", {90, 500, 540, 80})->AddComponent<engine::Text>();
  caption->text = "Your player id";
  caption->alignment = engine::TextAlign::MiddleCenter;
  caption->fontSize = 40;
  caption->SetColor({90, 100, 120, 255});
  auto* identity = Panel(e, canvas, "Identity", {90, 600, 540, 140})->AddComponent<engine::Text>();
  identity->fontSize = 56;
  identity->alignment = engine::TextAlign::MiddleCenter;
  // A nickname may contain characters that look like markup; with rich text off they are shown as
  // typed.
  identity->richText = false;
  identity->SetColor({30, 40, 70, 255});
  // Added last, so the identity label already exists when Awake searches for it.
  canvas->AddComponent<StartMenuPlaceholder>();
}

// Attaches no component of its own, so the screen stays static.
void BuildScenePlaceholder(engine::Engine& e, const std::string& sceneName) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = Canvas(e, sceneName);
  auto* label = Panel(e, canvas, "Name", {60, 560, 600, 160})->AddComponent<engine::Text>();
  label->text = sceneName;
  label->alignment = engine::TextAlign::MiddleCenter;
  label->fontSize = 44;
}
