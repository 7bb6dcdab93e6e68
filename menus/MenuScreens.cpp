#include "menus/MenuScreens.h"

#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "match_screens/GameOverScenes.h"
#include "match_screens/TwoPlayerScenes.h"
#include "menus/AbandonPopup.h"
#include "menus/GuidePopup.h"
#include "menus/HelpMenu.h"
#include "menus/SelectUI.h"
#include "menus/StartMenu.h"
#include "menus/UIControllerTemplate.h"

namespace MenuScreens {

void Register(engine::Engine& e) {
  if (!e.Templates().Has("UIController")) RegisterUIControllerTemplate(e);
  using S = SceneEnums::SceneID;
  e.Scenes().Register(SceneEnums::GetSceneString(S::SceneStartMenu), StartMenuScreen::Build);
  e.Scenes().Register(SceneEnums::GetSceneString(S::SceneTrainingSelect),
                      SelectScreens::BuildTrainingSelect);
  e.Scenes().Register(SceneEnums::GetSceneString(S::SceneTwoPlayerSelect),
                      SelectScreens::BuildTwoPlayerSelect);
  TwoPlayerScenes::Register(e);
  GameOverScenes::Register(e);
  AbandonPopup::RegisterTemplate(e);
  GuidePopup::RegisterTemplate(e);
  HelpMenu::RegisterTemplate(e);
}

}  // namespace MenuScreens
