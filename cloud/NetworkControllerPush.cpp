/*
 * Registers this device for pushes, sends challenges as pushes and passes received ones to the
 * chat side. After InitCloudMessage subscribes, a token event creates a device group and
 * StoreGroupKey saves the key from the answer, with one further attempt if that fails. HTTP
 * exchanges run as scheduler routines that wait on a shared outcome while Update polls the client.
 * A received push is filtered by type, checked by ReadRecord and handed to the
 * NetworkControllerChat on the same game object, whose receipt rules decide the rest.
 */
#include "cloud/NetworkControllerPush.h"

#include <algorithm>

#include "cloud/NetworkControllerChat.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "hosted/chat/ChatCredentials.h"
#include "hosted/cloud/CloudClient.h"
#include "hosted/cloud/CloudMessaging.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeControllerExtension.h"
#include "services/HostedServices.h"

namespace {

using CloudMsgEnums::Type;

// HttpRoutine compares header names with these two constants to decide which values stay out of
// the log, so the headers must be built from the same constants.
constexpr const char* kAuthorization = "Authorization";
constexpr const char* kSenderToken = "sender_token";
// A chat user id is the player's unique id in decimal: a non-negative 32-bit number.
constexpr std::size_t kMaxChatIdDigits = 10;

// Shared between a waiting routine and its HTTP callback. Both hold it by shared_ptr, so an answer
// that arrives after the routine is gone still has somewhere to go. The callbacks store the
// response first and set done last, so a waiter that sees done finds the response complete.
struct Outcome {
  bool done = false;
  engine::HttpResponse response;
};

// The error text of a request that failed on the network or with an HTTP error status.
std::string ErrorText(const engine::HttpResponse& response) {
  // The network case comes first because such a request has no HTTP status worth showing; a status
  // of 404 gives "HTTP 404".
  if (response.IsNetworkError()) return response.error;
  return "HTTP " + std::to_string(response.status);
}

bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Plain char may be signed. Without the cast, the UTF-8 byte 0xC3 of an accented letter would
    // be -61, fall below 0x20 and count as a control character.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

// Checks the form only: "12345" passes, while "-5", "12a" and a text of eleven digits fail. The
// test for an empty text is needed because all_of is true on an empty range.
bool IsChatUserId(const std::string& id) {
  return !id.empty() && id.size() <= kMaxChatIdDigits &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

engine::HttpRequest NewRequest(const std::string& address, const std::string& method,
                               const std::string& body) {
  engine::HttpRequest request;
  request.url = address;
  request.method = method;
  request.body = body;
  // Set in one place, so that each request built here carries the same limit on the size of its
  // answer.
  request.maxBodyBytes = NetworkControllerPush::kMaxAnswerBytes;
  return request;
}

}  // namespace

// ---- Settings ---------------------------------------------------------------------------------

std::string NetworkControllerPush::CLOUD_MSG_ADDRESS() {
  return HostedServices::PushHost() + kGroupPath;
}

std::string NetworkControllerPush::CLOUD_MSG_SEND_ADDRESS() {
  return HostedServices::PushHost() + kSendPath;
}

std::vector<JsonHeader> NetworkControllerPush::GroupHeaders() {
  return {{"Content-Type", "application/json"},
          {kAuthorization, "key=" + HostedServices::PushServerKey()},
          {"project_id", HostedServices::PushSenderId()}};
}

std::vector<JsonHeader> NetworkControllerPush::SendHeaders() {
  // The service names the sender of a push by the chat user id its chat token vouches for,
  // as the chat service does; the receiving game trusts nothing else.
  const std::string self = NetworkControllerChat::OwnChatUserId();
  // The token is fetched for the same id that sender_id names; the two headers have to agree, so
  // both are built from one value.
  return {{"Content-Type", "application/json"},
          {kAuthorization, "key=" + HostedServices::PushServerKey()},
          {"sender_id", self},
          {kSenderToken, HostedServices::ChatCredentials()->Get(self)}};
}

// ---- Lifecycle --------------------------------------------------------------------------------

void NetworkControllerPush::OnEnable() {
  // Before InitCloudMessage has run, enabling does nothing. Afterwards it restores the
  // subscriptions that OnDisable dropped.
  if (wanted_) Subscribe();
}

void NetworkControllerPush::OnDisable() {
  Unsubscribe();
}

void NetworkControllerPush::Update() {
  // The client does not exist until the first request. This is the only place that polls it, so
  // the routines that wait for an answer depend on this component being updated.
  if (http_) http_->Poll();
}

void NetworkControllerPush::OnDestroy() {
  // Unsubscribing comes first: a token event after the reset could start another request, and
  // Client() would then make a new client.
  Unsubscribe();
  http_.reset();
}

engine::HttpClient& NetworkControllerPush::Client() {
  if (!http_) http_ = std::make_unique<engine::HttpClient>();
  return *http_;
}

void NetworkControllerPush::Subscribe() {
  // InitCloudMessage and OnEnable can both lead here. Zero stands for not subscribed, and without
  // the test a second call would overwrite the ids and leave the first pair of callbacks
  // connected.
  if (tokenSubscription_ != 0) return;
  hosted::CloudMessaging& messaging = HostedServices::Cloud().Messaging();
  // The messaging service can outlive this component, so the callbacks hold a Ref and do nothing
  // once it is gone.
  engine::Ref<NetworkControllerPush> self(this);
  tokenSubscription_ = messaging.SubscribeTokenReceived([self](const std::string& token) {
    if (NetworkControllerPush* push = self.get()) push->OnTokenReceived(token);
  });
  messageSubscription_ =
      messaging.SubscribeMessageReceived([self](const hosted::PushMessage& message) {
        if (NetworkControllerPush* push = self.get()) push->OnMessageReceived(message);
      });
}

void NetworkControllerPush::Unsubscribe() {
  // The token id speaks for both subscriptions, as they are made and cleared together; keep them
  // paired. It also lets OnDestroy call this again after OnDisable without effect.
  if (tokenSubscription_ == 0) return;
  // Subscribed only once the cloud client existed; it lives as long as the engine's services.
  hosted::CloudMessaging& messaging = HostedServices::Cloud().Messaging();
  messaging.Unsubscribe(tokenSubscription_);
  messaging.Unsubscribe(messageSubscription_);
  tokenSubscription_ = 0;
  messageSubscription_ = 0;
}

// ---- Permission and token ---------------------------------------------------------------------

void NetworkControllerPush::InitCloudMessage() {
  // Remembered even while the component is disabled, so that the next OnEnable subscribes.
  wanted_ = true;
  if (IsActiveAndEnabled()) Subscribe();
  // The answer only ends up in the log; nothing waits for it.
  HostedServices::Cloud().Messaging().RequestPermission([](hosted::TaskStatus status, bool) {
    LogTaskCompletion(status, nullptr, " FSM RequestPermissionAsync ");
  });
}

// True only for a completed task. The error may be null, as in InitCloudMessage, and a fault is
// then logged without details.
bool NetworkControllerPush::LogTaskCompletion(hosted::TaskStatus status,
                                              const hosted::CloudErrorInfo* error,
                                              const std::string& operation) {
  switch (status) {
    case hosted::TaskStatus::Cancelled:
      engine::Log::Debug(operation + "canceled.");
      return false;
    case hosted::TaskStatus::Faulted:
      engine::Log::Debug(operation + " encounted an error.");
      if (error) {
        // A name "Denied" with the message "no access" is logged as "Error.Denied: no access";
        // without a name only the message follows the operation.
        const std::string code =
            error->name.empty() ? std::string() : "Error." + error->name + ": ";
        engine::Log::Debug(operation + code + error->message);
      }
      return false;
    case hosted::TaskStatus::Completed:
      engine::Log::Debug(operation + " completed");
      return true;
  }
  // Reached only by a status other than the three above, which counts as not completed.
  return false;
}

void NetworkControllerPush::OnTokenReceived(const std::string& token) {
  // A step going as planned: told in the debug log, not as a warning. The token works like a
  // password for this device's pushes: it is never logged.
  engine::Log::Debug("[NetworkController] Received Registration Token");
  // A stored key means that a group was already made, so a token event then sends no request.
  if (!PlayerData::LoadNotificationKey().empty()) {
    engine::Log::Debug("Notification Key Registered Before");
    return;
  }
  // Each token event that gets this far has its own allowance of one further attempt.
  retried_ = false;
  engine::Ref<NetworkControllerPush> self(this);
  engine().Scheduler().Start(CreateDeviceGroup(token,
                                               [self](const std::string& answer) {
                                                 if (auto* push = self.get())
                                                   push->HandleCreateGroup(answer);
                                               }),
                             "CreateDeviceGroup", this);
  // HandleCreateGroup loads this saved token for its further attempt.
  PlayerData::SaveToken(token);
}

// ---- Device group -----------------------------------------------------------------------------

engine::Routine NetworkControllerPush::CreateDeviceGroup(std::string token, TextAction done) {
  // The routine suspends and outlives the call that made it, which is why it takes its parameters
  // by value. The group is named after the user id, so the loop below gives up one frame at a
  // time, with no time limit, until an id is stored.
  engine::Log::Debug("Create Group User ID Before: " + PlayerData::LoadUserId());
  while (PlayerData::LoadUserId().empty()) co_await engine::NextFrame();
  const std::string userId = PlayerData::LoadUserId();
  engine::Log::Debug("Create Group User ID After: " + userId);
  // The group starts with this device's token as its one member, under the user id that the
  // look-ups later pass as notification_key_name.
  const std::string body = RequestForm{"create", userId, {token}}.ToJson();
  engine::Log::Debug("Create Group Body: (holds the registration token; not shown)");

  const std::vector<JsonHeader> headers = GroupHeaders();
  engine::HttpRequest request = NewRequest(CLOUD_MSG_ADDRESS(), "POST", body);
  for (const JsonHeader& header : headers) request.headers.emplace_back(header.name, header.value);
  auto outcome = std::make_shared<Outcome>();
  Client().Send(std::move(request), [outcome](const engine::HttpResponse& response) {
    outcome->response = response;
    outcome->done = true;
  });
  auto answered = engine::WaitUntil([outcome] { return outcome->done; });
  co_await answered;

  const engine::HttpResponse response = outcome->response;
  if (response.IsNetworkError() || response.IsHttpError())
    engine::Log::Debug("Create Group Error: " + ErrorText(response));
  engine::Log::Debugf("Create Group Done: status {}", response.status);
  // Called after a failed request as well, with whatever body came back; the callback has to tell
  // a key from an error, which StoreGroupKey does.
  if (done) done(response.body);
}

// The further attempt. It takes the stored user id as it is, without waiting for one. Its answer
// goes to the static StoreGroupKey and not to HandleCreateGroup, so a second failure cannot start
// a third attempt, and the callback needs no reference to this component.
void NetworkControllerPush::CreateDeviceGroup(const std::string& token) {
  const std::string body = RequestForm{"create", PlayerData::LoadUserId(), {token}}.ToJson();
  RequestHTTP(
      CLOUD_MSG_ADDRESS(), "POST", body, [](const std::string& answer) { StoreGroupKey(answer); },
      GroupHeaders());
}

bool NetworkControllerPush::StoreGroupKey(const std::string& answer) {
  // Whatever the status was, only an answer that names a key stores one.
  if (answer.find("error") != std::string::npos) return false;
  // An answer containing the text "error" anywhere has already been turned away without a warning;
  // this catches one that does not parse as a notification.
  const std::optional<Notification> notification = Notification::FromJson(answer);
  if (!notification) {
    engine::Log::Warning("[NetworkController] The device-group answer holds no key");
    return false;
  }
  // From now on OnTokenReceived finds a key and stops before creating another group.
  PlayerData::SaveNotificationKey(notification->notification_key);
  return true;
}

void NetworkControllerPush::HandleCreateGroup(const std::string& answer) {
  // The answer carries the group key, which reaches the group's devices: never logged.
  engine::Log::Debugf("[NetworkController] Create Group Result: {} bytes", answer.size());
  if (StoreGroupKey(answer)) return;
  // One further attempt with the stored token; its key is kept too, so a group made by it is
  // not lost. The next token event tries again in any case.
  const std::string token = PlayerData::LoadToken();
  // After a first failure the flag is set and the stored token is sent once more. The flag matters
  // when two token events overlap: both answers can fail here, but only the first of them leads to
  // another attempt.
  if (retried_ || token.empty()) return;
  retried_ = true;
  CreateDeviceGroup(token);
}

// ---- Group key look-ups -----------------------------------------------------------------------

engine::Routine NetworkControllerPush::GetNotificationKey(std::string userId, TextAction done) {
  // Looks up the key of the group made under this user id. Unlike RequestNotificationKey, which
  // goes through HttpRoutine, it adds the headers at once instead of one per frame.
  const std::vector<JsonHeader> headers = GroupHeaders();
  engine::HttpRequest request =
      NewRequest(CLOUD_MSG_ADDRESS() + "?notification_key_name=" + userId, "GET", {});
  for (const JsonHeader& header : headers) request.headers.emplace_back(header.name, header.value);
  auto outcome = std::make_shared<Outcome>();
  Client().Send(std::move(request), [outcome](const engine::HttpResponse& response) {
    outcome->response = response;
    outcome->done = true;
  });
  auto answered = engine::WaitUntil([outcome] { return outcome->done; });
  co_await answered;
  const engine::HttpResponse response = outcome->response;
  if (response.IsNetworkError() || response.IsHttpError())
    engine::Log::Debug("Get Notification Key Error: " + ErrorText(response));
  engine::Log::Debugf("Get Notification Key Done: status {}", response.status);
  if (done) done(response.body);
}

void NetworkControllerPush::RequestNotificationKey(const std::string& userId, TextAction done) {
  // HttpRoutine leaves the "{}" out of a GET; it only shows up as 2 bytes in the logged body size.
  RequestHTTP(CLOUD_MSG_ADDRESS() + "?notification_key_name=" + userId, "GET", "{}",
              std::move(done), GroupHeaders());
}

// ---- Sending ----------------------------------------------------------------------------------

void NetworkControllerPush::SendMessage(const std::string& target, CloudMsgEnums::Type type) {
  // The target is a registration token or a group key: named, never shown.
  engine::Log::Debug("Json Send Target: (not shown)");
  MessageForm form;
  form.to = target;
  form.priority = "high";
  form.content_available = true;
  form.time_to_live = MSG_LIFE_TIME;
  form.data.nickName = PlayerData::LoadNickName();
  // The receiving side compares this id with the sender the push service reports and drops the
  // challenge if they differ.
  form.data.userId = NetworkControllerChat::OwnChatUserId();
  form.data.room = PlayerData::_TempCreatedPrivateRoom;
  form.data.questionType =
      std::to_string(static_cast<int>(ModeControllerExtension::GetCurrentQuestionType(this)));
  form.data.msgType = std::to_string(static_cast<int>(type));
  form.data.region = GameServices::Realtime().CloudRegion();
  // A push does not transport the player's difficulty: it is 0 here, and ReadRecord sets 0 on
  // arrival. An invitation by chat carries the stored value.
  form.data.difficulty = 0;
  engine::Log::Debug("Temp Private Room: " + form.data.room);
  const std::string body = form.ToJson();
  engine::Log::Debugf("[NetworkController] Json Body Before Send: {} bytes", body.size());
  engine::Ref<NetworkControllerPush> self(this);
  RequestHTTP(
      CLOUD_MSG_SEND_ADDRESS(), "POST", body,
      [self](const std::string& answer) {
        if (auto* push = self.get()) push->HandleResult(answer);
      },
      SendHeaders());
}

void NetworkControllerPush::HandleResult(const std::string& answer) {
  // The answer is only logged; a push that failed is not sent again.
  engine::Log::Warning("[NetworkController] Result:" + answer);
}

// ---- The HTTP request routine -----------------------------------------------------------------

void NetworkControllerPush::RequestHTTP(const std::string& address, const std::string& method,
                                        const std::string& body, TextAction done,
                                        std::vector<JsonHeader> headers) {
  // HttpRoutine owns copies of the texts, because it goes on after this call has returned and the
  // caller's strings may be gone by then.
  engine().Scheduler().Start(
      HttpRoutine(address, method, body, std::move(done), std::move(headers)), "RequestHTTP", this);
}

engine::Routine NetworkControllerPush::HttpRoutine(std::string address, std::string method,
                                                   std::string body, TextAction done,
                                                   std::vector<JsonHeader> headers) {
  // A GET uploads nothing: a body would turn it into another request.
  engine::HttpRequest request = NewRequest(address, method, method == "GET" ? std::string() : body);
  // Bodies carry tokens and group keys: their size is logged, never their text.
  engine::Log::Debug("HTTP Request Url: " + address +
                     ". HTTP Request Body: " + std::to_string(body.size()) + " bytes");
  for (JsonHeader& header : headers) {
    // One frame passes for each header, so a request with four headers is sent four frames after
    // the routine begins at the earliest.
    co_await engine::NextFrame();
    // The server key and the sender's chat token are secrets: their headers are named, never
    // shown.
    const bool secret = header.name == kAuthorization || header.name == kSenderToken;
    engine::Log::Debug("HTTP Request Header: " + header.name + " : " +
                       (secret ? std::string("(not shown)") : header.value) + " ");
    // Moved only here, after the secrecy test and the log entry have read the name and the value.
    request.headers.emplace_back(std::move(header.name), std::move(header.value));
  }
  auto outcome = std::make_shared<Outcome>();
  Client().Send(std::move(request), [outcome](const engine::HttpResponse& response) {
    outcome->response = response;
    outcome->done = true;
  });
  auto answered = engine::WaitUntil([outcome] { return outcome->done; });
  co_await answered;
  const engine::HttpResponse response = outcome->response;
  if (response.IsNetworkError() || response.IsHttpError()) {
    engine::Log::Debug("HTTP Request Error: " + ErrorText(response) +
                       "Desc: " + std::to_string(response.body.size()) + " bytes");
    for (const auto& [name, value] : response.headers)
      engine::Log::Debug("HTTP Response Header: Key " + name + "Value: " + value);
  }
  // The body is passed on whatever the status was, so a callback cannot take being called as a
  // sign of success.
  if (done) done(response.body);
}

// ---- Receiving --------------------------------------------------------------------------------

std::optional<Data> NetworkControllerPush::ReadRecord(
    const std::map<std::string, std::string>& members) {
  // A missing member becomes an empty text instead of an error. For most members that is let
  // through here, but an empty userId fails the id check below.
  auto member = [&](const char* name) {
    const auto it = members.find(name);
    return it == members.end() ? std::string() : it->second;
  };
  Data data;
  data.msgType = member("msgType");
  data.nickName = member("nickName");
  data.room = member("room");
  data.userId = member("userId");
  data.questionType = member("questionType");
  data.region = member("region");
  data.difficulty = 0;
  // The list holds pointers to the fields of data, so the texts are checked in place. A text
  // member added to the record has to be added here too, or it goes unchecked.
  for (const std::string* text : {&data.msgType, &data.nickName, &data.room, &data.userId,
                                  &data.questionType, &data.region}) {
    // A text of exactly the maximum length still passes; the length counts bytes, not letters. One
    // bad text, such as a nickname with a line break, drops the whole push rather than being
    // cleaned up.
    if (text->size() > kMaxMemberLength || HasControlCharacter(*text)) {
      engine::Log::Warning("[NetworkController] Dropped a push whose record has a malformed text");
      return std::nullopt;
    }
  }
  // The sender's id is answered and compared with: it must be a chat user id.
  if (!IsChatUserId(data.userId)) {
    engine::Log::Warning("[NetworkController] Dropped a push that names no chat user");
    return std::nullopt;
  }
  return data;
}

void NetworkControllerPush::OnMessageReceived(const hosted::PushMessage& message) {
  engine::Log::Warning("[NetworkController] Received a new data from: " + message.from);
  // A push without data members carries no challenge record.
  if (message.data.empty()) return;
  // The map's at() throws on a missing key, so count() is asked first and a missing type is looked
  // up as an empty text.
  const std::optional<Type> type = CloudMsgEnums::GetType(
      message.data.count("msgType") ? message.data.at("msgType") : std::string());
  // The same two types that ReceivePush takes. Testing them before ReadRecord keeps pushes of
  // other kinds from being reported as malformed.
  if (!type || (*type != Type::Invitation && *type != Type::RefuseChallenge)) return;
  const std::optional<Data> data = ReadRecord(message.data);
  if (!data) return;
  // The push service stamped the sender it authenticated; the chat receipt rules decide.
  auto* chat = gameObject().GetComponent<NetworkControllerChat>();
  if (!chat) {
    engine::Log::Warning("[NetworkController] No chat side to take a push challenge");
    return;
  }
  // The sender goes along separately from the record, so that ApplyReceiptRules can compare it
  // with data.userId. The pushed path there also spaces out invitations, which chat invitations of
  // the same type are spared.
  chat->ReceivePush(message.from, *data, *type);
}
