#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

// One named game message of the popup and view package ("CountdownEndEvent", "WaitTooLong",
// ...), with the screen object that sent it.
struct GameMessage {
  std::string name;
  engine::Ref<engine::GameObject> source;
};

// The named string messages the popups and views send to their hosts. A send calls, at once and
// in registration order, every listener of that name registered when the send began. Listeners
// belong to the running engine (a new engine starts with none); a listener whose owner has been
// destroyed is skipped.
namespace GameMessages {

using Listener = std::function<void(const GameMessage&)>;

// Returns an id for RemoveListener. `owner` (may be null) bounds the listener's life.
int AddListener(std::string_view name, const engine::Tracked* owner, Listener listener);
void RemoveListener(int id);
void Send(std::string_view name, engine::GameObject* source);
size_t ListenerCount(std::string_view name);

}  // namespace GameMessages
