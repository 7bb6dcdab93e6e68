#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The builders of the profile screens: the popup "Settings" (the profile and settings screen),
// the popup "FloatSharing", the avatar chooser window "AvatarTab" and the parts of the popup
// host's profile, language and sound panels.
namespace ProfileScreens {

inline constexpr const char* kSharingPopup = "FloatSharing";
inline constexpr const char* kAvatarTab = "AvatarTab";

engine::GameObject* BuildSettings(engine::Engine& engine, engine::GameObject* parent);
engine::GameObject* BuildSharing(engine::Engine& engine, engine::GameObject* parent);
engine::GameObject* BuildAvatarTab(engine::Engine& engine, engine::GameObject* parent);
// Fills the popup host's name editor, language switcher and sound toggles parts (once each;
// a missing part is skipped).
void FillPanelParts(engine::GameObject* nameEdit, engine::GameObject* language,
                    engine::GameObject* sounds);

}  // namespace ProfileScreens
