/*
 * Keeps one game object connected to the chat service. ChatConnection owns the client and stands
 * between it and the owner as the listener, so it can act on a report before passing it on.
 * Connect asks the pacing for leave, makes the client if there is none and starts the attempt; a
 * failed or lost connection sets a wait, and Update calls Connect again once it is over. Update
 * must keep running, since it also services the client. After Quit or Close no attempt starts
 * again, because the pacing never leaves its quitting state.
 */
#include "cloud/ChatConnection.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"

namespace {

constexpr const char* kChatRegion = "asia";

}  // namespace

// ---- Settings and pacing --------------------------------------------------------------------

std::unique_ptr<hosted::ChatClient> ChatConnectionSettings::MakeClient(
    engine::Engine& engine, hosted::ChatListener& listener) const {
  hosted::ChatClientConfig config;
  config.openLink = openLink;
  config.credentials = credentials ? credentials : std::make_shared<hosted::ChatCredentials>();
  config.tokenWaitMs = tokenWaitMs;
  // The clock lambda keeps a bare pointer, so the engine must outlive the client. It turns seconds
  // into whole milliseconds and cuts the rest: 12.3456 s gives 12345.
  engine::Engine* owner = &engine;
  config.nowMs = [owner] { return static_cast<std::int64_t>(owner->Time().Monotonic() * 1000.0); };
  auto client = std::make_unique<hosted::ChatClient>(listener, std::move(config));
  client->chatRegion = kChatRegion;
  return client;
}

bool ChatConnectionSettings::Connect(hosted::ChatClient& client, const std::string& userId) const {
  const hosted::realtime::RealtimeSettings& realtime = GameServices::Realtime().Settings();
  return client.Connect(appId.empty() ? realtime.appId : appId,
                        appVersion.empty() ? realtime.gameVersion : appVersion, userId);
}

bool ChatReconnectPacing::BeginAttempt(double now) {
  if (quitting_) return false;
  if (now < nextAttemptAt_) {
    // The request is remembered, not dropped: after a failure at 10 s with a 1 s wait, a call at
    // 10.5 s returns false, and Due turns true at 11 s.
    due_ = true;
    return false;
  }
  due_ = false;
  return true;
}

void ChatReconnectPacing::Failed(double now) {
  if (quitting_) return;
  due_ = true;
  nextAttemptAt_ = now + wait_;
  // Doubled after use, so successive failures wait 1, 2, 4, 8, 16 and then 30 s, where min cuts 32
  // to the limit.
  wait_ = std::min(wait_ * 2, kLongestRetrySeconds);
}

void ChatReconnectPacing::Connected() {
  wait_ = kFirstRetrySeconds;
  due_ = false;
  nextAttemptAt_ = 0;
}

void ChatReconnectPacing::Quit() {
  quitting_ = true;
  due_ = false;
}

// ---- Connection -----------------------------------------------------------------------------

ChatConnection::ChatConnection(hosted::ChatListener& owner, Options options)
    : owner_(owner), options_(std::move(options)) {}

ChatConnection::~ChatConnection() = default;

std::string ChatConnection::OwnUserId() {
  return std::to_string(PlayerData::UniqueId());
}

std::optional<std::pair<Data, CloudMsgEnums::Type>> ChatConnection::ReadRecord(
    const std::string& text) {
  std::optional<Data> data = Data::FromJson(text);
  if (!data) return std::nullopt;
  std::optional<CloudMsgEnums::Type> type = CloudMsgEnums::GetType(data->msgType);
  if (!type) return std::nullopt;
  return std::make_pair(std::move(*data), *type);
}

double ChatConnection::Now() const {
  return engine_ ? engine_->Time().unscaledTime() : 0.0;
}

const ChatConnectionSettings* ChatConnection::Connect(engine::Engine& engine) {
  engine_ = &engine;
  if (pacing_.Quitting()) return nullptr;
  if (client_) {
    const hosted::ChatState state = client_->State();
    if (state == hosted::ChatState::Connecting || state == hosted::ChatState::Connected ||
        state == hosted::ChatState::Disconnecting)
      return nullptr;  // one attempt at a time
  }
  // A granted attempt clears due_, so missing settings below give one warning per call to Connect
  // rather than one per frame.
  if (!pacing_.BeginAttempt(Now())) return nullptr;
  const ChatConnectionSettings* settings = engine.Service<ChatConnectionSettings>();
  if (!settings || !settings->openLink) {
    engine::Log::Warning(options_.logTag + " No chat service to connect to");
    return nullptr;
  }
  engine::Log::Debug(options_.logTag + " Connect Chat...");
  if (!client_) client_ = settings->MakeClient(engine, *this);
  if (!settings->Connect(*client_, OwnUserId())) pacing_.Failed(Now());
  return settings;
}

void ChatConnection::Update(engine::Engine& engine) {
  engine_ = &engine;
  if (client_) client_->Service();
  // Reconnections start here, after the client's own callbacks have returned.
  if (pacing_.Due(Now())) Connect(engine);
}

void ChatConnection::Quit() {
  // Comes before Disconnect, so that a Disconnected report it leads to finds Failed switched off
  // and plans no reconnection.
  pacing_.Quit();
  if (client_) client_->Disconnect(hosted::ChatDisconnectCause::DisconnectByClientLogic);
}

void ChatConnection::Close() {
  pacing_.Quit();
  client_.reset();
}

void ChatConnection::Watch(const std::vector<std::string>& userIds) {
  for (const std::string& id : userIds) {
    if (std::find(watched_.begin(), watched_.end(), id) == watched_.end()) watched_.push_back(id);
  }
  // Ids given while offline are only stored, and OnConnected registers them. An id already in
  // watched_ is not stored twice but is still sent again here.
  if (!userIds.empty() && CanChat()) client_->AddFriends(userIds);
}

// ---- Chat listener --------------------------------------------------------------------------

void ChatConnection::DebugReturn(int level, const std::string& message) {
  owner_.DebugReturn(level, message);
}

void ChatConnection::OnChatStateChange(hosted::ChatState state) {
  // Never reconnect from inside the client's callback: the next frame does it.
  if (state == hosted::ChatState::Disconnected) pacing_.Failed(Now());
  // Told after the pacing, so an owner that calls Connect from its handler meets the wait and
  // cannot start an attempt inside the callback.
  owner_.OnChatStateChange(state);
}

void ChatConnection::OnConnected() {
  pacing_.Connected();
  for (int status : options_.statuses) client_->SetOnlineStatus(status);
  for (const std::string& channel : options_.channels) client_->Subscribe({channel});
  if (!watched_.empty()) client_->AddFriends(watched_);
  // The owner hears last, when its statuses, channels and watched users have already been
  // requested from the client.
  owner_.OnConnected();
}

// Retries hang on the state report in OnChatStateChange, so this report leaves the pacing alone.
void ChatConnection::OnDisconnected() {
  owner_.OnDisconnected();
}

void ChatConnection::OnGetMessages(const std::string& channelName,
                                   const std::vector<std::string>& senders,
                                   const std::vector<std::string>& messages) {
  owner_.OnGetMessages(channelName, senders, messages);
}

void ChatConnection::OnPrivateMessage(const std::string& sender, const std::string& message,
                                      const std::string& channelName) {
  owner_.OnPrivateMessage(sender, message, channelName);
}

void ChatConnection::OnSubscribed(const std::vector<std::string>& channels,
                                  const std::vector<bool>& results) {
  owner_.OnSubscribed(channels, results);
}

void ChatConnection::OnUnsubscribed(const std::vector<std::string>& channels) {
  owner_.OnUnsubscribed(channels);
}

void ChatConnection::OnStatusUpdate(const std::string& user, int status, bool gotMessage,
                                    const std::string& message) {
  owner_.OnStatusUpdate(user, status, gotMessage, message);
}
