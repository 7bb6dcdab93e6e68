#include "boot/FriendsBoot.h"

#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "friends/FriendController.h"
#include "friends/FriendOnlineSelectPopup.h"
#include "friends/FriendUI.h"
#include "friends/LeaderboardUI.h"
#include "menus/StartMenu.h"
#include "profile/ProfileHooks.h"

namespace FriendsBoot {

void Register(engine::Engine& engine) {
  engine.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneLeaderboard),
                           LeaderboardUI::BuildScene);
  engine.Scenes().Register(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneFriend),
                           FriendUI::BuildScene);
  engine.Templates().Register(
      FriendOnlineSelectPopup::kTemplateName, [](engine::Engine&, engine::GameObject* parent) {
        return parent ? &FriendOnlineSelectPopup::Build(*parent)->gameObject() : nullptr;
      });
  StartMenuHooks::Of(engine).friendInit = [] { FriendController::Instance().Init(); };
  // After a rename the back-end's display name is set again and, once set, the other players
  // are told to reload their directories, where the player's entry now has the new name.
  ProfileHooks::Of(engine).displayNameChanged = [] {
    if (FriendController* friends = FriendController::Held()) friends->SetDisplayName();
  };
}

}  // namespace FriendsBoot
