#pragma once

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The "more games" wall's place on the start menu.
namespace MoreGamesWall {

inline constexpr const char* kButtonName = "MoreGamesButton";
inline constexpr const char* kPanelName = "CrossPromotionView";
inline constexpr const char* kComponentsName = "CrossPromotion";
inline constexpr const char* kDownloadName = "DownloadZipResource";

// The start menu's more-games button; returns its caption label ("OurGamesDesc"), whose text
// the menu sets.
engine::Text* AddButton(engine::GameObject& canvas);
// The wall panel over the menu, with the settings reader, the weights and the wall's manager
// beside it and the archive download on a persistent object of its own. Call once every other
// object of the screen exists, so the panel draws on top.
void AddWall(engine::GameObject& canvas);

}  // namespace MoreGamesWall
