/*
 * Runs the server side of chat: a request arrives as a named call for a session, is checked,
 * changes the shared tables and may push events to other sessions. A session has to pass Connect
 * first; the other handlers get their Session from Connected, which fails the call otherwise.
 * Users, channels and watchers are keyed by space, the application id and region joined by a
 * slash, so sessions in different spaces do not reach each other. What a session joins is recorded
 * twice, in the session and in an index by name, and SessionClosed uses the first record to clean
 * up the second.
 */
#include "hosted/chat/ChatService.h"

#include "base/Log.h"
#include "hosted/service/Args.h"

namespace hosted {
namespace {

// Lengths are compared in bytes, so an id in non-ASCII UTF-8 reaches 128 with fewer characters.
// kMaxChannelName also bounds the region given to Connect.
constexpr size_t kMaxUserId = 128;
constexpr size_t kMaxChannelName = 128;
constexpr size_t kMaxChannelsPerSession = 64;
constexpr size_t kMaxWatchedPerSession = 1024;

Reply Invalid(std::string message) {
  return Reply::Fail(ChatError::InvalidParams, "InvalidParams", std::move(message));
}

// Reads a list of non-empty texts of at most `maxLength` bytes.
bool ReadNames(const Message& args, const char* key, size_t maxLength,
               std::vector<std::string>& out) {
  // An empty array is valid and yields no names; duplicates are kept. On false, `out` may already
  // hold the names before the bad one, so callers refuse the whole request and drop the list.
  auto it = args.find(key);
  if (it == args.end() || !it->is_array()) return false;
  for (const auto& v : *it) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > maxLength) return false;
    out.push_back(s);
  }
  return true;
}

// Takes `session` out of the set filed under `key`, and the set out of `index` once empty.
template <typename Index>
void Unlink(Index& index, const typename Index::key_type& key, SessionId session) {
  // A key or session that is not there is ignored, so callers need not check membership first.
  // Dropping empty sets keeps names that nobody uses any more from piling up in the index.
  auto entry = index.find(key);
  if (entry == index.end()) return;
  entry->second.erase(session);
  if (entry->second.empty()) index.erase(entry);
}

}  // namespace

ChatService::ChatService(ChatServiceConfig config) : config_(std::move(config)) {
  // Turns a member function into a handler that calls it on this object, so a new operation needs
  // one Handle line and a method with this signature.
  auto bind = [this](Reply (ChatService::*method)(SessionId, const Message&)) {
    return [this, method](SessionId s, const Message& args) { return (this->*method)(s, args); };
  };
  Handle("connect", bind(&ChatService::Connect));
  Handle("private", bind(&ChatService::PrivateMessage));
  Handle("publish", bind(&ChatService::Publish));
  Handle("subscribe", bind(&ChatService::Subscribe));
  Handle("unsubscribe", bind(&ChatService::Unsubscribe));
  Handle("setStatus", bind(&ChatService::SetOnlineStatus));
  Handle("addFriends", bind(&ChatService::AddFriends));
  Handle("removeFriends", bind(&ChatService::RemoveFriends));
}

int ChatService::StatusOf(const std::string& appId, const std::string& region,
                          const std::string& userId) {
  // Takes the mutex itself, unlike the handlers and helpers below, which do not lock. The result
  // is also 0 for a connected user who chose that status through SetOnlineStatus.
  std::lock_guard lock(Mutex());
  auto it = users_.find({appId + "/" + region, userId});
  return it == users_.end() ? kStatusOffline : it->second.status;
}

// Null means `failure` has been filled in and is to be returned as it stands. Otherwise the
// pointer leads into sessions_ and holds until that entry is erased.
ChatService::Session* ChatService::Connected(SessionId session, Reply& failure) {
  auto it = sessions_.find(session);
  if (it == sessions_.end() || !it->second.connected) {
    failure = Reply::Fail(ChatError::NotConnected, "NotConnected", "connect first");
    return nullptr;
  }
  return &it->second;
}

Reply ChatService::Connect(SessionId session, const Message& args) {
  // The lookup creates the entry on a first attempt. A refusal further down leaves it with
  // `connected` false, so the same session can try again.
  if (sessions_[session].connected)
    return Reply::Fail(ChatError::AlreadyConnected, "AlreadyConnected", "already connected");
  const auto appId = args::String(args, "appId").value_or("");
  if (!config_.appId.empty() && appId != config_.appId) {
    base::Log::Warning("[ChatService] refused a connection for another application");
    return Reply::Fail(ChatError::InvalidApplication, "InvalidApplication", "unknown application");
  }
  const auto userId = args::String(args, "userId").value_or("");
  const auto token = args::String(args, "token").value_or("");
  const auto region = args::String(args, "region").value_or("");
  if (userId.empty() || userId.size() > kMaxUserId || region.size() > kMaxChannelName)
    return Invalid("a user id of 1 to 128 characters is required");
  if (!config_.verifyToken || !config_.verifyToken(userId, token)) {
    base::Log::Warningf("[ChatService] refused user {}: bad token", userId);
    return Reply::Fail(ChatError::InvalidAuthentication, "InvalidAuthentication",
                       "the token does not belong to that user");
  }
  // All checks lie above this point, so a refused caller never gets an entry in users_.
  Session& s = sessions_[session];
  s.connected = true;
  s.space = appId + "/" + region;
  s.userId = userId;
  User& user = users_[{s.space, userId}];
  // Must be read before the insert below. Only a user's first connection sets the status: if one
  // session has set 5, a second one joins and the status stays 5 instead of going back to 2.
  const bool wasOffline = user.sessions.empty();
  user.sessions.insert(session);
  if (wasOffline) SetStatus(s.space, userId, kStatusOnline, "", false);
  return Reply::Ok({{"userId", userId}});
}

void ChatService::SessionClosed(SessionId session) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return;
  // The session leaves sessions_ and both indexes before any status is pushed, so a user who
  // watches himself causes no push to the connection that is closing.
  Session s = std::move(it->second);
  sessions_.erase(it);
  if (!s.connected) return;
  for (const auto& channel : s.channels) Unlink(channels_, {s.space, channel}, session);
  for (const auto& watched : s.watching) Unlink(watchers_, {s.space, watched}, session);
  auto u = users_.find({s.space, s.userId});
  if (u == users_.end()) return;
  u->second.sessions.erase(session);
  // Online while any connection of the user is up.
  if (u->second.sessions.empty()) {
    // Has to come before the erase. SetStatus finds the user with operator[], so after an erase it
    // would create a fresh entry that is already offline, see no change and tell the watchers
    // nothing.
    SetStatus(s.space, s.userId, kStatusOffline, "", false);
    users_.erase({s.space, s.userId});
  }
}

void ChatService::ReportStatus(SessionId to, const std::string& userId, const User* user,
                               bool gotMessage) {
  // A null user is one without an entry in users_, reported as offline with an empty text. The
  // stored text is sent even when gotMessage is false.
  Push(to, "status",
       {{"user", userId},
        {"status", user ? user->status : kStatusOffline},
        {"gotMessage", gotMessage},
        {"message", user ? user->message : std::string()}});
}

void ChatService::SetStatus(const std::string& space, const std::string& userId, int status,
                            const std::string& message, bool gotMessage) {
  User& user = users_[{space, userId}];
  // Compared before the fields are overwritten. Without gotMessage the text is neither compared
  // nor replaced: from status 2 and "hi", a call with 2, "" and false pushes nothing, while the
  // same call with true clears the text and informs the watchers.
  const bool changed = user.status != status || (gotMessage && user.message != message);
  user.status = status;
  if (gotMessage) user.message = message;
  if (!changed) return;
  auto w = watchers_.find({space, userId});
  if (w == watchers_.end()) return;
  for (SessionId watcher : w->second) ReportStatus(watcher, userId, &user, gotMessage);
}

// The channel name puts the sender first and is the same for both sides: alice writing to bob
// gives "alice:bob", and his answer comes under "bob:alice".
Reply ChatService::PrivateMessage(SessionId session, const Message& args) {
  Reply failure;
  Session* s = Connected(session, failure);
  if (!s) return failure;
  const auto to = args::String(args, "to").value_or("");
  const auto message = args::String(args, "message");
  if (to.empty() || to.size() > kMaxUserId || !message) return Invalid("a target and a text");
  if (message->size() > kMaxPayloadBytes) {
    base::Log::Warningf("[ChatService] refused a private message of {} bytes", message->size());
    return Reply::Fail(ErrorCode::PayloadTooLarge, "PayloadTooLarge",
                       "messages are limited to 4 KiB");
  }
  // The sender is the authenticated id of the sending connection, never a claimed one.
  const Message body{
      {"sender", s->userId}, {"message", *message}, {"channel", s->userId + ":" + to}};
  // A set, since both lookups can find the same sessions: someone with two connections who writes
  // to himself causes two pushes, not four. An absent target adds nothing and the call still
  // succeeds.
  std::set<SessionId> targets;
  if (auto u = users_.find({s->space, to}); u != users_.end())
    targets.insert(u->second.sessions.begin(), u->second.sessions.end());
  if (auto u = users_.find({s->space, s->userId}); u != users_.end())
    targets.insert(u->second.sessions.begin(), u->second.sessions.end());
  for (SessionId target : targets) Push(target, "private", body);
  return Reply::Ok();
}

Reply ChatService::Publish(SessionId session, const Message& args) {
  Reply failure;
  Session* s = Connected(session, failure);
  if (!s) return failure;
  const auto channel = args::String(args, "channel").value_or("");
  const auto message = args::String(args, "message");
  if (channel.empty() || channel.size() > kMaxChannelName || !message)
    return Invalid("a channel and a text");
  if (message->size() > kMaxPayloadBytes)
    return Reply::Fail(ErrorCode::PayloadTooLarge, "PayloadTooLarge",
                       "messages are limited to 4 KiB");
  // The sender need not be subscribed; if he is, he receives his own message like the others. A
  // channel without subscribers has no entry, and publishing to it still succeeds.
  auto c = channels_.find({s->space, channel});
  if (c != channels_.end()) {
    const Message body{{"channel", channel}, {"sender", s->userId}, {"message", *message}};
    for (SessionId subscriber : c->second) Push(subscriber, "channel", body);
  }
  return Reply::Ok();
}

Reply ChatService::Subscribe(SessionId session, const Message& args) {
  Reply failure;
  Session* s = Connected(session, failure);
  if (!s) return failure;
  std::vector<std::string> names;
  if (!ReadNames(args, "channels", kMaxChannelName, names)) return Invalid("channel names");
  Message results = Message::array();
  for (const auto& name : names) {
    // The limit applies to new names only. With 63 channels held, a request for two new ones
    // answers true, then false, and a held one is still true at 64. A refused name does not fail
    // the call; `results` matches `names` by position.
    const bool ok = s->channels.size() < kMaxChannelsPerSession || s->channels.contains(name);
    if (ok) {
      // These two inserts belong together: SessionClosed finds the index entries through the
      // session's own list, and without it a closed session would stay among the subscribers.
      s->channels.insert(name);
      channels_[{s->space, name}].insert(session);
    }
    results.push_back(ok);
  }
  return Reply::Ok({{"channels", names}, {"results", std::move(results)}});
}

Reply ChatService::Unsubscribe(SessionId session, const Message& args) {
  Reply failure;
  Session* s = Connected(session, failure);
  if (!s) return failure;
  std::vector<std::string> names;
  if (!ReadNames(args, "channels", kMaxChannelName, names)) return Invalid("channel names");
  for (const auto& name : names) {
    // Names the session never subscribed to pass without effect and are still listed in the reply.
    s->channels.erase(name);
    Unlink(channels_, {s->space, name}, session);
  }
  return Reply::Ok({{"channels", names}});
}

Reply ChatService::SetOnlineStatus(SessionId session, const Message& args) {
  Reply failure;
  Session* s = Connected(session, failure);
  if (!s) return failure;
  const auto status = args::Int(args, "status");
  if (!status || *status < 0 || *status > 255) return Invalid("a status of 0 to 255");
  const auto message = args::String(args, "message");
  if (message && message->size() > kMaxPayloadBytes)
    return Reply::Fail(ErrorCode::PayloadTooLarge, "PayloadTooLarge",
                       "messages are limited to 4 KiB");
  // An absent text and an empty one differ: absent keeps the stored text, "" clears it.
  SetStatus(s->space, s->userId, static_cast<int>(*status), message.value_or(""),
            message.has_value());
  return Reply::Ok();
}

Reply ChatService::AddFriends(SessionId session, const Message& args) {
  Reply failure;
  Session* s = Connected(session, failure);
  if (!s) return failure;
  std::vector<std::string> users;
  if (!ReadNames(args, "users", kMaxUserId, users)) return Invalid("user ids");
  for (const auto& id : users) {
    // At the limit an id that is already watched still passes, and its status is reported again.
    if (s->watching.size() >= kMaxWatchedPerSession && !s->watching.contains(id))
      return Invalid("too many watched users");
    s->watching.insert(id);
    // Users who are not connected can be watched too; SetStatus finds this entry when they come
    // online.
    watchers_[{s->space, id}].insert(session);
    // The current status at once; changes follow as they happen.
    auto u = users_.find({s->space, id});
    ReportStatus(session, id, u == users_.end() ? nullptr : &u->second, false);
  }
  return Reply::Ok();
}

Reply ChatService::RemoveFriends(SessionId session, const Message& args) {
  Reply failure;
  Session* s = Connected(session, failure);
  if (!s) return failure;
  std::vector<std::string> users;
  if (!ReadNames(args, "users", kMaxUserId, users)) return Invalid("user ids");
  for (const auto& id : users) {
    // Affects this session only; other connections of the same user keep their own watch lists.
    s->watching.erase(id);
    Unlink(watchers_, {s->space, id}, session);
  }
  return Reply::Ok();
}

}  // namespace hosted
