#include "menus/MenuScreens.h"

#include "core/EventDispatcher.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputRouter.h"
#include "engine/popup/Popups.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/AbandonPopup.h"
#include "match_screens/GameOverScenes.h"
#include "match_screens/TwoPlayerScenes.h"
#include "menus/HelpMenu.h"
#include "menus/SelectScreens.h"
#include "menus/StartMenu.h"
#include "menus/UIController.h"
#include "menus/UIControllerTemplate.h"
#include "online/GuidePopup.h"

namespace {

using S = SceneEnums::SceneID;

// The screens an Escape leaves for the start menu when none of their own controls took it.
bool LeadsBackHome(const std::string& scene) {
  for (const S id : {S::SceneStatistic, S::SceneTrainingSelect, S::SceneTwoPlayerSelect,
                     S::SceneOnlineSelect, S::SceneFriend, S::SceneLeaderboard}) {
    if (scene == SceneEnums::GetSceneString(id)) return true;
  }
  return false;
}

// An Escape that no control used: the popup host's panel is cancelled; a popup of the popup
// package keeps to its own buttons; a menu screen goes back to the start menu.
bool GoBack(engine::Engine& e) {
  if (UIController* host = UIController::Held()) {
    engine::GameObject* panel = host->main.get();
    if (panel && panel->activeInHierarchy()) {
      EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnCancel, host);
      return true;
    }
  }
  if (!engine::Popups::Of(e).Visible().empty()) return false;
  if (!LeadsBackHome(e.Scenes().ActiveSceneName())) return false;
  UIControllerExtension::BackToHome(nullptr);
  return true;
}

}  // namespace

namespace MenuScreens {

void Register(engine::Engine& e) {
  engine::Engine* engine = &e;
  engine::UiSystem::Of(e).Input().onBack = [engine] { return GoBack(*engine); };
  if (!e.Templates().Has("UIController")) RegisterUIControllerTemplate(e);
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
