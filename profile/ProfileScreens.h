#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class UIController;

// The builders of the profile screens: the popup "Settings" (the profile and settings screen),
// the popup "FloatSharing", the avatar chooser window "AvatarTab" and the parts of the popup
// host's profile, language and sound panels.
namespace ProfileScreens {

inline constexpr const char* kSharingPopup = "FloatSharing";
inline constexpr const char* kAvatarTab = "AvatarTab";

engine::GameObject* BuildSettings(engine::Engine& engine, engine::GameObject* parent);
engine::GameObject* BuildSharing(engine::Engine& engine, engine::GameObject* parent);
engine::GameObject* BuildAvatarTab(engine::Engine& engine, engine::GameObject* parent);
// Fills the host's name editor, language switcher and sound toggles parts (once).
void FillPanelParts(UIController& host);

}  // namespace ProfileScreens
