#pragma once

namespace engine {
class Engine;
}

// The two waiting screens for online matchmaking, reached by their scene names (a scripted run:
// `scene WaitingRoom`): the waiting room with its texts, a random opponent, a friend by id and
// the wait for the friend's acceptance; and the bare waiting view with its cancel button. Also
// registers the please-wait popup "PrivateConnectPopup".
namespace WaitingScreens {

inline constexpr const char* kWaitingRoomScene = "WaitingRoom";
inline constexpr const char* kWaitingViewScene = "WaitingView";

void BuildWaitingRoom(engine::Engine& engine);
void BuildWaitingView(engine::Engine& engine);
void Register(engine::Engine& engine);

}  // namespace WaitingScreens
