/*
 * Builds one line from the text, the private room's name and its creator, logs it with a prefix
 * and publishes it without one; lacking an engine or service, it only logs.
 */
#include "online/RoomTrace.h"

#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace RoomTrace {

void ChatPublic(const std::string& text) {
  const std::string line = text + ", " + PlayerData::_TempPrivateRoomName +
                           ", C: " + PlayerData::_TempCreatedPrivateRoom;
  engine::Log::Debug("[FriendController] Trace: " + line);
  engine::Engine* current = engine::Engine::Current();
  if (IRoomTrace* trace = current ? current->Service<IRoomTrace>() : nullptr) {
    trace->Publish(line);
  }
}

}  // namespace RoomTrace
