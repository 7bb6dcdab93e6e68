#include "friends/FriendsBoot.h"

#include "friends/FriendController.h"
#include "menus/StartMenu.h"

namespace FriendsBoot {

void Register(engine::Engine& /*engine*/) {
  StartMenu::friendInit = [] { FriendController::Instance().Init(); };
}

}  // namespace FriendsBoot
