#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "core/RealtimeCallbacks.h"
#include "engine/core/Routine.h"
#include "hosted/realtime/RealtimeTypes.h"
#include "online/PreparationEnums.h"
#include "online/PrivacyEnums.h"

// The preparation room's connection: connects to the real-time service, then meets an opponent
// by the room privacy state held in NetworkController::PrivacyStateMachine() (a random join
// among rooms of the same operations, difficulty, question type and mode; a room of one's own;
// a friend's room by name; or the computer opponent after a wait). A change of privacy state
// disconnects, and the disconnect callback connects again the way the new state asks.
//
// Failed joins and room creations are tried again after a growing pause (1 s, doubled up to
// 30 s); after kMaxRetries attempts in a row the network-error popup says the room cannot be
// reached rather than trying for ever.
class PreparationController : public RealtimeCallbacks {
 public:
  // Room properties (texts) and the player properties this room sets on the local player.
  static constexpr const char* OPERATIONS_KEY = "C0";
  static constexpr const char* DIFFICULTY_KEY = "C1";
  static constexpr const char* QUESTION_TYPE_KEY = "C2";
  static constexpr const char* MODE_KEY = "C3";
  static constexpr const char* VICTORY_KEY = "victory";
  static constexpr const char* DEFEAT_KEY = "defeat";
  static constexpr const char* DEFAULT_AVATAR_KEY = "defaultAvatar";
  static constexpr const char* AVATAR_URL_KEY = "avatarUrl";
  static constexpr const char* kCustomAvatarName = "custom_avatar";

  // Timer tags.
  static constexpr const char* COROUTINE_BOT_TAG = "COROUTINE_BOT_TAG";
  static constexpr const char* COROUTINE_GO_TO_SCENE = "COROUTINE_GO_TO_SCENE";
  static constexpr const char* COROUTINE_RETRY_TAG = "COROUTINE_PREPARATION_RETRY";

  static constexpr const char* kLobbyName = "Online";
  static constexpr const char* kOwnRoomPrefix = "Room";
  static constexpr const char* kOfflineRoomName = "RoomOffline";
  static constexpr std::int32_t kPlayerTtl = 1000;
  static constexpr int kMaxRetries = 6;
  static constexpr double kFirstRetryDelay = 1.0;
  static constexpr double kLongestRetryDelay = 30.0;

  PreparationEnums::State ConnectState = PreparationEnums::State::Waiting;

  void OnEnable() override;
  void OnDisable() override;

  // ---- Operations -----------------------------------------------------------------------------
  void HandlePrivacyChanged(const std::any& payload);
  // Moves the privacy state machine to `state` (Bot also turns the bot on), then disconnects;
  // the disconnect callback connects again. A value that is no privacy state only disconnects.
  void BehaveState(PrivacyEnums::PrivacyState state);
  // Connects in the opponent's region when one is stored, else in the remote fixed region.
  void Connect();
  void LoadBotMode();
  // Waits `duration` seconds, then runs the action.
  static engine::Routine EnumeratorWaitThenDo(double duration, std::function<void()> action);

  // ---- The room scheme --------------------------------------------------------------------------
  // The ids of the enabled operations, concatenated ("0123").
  static std::string OperationsText();
  static hosted::realtime::RoomProperties RoomProperties();
  // C0 = "…" AND C1 = "…" AND C2 = "…" AND C3 = "…" with this player's values.
  static std::string LobbyFilter();
  static hosted::realtime::TypedLobby GetTypedLobby();
  // "Room" followed by the player's unique id: the name of the own visible room (a private one
  // gets a random name).
  static std::string OwnRoomName();
  // Whether a room of one's own is skipped for the offline room and the bot (remote flag on,
  // not a private room, no online rating yet), or the client is offline anyway.
  static bool ShouldCreateOfflineRoom(PrivacyEnums::PrivacyState state);

  int RetriesUsed() const { return retries_; }

  // ---- Real-time callbacks --------------------------------------------------------------------
  void OnConnectedToMaster() override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(int returnCode, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int returnCode, const std::string& message) override;
  void OnJoinRandomFailed(int returnCode, const std::string& message) override;
  void OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) override;
  void OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) override;

 private:
  static PrivacyEnums::PrivacyState Privacy();
  void SetPlayerProperties();
  void CreateRoom();
  void JoinPrivateRoom();
  void AfterDisconnect();
  void GoInGame();
  void StartTimer(const char* tag, double seconds, std::function<void()> action);
  // Runs `attempt` after the next pause; shows the network error once the retries are used up.
  void Retry(std::function<void()> attempt);

  int retries_ = 0;
  bool listening_ = false;
};
