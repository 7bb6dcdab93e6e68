#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

struct GameMessage {
  std::string name;
  Ref<GameObject> source;  // who sent it, when it says
};

// Named string messages between screen components ("WaitTooLong", "PlayerJoined",
// "PlayerLeft", ...). Send calls the listeners of that name synchronously, in registration
// order. A listener removed while a message is being sent is skipped; one added meanwhile
// first hears the next message.
class GameMessages {
 public:
  using Listener = std::function<void(const GameMessage&)>;

  int AddListener(std::string name, Listener listener);
  // Every message, whatever its name.
  int AddListenerForAll(Listener listener);
  bool RemoveListener(int id);
  void Send(std::string_view name, GameObject* source = nullptr);
  size_t ListenerCount(std::string_view name) const;

 private:
  struct Entry {
    int id;
    std::string name;
    bool all;
    Listener fn;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

}  // namespace engine
