#pragma once

#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "core/SceneEnums.h"
#include "engine/core/SceneManager.h"

namespace engine {
class Component;
}

// Screen navigation by scene id: local loads, loads synchronised across the real-time room, and
// the match screen of a mode and question type. Every load through here records the id in
// PlayerData.CurrentScene; an id that names no screen (13, or out of range) loads nothing.
namespace SceneExtension {

void LoadLevel(const engine::Component* caller, SceneEnums::SceneID sceneID,
               engine::LoadSceneMode loadMode);
void LoadLevelSynced(const engine::Component* caller, SceneEnums::SceneID sceneID);
void LoadLevelSynced(SceneEnums::SceneID sceneID);
// The match screen of a mode and question type; the start menu for pairs without one.
SceneEnums::SceneID GetSceneID(ModeEnums::Type mode, QuestionEnums::Type questionType);
void GoToInGameScene(const engine::Component* caller, ModeEnums::Type mode,
                     QuestionEnums::Type questionType);
void GoToInGameScene(ModeEnums::Type mode, QuestionEnums::Type questionType);

}  // namespace SceneExtension

// The pause popup and the way back to the start menu.
namespace UIControllerExtension {

void ShowPausePopup(const engine::Component* caller);
// Disconnects the real-time client when it is connected, then loads the start menu.
void BackToHome(const engine::Component* caller);

}  // namespace UIControllerExtension
