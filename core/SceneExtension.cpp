/*
 * Changes screens by scene id: the id is checked, turned into a name and recorded as the current
 * scene, and then the load goes either to the local scene manager or to the real-time client.
 * Starting a match adds two steps before that, recording the mode and choosing the screen for it.
 * The way home drops the connection and uses the local load.
 */
#include "core/SceneExtension.h"

#include "core/CoreHooks.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"

namespace SceneExtension {
namespace {
using S = SceneEnums::SceneID;

bool Loadable(SceneEnums::SceneID sceneID) {
  if (SceneEnums::HasScene(sceneID)) return true;
  engine::Log::Warningf("[SceneExtension] Scene id {} names no screen, nothing loaded",
                        static_cast<int>(sceneID));
  return false;
}
}  // namespace

void LoadLevel(const engine::Component* /*caller*/, SceneEnums::SceneID sceneID,
               engine::LoadSceneMode loadMode) {
  if (!Loadable(sceneID)) return;
  const std::string& name = SceneEnums::GetSceneString(sceneID);
  engine::Log::Debug("[SceneExtension] LoadScene..... " + name);
  // Set before the load is requested, so code that runs during the load already reads the new id.
  PlayerData::CurrentScene = sceneID;
  GameServices::Engine().Scenes().LoadScene(name, loadMode);
}

void LoadLevelSynced(const engine::Component* /*caller*/, SceneEnums::SceneID sceneID) {
  LoadLevelSynced(sceneID);
}

void LoadLevelSynced(SceneEnums::SceneID sceneID) {
  if (!Loadable(sceneID)) return;
  const std::string& name = SceneEnums::GetSceneString(sceneID);
  engine::Log::Debug("[SceneExtension] LoadLevelSynced " + name);
  PlayerData::CurrentScene = sceneID;
  // The real-time client does the loading here, so the caller has no load mode to choose.
  GameServices::Realtime().LoadLevel(name);
}

// Pairs without a match screen break out of the switch and get the start menu, for example
// TwoPlayer with Minigame2048, while TwoPlayer with Chronometer gives id 10.
SceneEnums::SceneID GetSceneID(ModeEnums::Type mode, QuestionEnums::Type questionType) {
  using M = ModeEnums::Type;
  using Q = QuestionEnums::Type;
  switch (mode) {
    case M::TwoPlayer:
      if (questionType == Q::Boolean) return S::SceneTwoPlayerTrueFalse;
      if (questionType == Q::Chronometer) return S::SceneTwoPlayerMultipleChoice;
      break;
    case M::Online:
      if (questionType == Q::Boolean) return S::SceneOnlineTrueFalse;
      if (questionType == Q::Chronometer) return S::SceneOnlineMultipleChoice;
      break;
    case M::Training:
      if (questionType == Q::Boolean) return S::SceneTrainingTrueFalse;
      if (questionType == Q::Chronometer) return S::SceneTrainingMultipleChoice;
      if (questionType == Q::Minigame2048) return S::SceneTrainingMinigame2048;
      break;
  }
  return S::SceneStartMenu;
}

void GoToInGameScene(const engine::Component* /*caller*/, ModeEnums::Type mode,
                     QuestionEnums::Type questionType) {
  GoToInGameScene(mode, questionType);
}

void GoToInGameScene(ModeEnums::Type mode, QuestionEnums::Type questionType) {
  // The mode is recorded ahead of the load request. The hook may be unset; the match screen is
  // then still requested, after a warning.
  if (CoreHooks::Current().setCurrentMode) {
    CoreHooks::Current().setCurrentMode(mode, questionType);
  } else {
    engine::Log::Warning("[SceneExtension] No mode model: the mode of the match is not recorded");
  }
  LoadLevelSynced(GetSceneID(mode, questionType));
}

}  // namespace SceneExtension

namespace UIControllerExtension {

void ShowPausePopup(const engine::Component* /*caller*/) {
  if (!CoreHooks::Current().showPausePopup) {
    engine::Log::Warning("[UIControllerExtension] No popup host: the pause popup is not shown");
    return;
  }
  CoreHooks::Current().showPausePopup();
}

void BackToHome(const engine::Component* caller) {
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  // Disconnecting comes first, and the load that follows is local, so it does not go through the
  // real-time client.
  if (client.IsConnected()) client.Disconnect();
  SceneExtension::LoadLevel(caller, SceneEnums::SceneID::SceneStartMenu,
                            engine::LoadSceneMode::Single);
}

}  // namespace UIControllerExtension
