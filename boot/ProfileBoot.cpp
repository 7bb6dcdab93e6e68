/*
 * Hands builder functions to the engine's scene, popup and template registries under their names,
 * and sets one callback through which a menu host gets its profile parts filled.
 */
#include "boot/ProfileBoot.h"

#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/popup/Popups.h"
#include "menus/MenuPanels.h"
#include "menus/UIController.h"
#include "profile/ProfileScreens.h"
#include "profile/SettingsControls.h"
#include "profile/StatisticScreens.h"
#include "profile/WebcamPicture.h"

namespace ProfileBoot {

void Register(engine::Engine& e) {
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneStatistic),
                      StatisticScene::Build);
  engine::Popups& popups = engine::Popups::Of(e);
  popups.Register(SettingsButton::kPopupName, ProfileScreens::BuildSettings);
  popups.Register(ProfileScreens::kSharingPopup, ProfileScreens::BuildSharing);
  e.Templates().Register(ProfileScreens::kAvatarTab, ProfileScreens::BuildAvatarTab);
  e.Templates().Register(WebcamPicture::kTemplateName, WebcamPicture::BuildTemplate);
  // The host arrives as an argument, so nothing about it is captured at start-up. FillPanelParts
  // gets bare pointers, while the host's own fields keep the references.
  MenuPanels::Hooks::Of(e).fillProfileParts = [](UIController& host) {
    ProfileScreens::FillPanelParts(host.pictureAndNameEdit.get(), host.flagLanguage.get(),
                                   host.sfxList.get());
  };
}

}  // namespace ProfileBoot
