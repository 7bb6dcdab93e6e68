/*
 * Ties the statistics scene's name to the function that builds it, through the engine's scene
 * registry.
 */
#include "profile/ProfileBoot.h"

#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "profile/StatisticScreens.h"

namespace ProfileBoot {

void Register(engine::Engine& e) {
  e.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneStatistic),
                      StatisticScene::Build);
}

}  // namespace ProfileBoot
