/*
 * Leaves the boot screen by loading the start menu through SceneExtension.
 */
#include "core/RootManager.h"

#include "core/SceneExtension.h"

void RootManager::Start() {
  SceneExtension::LoadLevel(this, SceneEnums::SceneID::SceneStartMenu,
                            engine::LoadSceneMode::Single);
}
