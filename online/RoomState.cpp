/*
 * Supplies what the room states share: connecting, describing a room to the lobby, tagged timers
 * and retries with growing waits. The static helpers build the filter and the properties from the
 * same stored settings, so a search and the rooms it should find agree. The default callbacks log,
 * do nothing, or turn a player's coming and going into game messages that the host listens for.
 * Timers run on the host's scheduler, so a state must not outlive its host.
 */
#include "online/RoomState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/QuestionEnums.h"
#include "core/SumoraUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "online/RoomStateHost.h"
#include "services/ServicesConnection.h"

namespace rt = hosted::realtime;

const char* RoomTypeName(RoomType type) {
  switch (type) {
    case RoomType::Private:
      return "Private Room";
    case RoomType::Normal:
      return "Normal Room";
    case RoomType::Bot:
      return "Bot Room";
    case RoomType::ConnectPrivate:
      return "Connect Private";
  }
  // Reached only by a number cast to RoomType that matches none of the four values.
  return "";
}

// ---- Helpers ----------------------------------------------------------------------------------

engine::Routine RoomState::EnumeratorWaitThenDo(double duration, std::function<void()> action) {
  co_await engine::Wait(duration);
  engine::Log::Debug("Enumer Wait Then Do");
  if (action) action();
}

rt::TypedLobby RoomState::GetTypedLobby() {
  return rt::TypedLobby{kLobbyName, rt::LobbyType::SqlLobby};
}

// The ids are joined without a separator, so ids 1 and 2 give the same text as a single id 12.
std::string RoomState::ConvertOperationsToSQLFilter() {
  std::string text;
  for (int id : ModeController::Instance().GetAllOperators()) text += std::to_string(id);
  return text;
}

// Difficulty 2 gives C1 = "2" AND C2 = "<type name>". The operators under C0 are published with
// the room but not filtered on here.
std::string RoomState::LobbyFilter() {
  const QuestionEnums::Type type = ModeController::Instance().CurrentQuestionType();
  return fmt::format("{0} = \"{1}\" AND {2} = \"{3}\"", DIFFICULTY_PROP_KEY,
                     PlayerData::LoadDifficulty(), QUESTION_TYPE_PROP_KEY,
                     QuestionEnums::GetTypeName(type));
}

rt::RoomProperties RoomState::RoomProperties() {
  const QuestionEnums::Type type = ModeController::Instance().CurrentQuestionType();
  return rt::RoomProperties{
      {OPERATORS_PROP_KEY, ConvertOperationsToSQLFilter()},
      {DIFFICULTY_PROP_KEY, std::to_string(PlayerData::LoadDifficulty())},
      {QUESTION_TYPE_PROP_KEY, QuestionEnums::GetTypeName(type)},
      {QUESTION_TYPE_RAW_KEY, static_cast<std::int32_t>(type)},
  };
}

std::string RoomState::NewRoomName() {
  return "Room" + SumoraUtils::RandomID(20);
}

// Identity, region and mode are all set before ConnectUsingSettings, which starts the connection
// with them. With setNickName false the client keeps the nickname it has.
void RoomState::ConnectOnline(bool setNickName) {
  rt::RealtimeClient& client = GameServices::Realtime();
  ServicesConnection::PrepareRealtime();
  if (setNickName) client.SetNickName(PlayerData::LoadNickName());
  // The room publishes user ids: an invited player is known by the id the invitation went to.
  client.SetUserId(std::to_string(PlayerData::UniqueId()));
  client.Settings().fixedRegion = "asia";
  client.SetOfflineMode(false);
  client.ConnectUsingSettings();
}

// Actions often capture the state's `this`, so the tag must be one that RoomStateHost::KillTimers
// stops before the state is replaced.
void RoomState::StartTimer(const char* tag, double seconds, engine::Segment segment,
                           std::function<void()> action) {
  host_.engine().Scheduler().Start(EnumeratorWaitThenDo(seconds, std::move(action)), tag, &host_,
                                   segment);
}

// Successive calls wait 1, 2, 4, 8, 16 and 30 s; the seventh returns false without running
// `attempt`, and the caller must then end the search or challenge itself. The count goes on until
// ResetRetries.
bool RoomState::ScheduleRetry(std::function<void()> attempt) {
  if (retries_ >= kMaxRetries) {
    engine::Log::Warningf("[RoomState] Gave up after {} retries", retries_);
    return false;
  }
  const double delay = std::min(kLongestRetryDelay, kFirstRetryDelay * std::pow(2.0, retries_));
  ++retries_;
  engine::Log::Debugf("[RoomState] Retry {} in {} s", retries_, delay);
  StartTimer(COROUTINE_RETRY_TAG, delay, engine::Segment::Update, std::move(attempt));
  return true;
}

// ---- Base behaviour ---------------------------------------------------------------------------

void RoomState::Connect() {
  ConnectOnline();
}

void RoomState::OnDisconnected(rt::DisconnectCause /*cause*/) {}

void RoomState::OnPlayerLeftRoom(const rt::Player& /*player*/) {
  GameMessages::Send(PLAYER_LEFT_EVENT, &host_.gameObject());
}

// An override that checks the player should call this last, as PrivateRoomState does: the message
// makes the host play the success look.
void RoomState::OnPlayerEnteredRoom(const rt::Player& /*player*/) {
  GameMessages::Send(PLAYER_JOINED_EVENT, &host_.gameObject());
}

void RoomState::OnJoinedRoom() {}

void RoomState::OnJoinRoomFailed(int code, const std::string& message) {
  engine::Log::Debugf("Join Room Failed: {} - {}", code, message);
}

void RoomState::OnJoinRandomFailed(int /*code*/, const std::string& /*message*/) {}

void RoomState::OnCreatedRoom() {}

void RoomState::OnOlderRoomFound(const std::string& /*roomName*/) {}

void RoomState::OnCreateRoomFailed(int code, const std::string& message) {
  engine::Log::Debugf("Return Code: {}Message: {}", code, message);
}
