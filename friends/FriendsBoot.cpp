#include "friends/FriendsBoot.h"

#include "friends/FriendController.h"
#include "menus/StartMenu.h"
#include "profile/ProfileHooks.h"

namespace FriendsBoot {

void Register(engine::Engine& /*engine*/) {
  StartMenu::friendInit = [] { FriendController::Instance().Init(); };
  // After a rename the back-end's display name is set again and, once set, the other players
  // are told to reload their directories, where the player's entry now has the new name.
  ProfileHooks::displayNameChanged = [] {
    if (FriendController* friends = FriendController::Held()) friends->SetDisplayName();
  };
}

}  // namespace FriendsBoot
