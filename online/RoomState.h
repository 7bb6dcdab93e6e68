#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "hosted/realtime/RealtimeTypes.h"

class RoomStateHost;

// The kinds of room state a host switches between.
enum class RoomType : std::int32_t {
  Private = 0,
  Normal = 1,
  Bot = 2,
  ConnectPrivate = 3,
};
const char* RoomTypeName(RoomType type);

// One way of finding an opponent: how to connect to the real-time service, what to do once
// connected and how to react to the room's events until the match screen loads. A host holds
// one state at a time and forwards every callback of the real-time client to it; the host
// replaces the state to change strategy. A state's timers run on the host's scheduler under
// the tags below and are owned by the host, which kills them whenever it changes state.
class RoomState {
 public:
  static constexpr const char* OPERATORS_PROP_KEY = "C0";
  static constexpr const char* DIFFICULTY_PROP_KEY = "C1";
  static constexpr const char* QUESTION_TYPE_PROP_KEY = "C2";
  static constexpr const char* QUESTION_TYPE_RAW_KEY = "QuestionType";
  static constexpr const char* WAIT_TOO_LONG_EVENT = "WaitTooLong";
  static constexpr const char* PLAYER_JOINED_EVENT = "PlayerJoined";
  static constexpr const char* PLAYER_LEFT_EVENT = "PlayerLeft";

  // Timer tags.
  static constexpr const char* COROUTINE_BOT_TAG = "COROUTINE_BOT_TAG";
  static constexpr const char* COROUTINE_GO_TO_SCENE = "COROUTINE_GO_TO_SCENE";
  static constexpr const char* COROUTINE_PLAYER_NOT_ACCEPT = "COROUTINE_PLAYER_NOT_ACCEPT";
  static constexpr const char* COROUTINE_RETRY_TAG = "COROUTINE_ROOM_RETRY_TAG";
  static constexpr const char* COROUTINE_LOOK_AGAIN_TAG = "COROUTINE_LOOK_AGAIN_TAG";

  // A random search waiting alone in its own room looks for an older waiting room this often
  // (a draw between the two, new at every look).
  static constexpr double kShortestLookInterval = 1.0;
  static constexpr double kLongestLookInterval = 2.5;

  // Retries of room creation and of the private room's connection: the first after 1 s, each
  // further wait doubled up to 30 s, and no more than this many.
  static constexpr int kMaxRetries = 6;
  static constexpr double kFirstRetryDelay = 1.0;
  static constexpr double kLongestRetryDelay = 30.0;

  static constexpr const char* kLobbyName = "Online";
  static constexpr const char* kOfflineRoomName = "RoomOffline";

  explicit RoomState(RoomStateHost& host) : host_(host) {}
  virtual ~RoomState() = default;
  RoomState(const RoomState&) = delete;
  RoomState& operator=(const RoomState&) = delete;

  virtual RoomType Type() const = 0;

  virtual void Connect();
  virtual void OnDisconnected(hosted::realtime::DisconnectCause cause);
  virtual void OnConnectedToMaster() = 0;
  virtual void OnPlayerLeftRoom(const hosted::realtime::Player& player);
  virtual void OnPlayerEnteredRoom(const hosted::realtime::Player& player);
  virtual void OnJoinedRoom();
  virtual void OnJoinRoomFailed(int code, const std::string& message);
  virtual void OnJoinRandomFailed(int code, const std::string& message);
  virtual void OnCreatedRoom();
  virtual void OnCreateRoomFailed(int code, const std::string& message);
  virtual void OnOlderRoomFound(const std::string& roomName);
  virtual void CreateRoom() = 0;

  // A timed routine: waits `duration` seconds, logs "Enumer Wait Then Do" and runs the action.
  static engine::Routine EnumeratorWaitThenDo(double duration, std::function<void()> action);
  static hosted::realtime::TypedLobby GetTypedLobby();
  // The ids of every operation of the mode settings' list, in list order ("0123").
  static std::string ConvertOperationsToSQLFilter();
  // The lobby filter for the stored difficulty and the current question type.
  static std::string LobbyFilter();
  // The four room properties every kind of room carries.
  static hosted::realtime::RoomProperties RoomProperties();
  // "Room" followed by 20 random characters.
  static std::string NewRoomName();

 protected:
  // Sets the nickname, the region "asia" and online mode, then connects.
  void ConnectOnline(bool setNickName = true);
  // Starts a timer of the host under the tag.
  void StartTimer(const char* tag, double seconds, engine::Segment segment,
                  std::function<void()> action);
  // Runs `attempt` again after the next back-off delay; false when the retries are used up.
  bool ScheduleRetry(std::function<void()> attempt);
  int RetriesUsed() const { return retries_; }
  void ResetRetries() { retries_ = 0; }

  RoomStateHost& host_;

 private:
  int retries_ = 0;
};

// A random opponent through the lobby "Online", with a timer that hands over to the bot.
class NormalRoomState : public RoomState {
 public:
  using RoomState::RoomState;
  RoomType Type() const override { return RoomType::Normal; }
  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(int code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const hosted::realtime::Player& player) override;
  void OnPlayerLeftRoom(const hosted::realtime::Player& player) override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnJoinRoomFailed(int code, const std::string& message) override;
  void OnOlderRoomFound(const std::string& roomName) override;
  void CreateRoom() override;

  // The older room this search is moving to (empty while it is not moving).
  const std::string& MovingTo() const { return movingTo_; }

 private:
  void StartBotWait();
  // Alone in its own room: the next look for an older waiting room, at a random interval.
  void ScheduleLook();
  static bool AloneInRoom();
  std::string roomName_;
  std::string movingTo_;
};

// An offline one-player room and a computer opponent with a generated name.
class BotRoomState : public RoomState {
 public:
  using RoomState::RoomState;
  RoomType Type() const override { return RoomType::Bot; }
  void Connect() override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;
  void OnConnectedToMaster() override;
  void OnJoinedRoom() override;
  void CreateRoom() override;
  // Loads the match screen chosen when the search began, with the bot flag set.
  void LoadLevel();
};

// The inviter of a challenge: an invisible named room, the invitation and a 30-second wait for
// the invited player.
class PrivateRoomState : public RoomState {
 public:
  using RoomState::RoomState;
  RoomType Type() const override { return RoomType::Private; }
  void Connect() override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;
  void OnConnectedToMaster() override;
  void OnPlayerEnteredRoom(const hosted::realtime::Player& player) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void CreateRoom() override;
  // Whether the invitation is out and nobody has answered it yet.
  bool IsChallengePending() const { return pending_; }
  // The invited player refused or did not come.
  void EndChallenge() { pending_ = false; }

  float quitCountdown = 30.0f;
  // Whether the room's creation sends the invitation; a friend challenge sends its own
  // private invitation once the room is joined.
  bool inviteOnCreated = true;

 private:
  bool pending_ = false;
  bool inGame_ = false;
};

// The invited player: joins the inviter's room by name.
class ConnectPrivateState : public RoomState {
 public:
  using RoomState::RoomState;
  RoomType Type() const override { return RoomType::ConnectPrivate; }
  void Connect() override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;
  void OnConnectedToMaster() override;
  void OnJoinedRoom() override;
  void CreateRoom() override {}

  std::string room;

 private:
  bool reconnected_ = false;
};
