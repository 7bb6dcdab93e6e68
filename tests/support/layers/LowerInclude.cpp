// Compiled alone with the include root of online/: its own folder and the folders below it
// (engine, hosted) are found.
#include "online/RoomState.h"
