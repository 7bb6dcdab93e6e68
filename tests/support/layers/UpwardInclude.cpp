// Compiled alone with the include root of online/: menus/ sits above online/, so this include
// must not be found.
#include "menus/UIController.h"
#include "online/RoomState.h"
