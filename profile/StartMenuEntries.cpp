/*
 * Adds the settings and profile entries to the start menu, and a row of sound, music and vibration
 * buttons to a given parent. The visible parts are built first; then a component from the profile
 * code is attached and given references to them, and it does the work from there.
 */
#include "profile/StartMenuEntries.h"

#include "core/EventDispatcher.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "profile/AvatarChoice.h"
#include "profile/ProfileEditing.h"
#include "profile/ProfileWidgets.h"
#include "profile/SettingsControls.h"
#include "profile/SettingsIcons.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"

namespace ProfileEntries {
namespace {

// Gives null when the button has no "Text" child, which SettingsButton accepts as a missing
// caption.
engine::Text* CaptionOf(engine::Button& button) {
  engine::GameObject* text = button.gameObject().Find("Text");
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void AddStartMenuButtons(engine::GameObject& canvas) {
  engine::Button* settings = MenuWidgets::Button(canvas, "SettingsButton", {70, 978, 580, 96}, "",
                                                 GamePalette::kIdle, 36, "P");
  settings->gameObject().AddComponent<SettingsButton>()->text = CaptionOf(*settings);

  // The header's picture is the player's avatar; a tap on it opens the profile panel.
  engine::GameObject* avatar = canvas.Find("Header/Avatar");
  auto* face = avatar ? avatar->GetComponent<engine::UiImage>() : nullptr;
  // Without a header picture only the avatar entry is left out; the settings button is already in
  // place.
  if (!face) return;
  // White and no gradient, so the placeholder's colouring does not tint the player's picture.
  face->SetColor(engine::colors::kWhite);
  face->gradientTo.reset();
  face->preserveAspect = true;
  avatar->AddComponent<AvatarDisplay>()->image = face;
  avatar->AddComponent<engine::Button>();
  avatar->AddComponent<EditButton>();
}

void AddSoundButtons(engine::GameObject& parent, float top) {
  // The first argument is a null pointer used only for its type, which picks the component to add;
  // it is never read.
  const auto add = [&](auto* kind, const std::string& name, float x,
                       std::shared_ptr<const engine::Image> on,
                       std::shared_ptr<const engine::Image> off) {
    engine::Button* face =
        MenuWidgets::Button(parent, name, {x, top, 100, 100}, "", GamePalette::kIdle, 30);
    if (auto* image = face->GetComponent<engine::UiImage>())
      image->shape = engine::ImageShape::Circle;
    engine::UiImage* icon = engine::ui::CreateImage(face->gameObject(), "Icon", {14, 14, 72, 72},
                                                    engine::colors::kWhite);
    // The icon covers most of the button, so it lets taps through to the face beneath.
    icon->raycastTarget = false;
    auto* button = face->gameObject().AddComponent<std::remove_pointer_t<decltype(kind)>>();
    button->icon = icon;
    button->activeIcon = std::move(on);
    button->deactiveIcon = std::move(off);
  };
  // The buttons are 100 wide and start 120 apart, which leaves gaps of 20. Both icon states are
  // drawn now, so a flip merely swaps images.
  add(static_cast<SoundButton*>(nullptr), "SoundButton", 190, SettingsIcons::Sound(true),
      SettingsIcons::Sound(false));
  add(static_cast<MusicButton*>(nullptr), "MusicButton", 310, SettingsIcons::Music(true),
      SettingsIcons::Music(false));
  add(static_cast<VibrationButton*>(nullptr), "VibrationButton", 430,
      SettingsIcons::Vibration(true), SettingsIcons::Vibration(false));
}

}  // namespace ProfileEntries
