/*
 * Turns a granted push permission into a registration token and passes incoming pushes to
 * subscribers. RequestPermission answers on a later frame and, when granted, starts Register,
 * which offers the stored token to the service and keeps the one it returns. Service then runs the
 * same registration again after a failure or a lost connection, while OnEvent handles pushes
 * separately.
 */
#include "hosted/cloud/CloudMessaging.h"

#include "base/Log.h"
#include "hosted/cloud/CloudClient.h"
#include "hosted/cloud/LocalFiles.h"
#include "hosted/service/Args.h"

namespace hosted {
namespace {
constexpr std::int64_t kReRegisterGapMs = 2000;
}

void CloudMessaging::RequestPermission(PermissionDone done) {
  const PushPermission setting = client_.Config().pushPermission;
  // The setting is captured at the time of the request. On a grant the caller hears the answer
  // before registration starts, so the permission result comes ahead of the token.
  client_.Defer([this, done = std::move(done), setting] {
    switch (setting) {
      case PushPermission::Grant:
        if (done) done(TaskStatus::Completed, true);
        Register(true);
        break;
      case PushPermission::Deny:
        if (done) done(TaskStatus::Completed, false);
        break;
      case PushPermission::Fail:
        if (done) done(TaskStatus::Faulted, false);
        break;
    }
  });
}

int CloudMessaging::SubscribeTokenReceived(TokenHandler handler) {
  // Both kinds of handler draw ids from one counter, so an id is in at most one map and
  // Unsubscribe can erase it from both.
  tokenHandlers_[nextHandler_] = std::move(handler);
  return nextHandler_++;
}

int CloudMessaging::SubscribeMessageReceived(MessageHandler handler) {
  messageHandlers_[nextHandler_] = std::move(handler);
  return nextHandler_++;
}

void CloudMessaging::Unsubscribe(int id) {
  tokenHandlers_.erase(id);
  messageHandlers_.erase(id);
}

void CloudMessaging::Register(bool announce) {
  if (registering_) return;
  registering_ = true;
  lastAttemptMs_ = client_.NowUtcMs();
  const auto file = client_.CloudFolder() / "messaging.json";
  if (token_.empty())
    if (auto stored = files::ReadJsonObject(file))
      token_ = args::String(*stored, "token").value_or("");
  Message args = Message::object();
  if (!token_.empty()) args["token"] = token_;
  client_.Call(
      "messaging.register", std::move(args),
      [this, announce, file](const Message& r, const CloudErrorInfo* error) {
        registering_ = false;
        if (error) {
          base::Log::Warningf("[CloudMessaging] registration failed: {}", error->message);
          wanted_ = true;
          return;
        }
        const auto token = args::String(r, "token").value_or("");
        if (token.empty()) return;
        // The file is rewritten only when the service hands out a different token.
        if (token != token_)
          files::WriteAtomically(file, Message{{"token", token}}.dump(), /*secret=*/true);
        token_ = token;
        registered_ = true;
        wanted_ = false;
        // The token is announced once per start, after the permission was granted.
        if (announce && !announced_) {
          announced_ = true;
          // Iterates over a copy, because a handler may subscribe or unsubscribe while it runs.
          auto handlers = tokenHandlers_;
          for (auto& [id, handler] : handlers) handler(token_);
        }
      },
      false);
}

void CloudMessaging::Service() {
  // Keeps the registration on whatever connection is current, so pushes keep arriving after
  // the service host comes back.
  const bool lost = registered_ && !client_.Rpc().IsOpen();
  // An attempt made at 10000 ms allows the next one from 12000 ms on.
  if ((lost || wanted_) && !registering_ &&
      client_.NowUtcMs() - lastAttemptMs_ >= kReRegisterGapMs) {
    registered_ = false;
    Register(!announced_);
  }
}

void CloudMessaging::OnEvent(const std::string& name, const Message& body) {
  if (name != "push" || !body.is_object()) return;
  PushMessage message;
  message.from = args::String(body, "from").value_or("");
  message.messageId = args::String(body, "messageId").value_or("");
  // Values that are not text are passed on as JSON text, so the number 5 arrives as "5".
  if (auto data = body.find("data"); data != body.end() && data->is_object())
    for (const auto& [key, value] : data->items())
      message.data[key] = value.is_string() ? value.get<std::string>() : value.dump();
  auto handlers = messageHandlers_;
  for (auto& [id, handler] : handlers) handler(message);
}

}  // namespace hosted
