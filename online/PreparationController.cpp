/*
 * Takes the player from the preparation screen into an online match, against a person or the
 * computer. The privacy state held by NetworkController chooses the route: BehaveState stores it
 * and drops the connection, AfterDisconnect connects again online or offline, and
 * OnConnectedToMaster then searches for, creates or joins a room. The room callbacks start tagged
 * timers that lead to the game scene or to a computer opponent, and failed attempts go through
 * Retry. Timers and retries belong to this object and are killed when it is disabled or the
 * connection ends.
 */
#include "online/PreparationController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "online/NetworkController.h"
#include "online/RoomState.h"
#include "online/RoomTrace.h"
#include "services/ServicesConnection.h"

namespace rt = hosted::realtime;
using PreparationEnums::State;
using PrivacyEnums::PrivacyState;

namespace {

constexpr const char* kTag = "[PreparationController] ";

void Trace(const std::string& text) {
  engine::Log::Debug(kTag + text);
}

}  // namespace

// ---- The room scheme ----------------------------------------------------------------------------

std::string PreparationController::OperationsText() {
  // The ids are joined without a separator and compared as text, so order matters: 0 and 2 give
  // "02", while 2 and 0 give "20", and such players would not be matched. No ids give an empty
  // string.
  std::string text;
  for (int id : ModeControllerExtension::GetCurrentOperationsIndexes(nullptr)) {
    text += std::to_string(id);
  }
  engine::Log::Debug("[NetworkController] Operation SQL: " + text);
  return text;
}

// Every value is stored as text because LobbyFilter compares quoted strings. The keys and values
// here must stay the same as in the filter, or searching players will not find the rooms created
// with them.
rt::RoomProperties PreparationController::RoomProperties() {
  const ModeController& modes = ModeController::Instance();
  return rt::RoomProperties{
      {OPERATIONS_KEY, OperationsText()},
      {DIFFICULTY_KEY, std::to_string(PlayerData::LoadDifficulty())},
      {QUESTION_TYPE_KEY, std::to_string(static_cast<int>(modes.CurrentQuestionType()))},
      {MODE_KEY, std::to_string(static_cast<int>(modes.CurrentMode))},
  };
}

// Builds four equality tests joined by AND, so a room must agree on operations, difficulty,
// question type and mode. Operations "02" with difficulty 1 asks for rooms whose properties hold
// exactly "02" and "1" under those keys.
std::string PreparationController::LobbyFilter() {
  const ModeController& modes = ModeController::Instance();
  return fmt::format("{0} = \"{1}\" AND {2} = \"{3}\" AND {4} = \"{5}\" AND {6} = \"{7}\"",
                     OPERATIONS_KEY, OperationsText(), DIFFICULTY_KEY, PlayerData::LoadDifficulty(),
                     QUESTION_TYPE_KEY, static_cast<int>(modes.CurrentQuestionType()), MODE_KEY,
                     static_cast<int>(modes.CurrentMode));
}

// Random search and room creation both use this lobby; rooms created in another one would be
// outside the search.
rt::TypedLobby PreparationController::GetTypedLobby() {
  return rt::TypedLobby{kLobbyName, rt::LobbyType::SqlLobby};
}

std::string PreparationController::OwnRoomName() {
  return kOwnRoomPrefix + std::to_string(PlayerData::UniqueId());
}

bool PreparationController::ShouldCreateOfflineRoom(PrivacyState state) {
  // Offline mode is tested first because it applies whatever the privacy state is; the
  // configuration and the rating only matter for a client that is online.
  if (GameServices::Realtime().OfflineMode()) return true;
  if (!GameConfig::REMOTE_ONLINE_IS_BOT_FIRST() || state == PrivacyState::Private) return false;
  // No online question of the type counted yet reads as no rating (0), like a rating that is not
  // a number.
  const float elo = PlayerData::LoadOnlineElo(ModeController::Instance().CurrentQuestionType());
  // NaN compares unequal to everything, itself included, so it needs its own test. A rating of 0
  // gives true and one of 1200 gives false.
  return std::isnan(elo) || elo == 0.0f;
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void PreparationController::OnEnable() {
  RealtimeCallbacks::OnEnable();
  PlayerData::_TempIsReplay = false;
  PlayerData::_TempIsOpponentHangIn = false;
  NetworkController& network = NetworkController::Instance();
  network.isCheckInternet = true;
  if (!listening_) {
    EventDispatcherExtension::RegisterListener<&PreparationController::HandlePrivacyChanged>(
        this, EventEnums::EventID::OnRoomPrivacyChanged);
    listening_ = true;
  }
  ModeControllerExtension::SetBotActive(this, false);
  // The error code overload reports a failure here instead of throwing, so a missing file does not
  // stop the setup. Removing the picture keeps the last opponent's avatar from being taken for the
  // next one's.
  std::error_code ec;
  std::filesystem::remove(PlayerData::AvatarOpponentPath(), ec);
  const std::string userId = PlayerData::LoadUserId();
  if (userId.empty()) network.LoginAnonymously(nullptr);
  network.UploadAvatar(userId);
  retries_ = 0;
  ConnectState = State::Waiting;
  // A computer match played before leaves the client in offline mode: this room starts online.
  GameServices::Realtime().SetOfflineMode(false);
  Connect();
  BehaveState(Privacy());
}

void PreparationController::OnDisable() {
  RealtimeCallbacks::OnDisable();
  if (listening_) {
    EventDispatcherExtension::RemoveListener<&PreparationController::HandlePrivacyChanged>(
        this, EventEnums::EventID::OnRoomPrivacyChanged);
    listening_ = false;
  }
  // The timer and retry callbacks capture a raw this, so they must be gone before the object can
  // be destroyed.
  engine().Scheduler().KillOwner(this);
  // The privacy listener has already been removed, so this reset cannot start a new connection
  // through HandlePrivacyChanged.
  NetworkController::PrivacyStateMachine().ChangeState(PrivacyState::Normal);
  if (NetworkController* network = NetworkController::Held()) network->isCheckInternet = false;
}

// ---- Operations ---------------------------------------------------------------------------------

PrivacyState PreparationController::Privacy() {
  return NetworkController::PrivacyStateMachine().CurrentState;
}

void PreparationController::HandlePrivacyChanged(const std::any& payload) {
  // A payload of another type gives null and is ignored, leaving the current connection alone.
  const auto* state = std::any_cast<PrivacyState>(&payload);
  if (!state) return;
  BehaveState(*state);
}

// Switches to a route by starting the connection over. After Disconnect the work goes on in
// OnDisconnected, which sees the cause ClientRequested and calls AfterDisconnect; nothing about
// rooms is done here.
void PreparationController::BehaveState(PrivacyState state) {
  Trace(fmt::format("BehaveState: {}", static_cast<int>(state)));
  switch (state) {
    // The bot flag is set before the connection is dropped, because AfterDisconnect goes offline
    // only when both IsBot and the Bot state hold.
    case PrivacyState::Bot:
      ModeControllerExtension::SetBotActive(this, true);
      [[fallthrough]];
    case PrivacyState::Private:
    case PrivacyState::Normal:
    case PrivacyState::JoinPrivateRoom:
      NetworkController::PrivacyStateMachine().ChangeState(state);
      break;
  }
  // The new route gets its full number of attempts, and a retry still waiting from the old one is
  // cancelled so that it cannot create or join a room in the middle of the reconnection.
  retries_ = 0;
  engine().Scheduler().Kill(COROUTINE_RETRY_TAG);
  rt::RealtimeClient& client = GameServices::Realtime();
  if (client.State() == rt::ClientState::Disconnected) {
    // No disconnect callback comes for a client that is not connected: go on at once.
    AfterDisconnect();
    return;
  }
  client.Disconnect();
}

void PreparationController::Connect() {
  rt::RealtimeClient& client = GameServices::Realtime();
  ServicesConnection::PrepareRealtime();
  std::string region = GameConfig::REMOTE_FIXED_REGION();
  // The opponent's region, when known, wins over the configured one, so that both players connect
  // to the same region. It must be in the settings before ConnectUsingSettings reads them.
  if (!PlayerData::_TempOpponentRegion.empty()) {
    region = PlayerData::_TempOpponentRegion;
    Trace("Connect to opponent region: " + region);
  }
  client.Settings().fixedRegion = region;
  // The own room publishes user ids: the friend who joins it is known by this id.
  client.SetUserId(std::to_string(PlayerData::UniqueId()));
  client.ConnectUsingSettings();
}

// Gives up waiting for a person. The restart leads through AfterDisconnect into offline mode,
// where CreateRoom makes a one-player room and OnCreatedRoom starts the timer to the game scene.
void PreparationController::LoadBotMode() {
  Trace("LoadBotMode");
  BehaveState(PrivacyState::Bot);
}

// The action is taken by value so that it lives in the coroutine's frame during the wait; a
// reference could outlive the caller's object. An empty function is skipped, since calling it
// would throw.
engine::Routine PreparationController::EnumeratorWaitThenDo(double duration,
                                                            std::function<void()> action) {
  co_await engine::Wait(duration);
  if (action) action();
}

// The tag lets a single timer be cancelled, while the owner lets OnDisable and OnDisconnected
// cancel all of them together.
void PreparationController::StartTimer(const char* tag, double seconds,
                                       std::function<void()> action) {
  engine().Scheduler().Start(EnumeratorWaitThenDo(seconds, std::move(action)), tag, this,
                             engine::Segment::SlowUpdate);
}

void PreparationController::Retry(std::function<void()> attempt) {
  // At the limit the player is told and nothing more is scheduled. The count stays there until a
  // room is created or joined, or BehaveState starts a new route.
  if (retries_ >= kMaxRetries) {
    engine::Log::Warningf("[PreparationController] Gave up after {} attempts", retries_);
    if (IPopupHost* ui = PopupHost::Instance(engine())) ui->ShowNetworkDisconnectPopUp();
    return;
  }
  // The wait doubles with each attempt up to the longest delay. The count is raised afterwards, so
  // the first retry waits kFirstRetryDelay times 1, the second times 2 and the fourth times 8,
  // unless capped.
  const double delay = std::min(kLongestRetryDelay, kFirstRetryDelay * std::pow(2.0, retries_));
  ++retries_;
  Trace(fmt::format("Retry {} in {} s", retries_, delay));
  engine().Scheduler().Start(EnumeratorWaitThenDo(delay, std::move(attempt)), COROUTINE_RETRY_TAG,
                             this, engine::Segment::Update);
}

void PreparationController::SetPlayerProperties() {
  rt::RealtimeClient& client = GameServices::Realtime();
  const ModeController& modes = ModeController::Instance();
  const QuestionEnums::Type type = modes.CurrentQuestionType();
  Trace(fmt::format("Room count: {}, question type: {}", client.CountOfRooms(),
                    static_cast<int>(type)));
  client.SetAutomaticallySyncScene(true);
  const std::string avatarName = PlayerData::LoadAvatarName();
  // The wins and losses are those of the current mode and question type. The user id is sent only
  // for a custom avatar; with a built-in one the entry is an empty string.
  client.SetLocalPlayerProperties({
      {VICTORY_KEY, std::to_string(PlayerData::LoadVictory(modes.CurrentMode, type))},
      {DEFEAT_KEY, std::to_string(PlayerData::LoadDefeat(modes.CurrentMode, type))},
      {DEFAULT_AVATAR_KEY, avatarName},
      {AVATAR_URL_KEY, avatarName == kCustomAvatarName ? PlayerData::LoadUserId() : std::string()},
  });
}

void PreparationController::CreateRoom() {
  rt::RealtimeClient& client = GameServices::Realtime();
  const PrivacyState state = Privacy();
  rt::RoomOptions options;
  options.isOpen = true;
  options.customRoomProperties = RoomProperties();
  // Lists the properties the lobby may see. All four keys used by LobbyFilter must be here, or the
  // search has nothing to compare them with.
  options.customRoomPropertiesForLobby = {OPERATIONS_KEY, DIFFICULTY_KEY, QUESTION_TYPE_KEY,
                                          MODE_KEY};
  // The offline room is hidden and holds one player, so no one can join it. Returning here also
  // leaves _TempCreatedPrivateRoom as it was.
  if (ShouldCreateOfflineRoom(state)) {
    Trace("Create offline room...");
    options.isVisible = false;
    options.maxPlayers = 1;
    options.publishUserId = false;
    client.CreateRoom(kOfflineRoomName, options, rt::TypedLobby::Default());
    return;
  }
  // A private room's name is its only key besides the invitation: a random one, never the
  // public player id.
  const bool hidden = state == PrivacyState::Private;
  const std::string name = hidden ? RoomState::NewRoomName() : OwnRoomName();
  // Kept for public rooms too, despite the variable's name.
  PlayerData::_TempCreatedPrivateRoom = name;
  options.isVisible = !hidden;
  if (hidden && !PlayerData::_TempIdWhoInvited.empty())
    options.expectedUsers = {PlayerData::_TempIdWhoInvited};
  options.maxPlayers = 2;
  options.publishUserId = true;
  options.playerTtl = kPlayerTtl;
  Trace("Player TTL: " + std::to_string(kPlayerTtl));
  Trace("Create room " + name);
  client.CreateRoom(name, options, GetTypedLobby());
}

// The name is read from PlayerData on each call, so a retry uses the value held at that time.
void PreparationController::JoinPrivateRoom() {
  const std::string& name = PlayerData::_TempPrivateRoomName;
  Trace("Join private room " + name);
  GameServices::Realtime().JoinRoom(name);
  RoomTrace::ChatPublic("Want to join" + name);
}

// The mode passed on is Online against the computer as well; the bot flag is what tells the two
// kinds of match apart.
void PreparationController::GoInGame() {
  SceneExtension::GoToInGameScene(ModeEnums::Type::Online,
                                  ModeController::Instance().CurrentQuestionType());
}

// ---- Real-time callbacks ------------------------------------------------------------------------

void PreparationController::OnConnectedToMaster() {
  RealtimeCallbacks::OnConnectedToMaster();
  Trace("OnConnectedToMaster");
  // Set before any room is entered, so that the opponent finds the score and avatar as soon as
  // both are in the room.
  SetPlayerProperties();
  ConnectState = State::Waiting;
  rt::RealtimeClient& client = GameServices::Realtime();
  switch (Privacy()) {
    case PrivacyState::Normal:
      // Only an online client in the Normal state searches, for a room of two players. If none
      // fits, OnJoinRandomFailed creates one.
      if (!client.OfflineMode()) {
        const std::string filter = LobbyFilter();
        Trace("SQL Lobby Filter: " + filter);
        client.JoinRandomRoom(filter, 2, rt::MatchmakingMode::FillRoom, GetTypedLobby());
        return;
      }
      CreateRoom();
      return;
    case PrivacyState::Private:
    case PrivacyState::Bot:
      CreateRoom();
      return;
    case PrivacyState::JoinPrivateRoom:
      JoinPrivateRoom();
      return;
  }
}

void PreparationController::OnDisconnected(rt::DisconnectCause cause) {
  RealtimeCallbacks::OnDisconnected(cause);
  Trace(fmt::format("OnDisconnected: {}", rt::DisconnectCauseName(cause)));
  // Timers started for the lost room must not go on to load the game scene or a bot match.
  engine().Scheduler().KillOwner(this);
  // Only a disconnect asked for by this client, as in BehaveState, leads on to a new connection.
  // For other causes the popup is shown and no reconnection is started here.
  if (cause != rt::DisconnectCause::ClientRequested) {
    if (IPopupHost* ui = PopupHost::Instance(engine())) ui->ShowNetworkDisconnectPopUp();
    return;
  }
  AfterDisconnect();
}

void PreparationController::AfterDisconnect() {
  rt::RealtimeClient& client = GameServices::Realtime();
  if (ModeController::Instance().IsBot && Privacy() == PrivacyState::Bot) {
    // The computer opponent plays in an offline room of this client.
    client.SetOfflineMode(true);
    client.ConnectUsingSettings();
    return;
  }
  Connect();
}

void PreparationController::OnCreatedRoom() {
  RealtimeCallbacks::OnCreatedRoom();
  Trace("OnCreatedRoom");
  retries_ = 0;
  // Lets OnJoinedRoom see that the room being entered is the player's own and keep this state.
  ConnectState = State::InOwnRoom;
  const PrivacyState state = Privacy();
  // A bot match goes to the game after a short wait. A Normal room waits for a person and then
  // falls back to the bot, which is also how a one-player room made in that state moves on. A
  // private room gets no timer and waits for the friend.
  if (ModeController::Instance().IsBot && state == PrivacyState::Bot) {
    StartTimer(COROUTINE_GO_TO_SCENE, GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME(),
               [this] { GoInGame(); });
  } else if (state == PrivacyState::Normal) {
    StartTimer(COROUTINE_BOT_TAG, GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(),
               [this] { LoadBotMode(); });
  }
}

void PreparationController::OnCreateRoomFailed(int returnCode, const std::string& message) {
  RealtimeCallbacks::OnCreateRoomFailed(returnCode, message);
  Trace(fmt::format("OnCreateRoomFailed: {} {}", returnCode, message));
  // CreateRoom reads the privacy state again on each attempt. A private room gets a new random
  // name every time, while the player's own public room keeps the same one.
  Retry([this] { CreateRoom(); });
}

void PreparationController::OnJoinedRoom() {
  RealtimeCallbacks::OnJoinedRoom();
  Trace("OnJoinedRoom");
  if (ConnectState != State::InOwnRoom) {
    ConnectState = State::EnterSomeOneRoom;
    retries_ = 0;
  }
}

void PreparationController::OnJoinRoomFailed(int returnCode, const std::string& message) {
  RealtimeCallbacks::OnJoinRoomFailed(returnCode, message);
  Trace(fmt::format("OnJoinRoomFailed: {} {}", returnCode, message));
  if (Privacy() != PrivacyState::JoinPrivateRoom) return;
  Retry([this] {
    // The state is checked again because it may have changed during the wait, and the stored room
    // name would then no longer be wanted.
    if (Privacy() == PrivacyState::JoinPrivateRoom) JoinPrivateRoom();
  });
}

void PreparationController::OnJoinRandomFailed(int returnCode, const std::string& message) {
  RealtimeCallbacks::OnJoinRandomFailed(returnCode, message);
  Trace(fmt::format("OnJoinRandomFailed: {} {}", returnCode, message));
  // Finding no fitting room is an ordinary outcome, so the player opens one at once, without using
  // up a retry.
  CreateRoom();
}

void PreparationController::OnPlayerEnteredRoom(const rt::Player& newPlayer) {
  RealtimeCallbacks::OnPlayerEnteredRoom(newPlayer);
  Trace("OnPlayerEnteredRoom");
  if (IPopupHost* ui = PopupHost::Instance(engine())) {
    engine::GameObject* panel = ui->SearchOpponentPart();
    // The popup parts are closed only while the opponent search is really showing, so that another
    // popup is not closed by mistake.
    if (ui->CheckActivePopup(UIEnums::Popup::SearchOpponent) && panel && panel->activeSelf()) {
      ui->DisableCurrentActiveParts();
    }
  }
  // Without this the bot timer could still fire and restart the connection, leaving the opponent
  // who has just arrived. The scene timer is cleared too, so that only one is pending.
  engine().Scheduler().Kill(COROUTINE_BOT_TAG);
  engine().Scheduler().Kill(COROUTINE_GO_TO_SCENE);
  StartTimer(COROUTINE_GO_TO_SCENE, GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME(),
             [this] { GoInGame(); });
}

void PreparationController::OnPlayerLeftRoom(const rt::Player& otherPlayer) {
  RealtimeCallbacks::OnPlayerLeftRoom(otherPlayer);
  Trace("OnPlayerLeftRoom");
  // The opponent left before the match began, so the planned move to the game scene is called off.
  engine().Scheduler().Kill(COROUTINE_GO_TO_SCENE);
  if (Privacy() == PrivacyState::Bot) {
    StartTimer(COROUTINE_BOT_TAG, GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(),
               [this] { LoadBotMode(); });
  }
  ConnectState = State::InOwnRoom;
  // Whatever the route was, a private challenge included, the player goes back to the Normal one
  // and reconnects.
  BehaveState(PrivacyState::Normal);
}
