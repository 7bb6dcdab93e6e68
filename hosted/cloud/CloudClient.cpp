/*
 * Gives the game an anonymous account and a document store over one RPC connection, and owns the
 * storage, messaging and remote config objects that work through the same client. Requests pass
 * through CloudClient::Call, which can add the signed-in user's credentials and turns service
 * errors into CloudErrorInfo. Service has to be called regularly: it runs deferred callbacks,
 * pumps the connection and then lets messaging do its work. The account is kept in user.json, read
 * at construction, written on sign-in and removed on sign-out.
 */
#include "hosted/cloud/CloudClient.h"

#include <chrono>

#include "base/Log.h"
#include "hosted/cloud/CloudMessaging.h"
#include "hosted/cloud/CloudStorage.h"
#include "hosted/cloud/LocalFiles.h"
#include "hosted/cloud/RemoteConfig.h"
#include "hosted/service/Args.h"

namespace hosted {
namespace {

// Applied both to the stored user and to the service's sign-in answer, so a uid of another shape
// never becomes the current user.
bool ValidUid(const std::string& uid) {
  if (uid.size() != 28) return false;
  for (char c : uid)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

CloudErrorInfo ToInfo(const ServiceError& e) {
  return {e.code, e.name, e.message};
}

}  // namespace

const char* TaskStatusName(TaskStatus status) {
  switch (status) {
    case TaskStatus::Completed:
      return "Completed";
    case TaskStatus::Cancelled:
      return "Cancelled";
    case TaskStatus::Faulted:
      return "Faulted";
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new status is not handled above.
  return "Unknown";
}

// Wraps the value in an object whose single key names its type, so that integers and doubles stay
// distinct: 5 becomes {"i":5} and 5.0 becomes {"d":5.0}.
Message FieldValueToJson(const FieldValue& value) {
  return std::visit(
      [](const auto& v) -> Message {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>)
          return {{"s", v}};
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return {{"i", v}};
        else
          return {{"d", v}};
      },
      value);
}

std::optional<FieldValue> FieldValueFromJson(const Message& json) {
  // Exactly one member is allowed, so {"s":"a","i":1} is rejected as a whole.
  if (!json.is_object() || json.size() != 1) return std::nullopt;
  const auto it = json.begin();
  const std::string& key = it.key();
  const Message& v = it.value();
  if (key == "s" && v.is_string()) return FieldValue(v.get<std::string>());
  if (key == "i" && v.is_number_integer()) return FieldValue(v.get<std::int64_t>());
  // Takes integers as well, so {"d":5} reads as the double 5.0, while {"i":5.5} is refused above.
  if (key == "d" && v.is_number()) return FieldValue(v.get<double>());
  return std::nullopt;
}

// rpc_ reads config_.openLink because the parameter has already been moved from; this relies on
// config_ being declared ahead of rpc_.
CloudClient::CloudClient(CloudClientConfig config)
    : config_(std::move(config)), rpc_(config_.openLink) {
  if (!config_.nowUtcMs) {
    config_.nowUtcMs = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  documents_ = std::make_unique<CloudDocuments>(*this);
  storage_ = std::make_unique<CloudStorage>(*this);
  messaging_ = std::make_unique<CloudMessaging>(*this);
  // Set after messaging_ is created, since the handler dereferences it.
  rpc_.SetEventHandler(
      [this](const std::string& name, const Message& body) { messaging_->OnEvent(name, body); });
  LoadUser();
}

// Defined here, where the includes make the owned types complete, as their deletion requires.
CloudClient::~CloudClient() = default;

void CloudClient::Service() {
  // The list is taken out before it runs, so a callback that defers more work adds to a new list,
  // handled by the next Service, and does not disturb this loop.
  auto deferred = std::exchange(deferred_, {});
  for (auto& fn : deferred) fn();
  rpc_.Pump();
  messaging_->Service();
}

RemoteConfig& CloudClient::RemoteConfigInstance(const std::string& name) {
  // Created on first use; later calls with the same name get the same object, so its state is
  // shared between callers.
  auto& slot = remoteConfigs_[name];
  if (!slot) slot = std::make_unique<RemoteConfig>(*this, name);
  return *slot;
}

void CloudClient::LoadUser() {
  auto json = files::ReadJsonObject(CloudFolder() / "user.json");
  if (!json) return;
  const auto uid = args::String(*json, "uid").value_or("");
  const auto secret = args::String(*json, "secret").value_or("");
  // A malformed file leaves the client signed out, as a missing one does. The file itself stays
  // until the next SaveUser.
  if (!ValidUid(uid) || secret.empty()) {
    base::Log::Warning("[CloudClient] ignoring a malformed stored user");
    return;
  }
  user_ = Credentials{uid, secret};
}

void CloudClient::SaveUser() {
  const auto path = CloudFolder() / "user.json";
  if (!user_) {
    std::error_code ec;
    // The error_code overload does not throw on a filesystem error, and a file that is already
    // gone is no error.
    std::filesystem::remove(path, ec);
    return;
  }
  files::WriteAtomically(path, Message{{"uid", user_->uid}, {"secret", user_->secret}}.dump(),
                         /*secret=*/true);
}

std::optional<CloudUser> CloudClient::CurrentUser() const {
  if (!user_) return std::nullopt;
  return CloudUser{user_->uid};
}

// Local only: the service is not told. The secret is dropped from memory and disk, so this client
// cannot return to the account by itself.
void CloudClient::SignOut() {
  user_.reset();
  SaveUser();
}

void CloudClient::SignInAnonymously(SignInDone done) {
  // A forced outcome is used up by one call. Completed falls through to a real sign-in; Faulted
  // passes an error to the callback, and Cancelled passes none.
  if (forcedSignIn_) {
    const TaskStatus outcome = *forcedSignIn_;
    forcedSignIn_.reset();
    if (outcome != TaskStatus::Completed) {
      Defer([done = std::move(done), outcome] {
        const CloudErrorInfo error{ErrorCode::Internal, "SignInFailed",
                                   "the sign-in did not complete"};
        if (done) done(outcome, nullptr, outcome == TaskStatus::Faulted ? &error : nullptr);
      });
      return;
    }
  }
  // Sent with `authenticated` false, because the credentials are what this call obtains.
  Call(
      "auth.signIn", Message::object(),
      [this, done = std::move(done)](const Message& result, const CloudErrorInfo* error) {
        if (error) {
          if (done) done(TaskStatus::Faulted, nullptr, error);
          return;
        }
        const auto uid = result.value("uid", std::string());
        const auto secret = result.value("secret", std::string());
        if (!ValidUid(uid) || secret.empty()) {
          const CloudErrorInfo bad{ErrorCode::Internal, "Internal", "malformed sign-in answer"};
          if (done) done(TaskStatus::Faulted, nullptr, &bad);
          return;
        }
        // Stored before the callback runs, so CurrentUser() already returns the new user there. A
        // previously signed-in user is replaced.
        user_ = Credentials{uid, secret};
        SaveUser();
        const CloudUser user{uid};
        if (done) done(TaskStatus::Completed, &user, nullptr);
      },
      false);
}

void CloudClient::Call(std::string_view op, Message args, Result done, bool authenticated) {
  if (authenticated) {
    if (!user_) {
      // Deferred so that `done` runs from a later Service and not inside Call, before the caller
      // has finished its own work.
      Defer([done = std::move(done)] {
        const CloudErrorInfo error{ErrorCode::NotAuthenticated, "NotAuthenticated",
                                   "no user is signed in"};
        if (done) done(Message::object(), &error);
      });
      return;
    }
    // Overwrites members of the same name in `args`. The credentials are those at the time of the
    // call; a later sign-out does not alter a request already made.
    args["uid"] = user_->uid;
    args["secret"] = user_->secret;
  }
  rpc_.Call(op, std::move(args),
            [done = std::move(done)](const Message& result, const ServiceError* error) {
              if (!done) return;
              if (error) {
                // The error lives only for the duration of the callback, so a receiver that needs
                // it later must copy it.
                const CloudErrorInfo info = ToInfo(*error);
                done(result, &info);
              } else {
                done(result, nullptr);
              }
            });
}

namespace {

Message FieldsToJson(const Fields& fields) {
  Message out = Message::object();
  for (const auto& [name, value] : fields) out[name] = FieldValueToJson(value);
  return out;
}

Fields FieldsFromJson(const Message& json) {
  Fields out;
  if (!json.is_object()) return out;
  // A field that cannot be decoded is left out and the rest of the document is kept.
  for (const auto& [name, value] : json.items())
    if (auto v = FieldValueFromJson(value)) out[name] = *v;
  return out;
}

}  // namespace

void CloudDocuments::Set(const std::string& collection, const std::string& id, const Fields& fields,
                         Done done) {
  client_.Call("doc.set",
               {{"collection", collection}, {"docId", id}, {"fields", FieldsToJson(fields)}},
               [done = std::move(done)](const Message&, const CloudErrorInfo* error) {
                 if (done) done(error ? TaskStatus::Faulted : TaskStatus::Completed, error);
               });
}

void CloudDocuments::Update(const std::string& collection, const std::string& id,
                            const Fields& fields, Done done) {
  client_.Call("doc.update",
               {{"collection", collection}, {"docId", id}, {"fields", FieldsToJson(fields)}},
               [done = std::move(done)](const Message&, const CloudErrorInfo* error) {
                 if (done) done(error ? TaskStatus::Faulted : TaskStatus::Completed, error);
               });
}

// A document that does not exist is not an error: the callback gets Completed with a null
// document. The id is captured for the result, which takes only the fields from the answer.
void CloudDocuments::Get(const std::string& collection, const std::string& id, GetDone done) {
  client_.Call("doc.get", {{"collection", collection}, {"docId", id}},
               [done = std::move(done), id](const Message& r, const CloudErrorInfo* error) {
                 if (!done) return;
                 if (error) return done(TaskStatus::Faulted, nullptr, error);
                 if (!r.value("exists", false))
                   return done(TaskStatus::Completed, nullptr, nullptr);
                 const CloudDocument doc{id, FieldsFromJson(r.value("fields", Message::object()))};
                 done(TaskStatus::Completed, &doc, nullptr);
               });
}

void CloudDocuments::WhereEqualTo(const std::string& collection, const std::string& field,
                                  const FieldValue& value, QueryDone done) {
  client_.Call("doc.query",
               {{"collection", collection}, {"field", field}, {"value", FieldValueToJson(value)}},
               [done = std::move(done)](const Message& r, const CloudErrorInfo* error) {
                 std::vector<CloudDocument> docs;
                 if (!done) return;
                 if (error) return done(TaskStatus::Faulted, docs, error);
                 // Entries without a text id are skipped. No match gives Completed with an empty
                 // list, so callers tell failure by the status, not by the list.
                 for (const auto& d : r.value("documents", Message::array()))
                   if (d.is_object() && d.contains("id") && d["id"].is_string())
                     docs.push_back({d["id"].get<std::string>(),
                                     FieldsFromJson(d.value("fields", Message::object()))});
                 done(TaskStatus::Completed, docs, nullptr);
               });
}

}  // namespace hosted
