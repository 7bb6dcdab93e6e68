/*
 * Runs the player's cloud session: anonymous sign-in, then avatar upload, user document write and
 * push set-up, with the remote configuration fetched alongside. The cloud calls return at once and
 * report through callbacks, so failures are logged or passed to a callback, never returned. The
 * user id links the parts: it names the document and the avatar object, and writes made without
 * one are skipped. Opponents are found by a field of their document, and their avatar is
 * downloaded by user id.
 */
#include "cloud/NetworkCloud.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include "cloud/CloudRemoteValues.h"
#include "core/GameServices.h"
#include "core/ModeEnums.h"
#include "core/PlayerData.h"
#include "core/QuestionEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveStore.h"
#include "hosted/cloud/CloudStorage.h"
#include "hosted/cloud/RemoteConfig.h"
#include "services/HostedServices.h"

namespace {

using hosted::TaskStatus;
using Mode = ModeEnums::Type;
using QType = QuestionEnums::Type;

constexpr const char* kTag = "[NetworkController] ";

// Formats milliseconds since 1970 as UTC, dropping the fraction: 1500 gives "1970-01-01 00:00:01".
std::string UtcText(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// Accepts null, so callbacks can pass their error pointer on without testing it; null gives empty
// text.
std::string ErrorText(const hosted::CloudErrorInfo* error) {
  return error ? error->name + ": " + error->message : std::string();
}

}  // namespace

void NetworkCloud::InitCloud() {
  if (PlayerData::LoadFirstPlay()) {
    // A fresh installation always starts with a new anonymous user.
    std::shared_ptr<CloudSignIn> signIn = HostedServices::SignIn();
    // Must come before LoginAnonymously, which takes over a current user instead of creating a new
    // one.
    signIn->SignOut();
    signIn->Dispose();
    // Clearing the flag lets later starts keep the user created now.
    PlayerData::SaveFirstPlay(false);
    engine::Log::Debug("Load First Play");
  }
  // The sign-in may answer after this component is destroyed; the Ref then reads as empty and the
  // answer is dropped.
  engine::Ref<NetworkCloud> self(this);
  LoginAnonymously([self](const hosted::CloudUser& user) {
    if (self) self->OnSignedIn(user);
  });
  // Side by side with the sign-in.
  InitRemoteDefaults();
  // Comes after the defaults are registered, so the getters have values to give while the fetch is
  // running or if it fails.
  FetchDataAsync();
}

// Exactly one outcome is reported, and an empty callback is skipped. With a user already signed
// in, `done` runs before this method returns; otherwise the callback runs when the service
// answers, so callers must cope with both orders.
void NetworkCloud::LoginAnonymously(UserAction done, Action cancel, Action fault) {
  // Obtained here, never kept: a disposed instance is replaced by a fresh one.
  std::shared_ptr<CloudSignIn> signIn = HostedServices::SignIn();
  if (const auto user = signIn->CurrentUser()) {
    engine::Log::Debug("Current User: " + user->uid);
    if (done) done(*user);
    return;
  }
  engine::Log::Debug("Current User Not Loggin");
  signIn->SignInAnonymously(
      [done = std::move(done), cancel = std::move(cancel), fault = std::move(fault)](
          TaskStatus status, const hosted::CloudUser* user, const hosted::CloudErrorInfo* error) {
        if (status == TaskStatus::Cancelled) {
          engine::Log::Error(std::string(kTag) + "SignInAnonymouslyAsync was canceled.");
          if (cancel) cancel();
          return;
        }
        // A completed sign-in without a user counts as a fault too, since `done` is handed a
        // reference to the user.
        if (status == TaskStatus::Faulted || !user) {
          engine::Log::Error(std::string(kTag) +
                             "SignInAnonymouslyAsync encountered an error: " + ErrorText(error));
          if (fault) fault();
          return;
        }
        if (done) done(*user);
      });
}

// Saves the id before anything else, so code that reads it from PlayerData finds it from here on.
// The avatar upload and the document write are only started here; neither waits for the other.
void NetworkCloud::OnSignedIn(const hosted::CloudUser& user) {
  engine::Log::Debug("Login Done!");
  PlayerData::SaveUserID(user.uid);
  UploadAvatar(user.uid);
  WriteDatabase(user.uid);
  // The hook is optional: without a push part installed, the sign-in still completes.
  if (const auto& initCloudMessage = CloudHooks::Current().initCloudMessage) {
    initCloudMessage();
  } else {
    engine::Log::Debug(std::string(kTag) + "No push set-up to start");
  }
}

// Gathers the fields from PlayerData at the moment of the call. Floats are widened to double and
// 32-bit integers to 64-bit ones, so every number is stored in one of two forms. The modes do not
// contribute equally: the win ratio is written for Online only, and TwoPlayer adds best scores but
// no match totals or speeds.
hosted::Fields NetworkCloud::UserDocumentFields() {
  auto real = [](float v) { return hosted::FieldValue(static_cast<double>(v)); };
  auto whole = [](std::int32_t v) { return hosted::FieldValue(static_cast<std::int64_t>(v)); };
  hosted::Fields fields;
  fields["NickName_"] = PlayerData::LoadNickName();
  fields["Token_"] = PlayerData::LoadToken();
  fields["NotificationKey_"] = PlayerData::LoadNotificationKey();
  // Despite its name, GetDifficulty supplies the field's name here; LoadDifficulty supplies the
  // value.
  fields[PlayerData::GetDifficulty()] = whole(PlayerData::LoadDifficulty());
  for (QType type : {QType::Boolean, QType::Chronometer}) {
    fields["WinRatio_" + PlayerData::GetModeKey(Mode::Online) +
           PlayerData::GetQuestionTypeKey(type)] = real(PlayerData::LoadRatio(Mode::Online, type));
  }
  // Three modes by two question types give six best scores; the two loops below give four fields
  // each.
  for (Mode mode : {Mode::Online, Mode::Training, Mode::TwoPlayer})
    for (QType type : {QType::Chronometer, QType::Boolean})
      fields[PlayerData::GetBestScoreKey(mode, type)] = real(PlayerData::LoadBestScore(mode, type));
  for (Mode mode : {Mode::Training, Mode::Online})
    for (QType type : {QType::Boolean, QType::Chronometer})
      fields[PlayerData::GetTotalMatchKey(mode, type)] =
          whole(PlayerData::LoadTotalMatch(mode, type));
  for (Mode mode : {Mode::Online, Mode::Training})
    for (QType type : {QType::Chronometer, QType::Boolean})
      fields[PlayerData::GetAverageSpeedKey(mode, type)] =
          real(PlayerData::LoadAverageSpeed(mode, type));
  // Text, so a lookup by unique id compares text with text.
  fields["UniqueID"] = std::to_string(PlayerData::UniqueId());
  return fields;
}

// The fields are collected before the call goes out, so a value stored afterwards needs another
// write. The result is only logged, and a failed write is not repeated.
void NetworkCloud::WriteDatabase(const std::string& userId) {
  if (userId.empty()) {
    // Before the first sign-in there is no document to write; the sign-in writes it whole.
    engine::Log::Debug(std::string(kTag) + "No cloud user yet: the document write is skipped");
    return;
  }
  engine::Log::Debug(std::string(kTag) + "WriteDatabase...");
  HostedServices::Cloud().Documents().Set(
      kUsers, userId, UserDocumentFields(),
      [](TaskStatus status, const hosted::CloudErrorInfo* error) {
        if (status == TaskStatus::Cancelled)
          engine::Log::Debug(std::string(kTag) + "Database Canceled!");
        else if (status == TaskStatus::Faulted)
          engine::Log::Error(std::string(kTag) + "Database Faulted!" + ErrorText(error));
        else
          engine::Log::Debug(std::string(kTag) + "Written database");
      });
}

// A skipped or failed update is not queued. After a skip, the whole write at sign-in carries the
// change only if it was also stored in PlayerData, where UserDocumentFields reads.
void NetworkCloud::UpdateDatabase(const std::string& userId, const hosted::Fields& fields) {
  if (userId.empty()) {
    engine::Log::Debug(std::string(kTag) + "No cloud user yet: the document update is skipped");
    return;
  }
  HostedServices::Cloud().Documents().Update(
      kUsers, userId, fields, [](TaskStatus status, const hosted::CloudErrorInfo* error) {
        if (status == TaskStatus::Cancelled)
          engine::Log::Debug(std::string(kTag) + "Database Uploaded Canceled!");
        else if (status == TaskStatus::Faulted)
          engine::Log::Error(std::string(kTag) + "Database Uploaded Faulted!" + ErrorText(error));
        else
          engine::Log::Debug(std::string(kTag) + "Uploaded database");
      });
}

// Queries at once when a user is signed in, else starts a routine that waits for one. Either way
// the answer comes through the callbacks, not as a return value.
void NetworkCloud::GetUserID(const std::string& field, const std::string& value,
                             std::function<void(const std::string&)> done,
                             std::function<void()> failed) {
  if (HostedServices::Cloud().CurrentUser()) {
    QueryUserID(field, value, std::move(done), std::move(failed));
    return;
  }
  engine::Log::Debug(std::string(kTag) + "IEGetID waits for the sign-in");
  engine().Scheduler().Start(LookUpWhenSignedIn(field, value, std::move(done), std::move(failed)),
                             "IEGetID", this);
}

// The parameters are taken by value because the routine outlives the call that started it;
// references to the caller's strings would dangle after the first wait.
engine::Routine NetworkCloud::LookUpWhenSignedIn(std::string field, std::string value,
                                                 std::function<void(const std::string&)> done,
                                                 std::function<void()> failed) {
  // Unscaled time keeps the limit in real seconds even if the game is paused or slowed. Started at
  // 100.0, the wait ends at 115.0, with a look about every half second.
  const double until = engine().Time().unscaledTime() + kLookupSignInWait;
  while (!HostedServices::Cloud().CurrentUser() && engine().Time().unscaledTime() < until) {
    co_await engine::Wait(0.5);
  }
  // The loop ends either on a sign-in or on the time limit, so the user is tested again; a sign-in
  // during the last half second still counts.
  if (!HostedServices::Cloud().CurrentUser()) {
    engine::Log::Warning(std::string(kTag) + "IEGetID: no sign-in to look the id up with");
    if (failed) failed();
    co_return;
  }
  QueryUserID(field, value, std::move(done), std::move(failed));
}

// Needs a signed-in user, which both callers check first. `done` receives the searched value, not
// the document's id, so it confirms a match rather than delivering something new.
void NetworkCloud::QueryUserID(const std::string& field, const std::string& value,
                               std::function<void(const std::string&)> done,
                               std::function<void()> failed) {
  engine::Log::Debug(std::string(kTag) + "IEGetID Start...");
  HostedServices::Cloud().Documents().WhereEqualTo(
      kUsers, field, hosted::FieldValue(value),
      [value, done = std::move(done), failed = std::move(failed)](
          TaskStatus status, const std::vector<hosted::CloudDocument>& documents,
          const hosted::CloudErrorInfo* error) {
        // Cancelled and faulted queries both end here, so `failed` means that nothing is known
        // about the value.
        if (status != TaskStatus::Completed) {
          engine::Log::Error(std::string(kTag) + "IEGetID failed: " + ErrorText(error));
          if (failed) failed();
          return;
        }
        engine::Log::Debugf("{}IEGetID GetSnapshotAsync...{}", kTag, documents.size());
        // No match is a successful answer, told apart from a failure by the empty text.
        // PlayerData::_TempOpponentName keeps its earlier content in this case.
        if (documents.empty()) {
          if (done) done(std::string());
          return;
        }
        // With two matching documents `done` runs twice, so it must tolerate repeated calls. The
        // nickname is set before each call, so `done` can already read it.
        for (const hosted::CloudDocument& document : documents) {
          engine::Log::Debugf("{}Document data for {} document:", kTag, document.id);
          const auto nick = document.fields.find("NickName_");
          // A nickname that is missing or not text gives null and is stored as empty, so an
          // earlier opponent's name does not remain.
          const std::string* text =
              nick == document.fields.end() ? nullptr : std::get_if<std::string>(&nick->second);
          PlayerData::_TempOpponentName = text ? *text : std::string();
          if (done) done(value);
        }
      });
  // Marks that the query was issued, not that it was answered.
  engine::Log::Debug(std::string(kTag) + "IEGetID End...");
}

// The id becomes part of an object path, so separators and dots must not pass: "abc_1" is
// accepted, "a/b" and "../x" are not. The explicit ranges keep the result independent of the
// locale. A length of 128 passes, 129 fails.
bool NetworkCloud::IsWellFormedUserId(const std::string& id) {
  if (id.empty() || id.size() > kMaxUserIdLength) return false;
  for (char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Upload and download share this, so the picture user "abc" stores as "abc/avatar.png" is the one
// an opponent asks for.
std::string NetworkCloud::AvatarObjectPath(const std::string& userId) {
  return userId + "/avatar.png";
}

void NetworkCloud::UploadAvatar(const std::string& userId) {
  engine::Log::Debug(std::string(kTag) + "Upload Avatar...");
  // The storage client reads the file itself: a picture saved a moment ago may still be on its
  // way to the disk.
  PlayerData::FinishPictureWrites();
  // Tested only after the pending writes are finished, so a picture saved just before is found.
  if (!PlayerData::CheckNewAvatarIfExists()) return;
  if (userId.empty()) {
    // Kept for the next sign-in, which uploads it.
    engine::Log::Debug(std::string(kTag) + "No cloud user yet: the new avatar waits");
    return;
  }
  // Copied into the callback, which deletes this file once the transfer has ended.
  const std::filesystem::path pending = PlayerData::NewAvatarPath();
  HostedServices::Cloud().Storage().PutFile(
      "file://" + pending.string(), AvatarObjectPath(userId),
      [](const hosted::TransferProgress& p) {
        engine::Log::Debugf("Progress: {} of {} bytes transferred.", p.bytesTransferred,
                            p.totalBytes);
      },
      [pending](TaskStatus status, const hosted::CloudErrorInfo* error) {
        if (status != TaskStatus::Completed)
          engine::Log::Warning(std::string(kTag) + "Avatar upload " +
                               hosted::TaskStatusName(status) + ": " + ErrorText(error));
        // Whatever the outcome: the next upload waits for the next new picture.
        std::error_code ec;
        // The error code overload does not throw, so a file that is already gone does no harm
        // here.
        std::filesystem::remove(pending, ec);
        engine::Log::Debug("Upload finished.");
      });
}

// Downloads to a side file and moves it over the target only when it is complete and decodes as an
// image. A failed download therefore leaves any earlier picture at the target untouched. An
// ill-formed id calls `failed` before this method returns; other outcomes arrive through the
// transfer's callback.
void NetworkCloud::DownloadOpponentAvatar(const std::string& opponentUserId, Action done,
                                          Action failed) {
  if (!IsWellFormedUserId(opponentUserId)) {
    engine::Log::Warning(std::string(kTag) +
                         "The opponent's avatar id is not a user id; showing the default");
    if (failed) failed();
    return;
  }
  const std::string object = AvatarObjectPath(opponentUserId);
  const std::filesystem::path target = PlayerData::AvatarOpponentPath();
  std::filesystem::path download = target;
  // Appends to the file name without adding a separator: "opponent.png" becomes
  // "opponent.png.download". Staying in the same directory lets the later rename replace the
  // target without copying.
  download += ".download";
  engine::Log::Debugf("Downloading {}/{} ...", HostedServices::Settings().storageBucket, object);
  engine::Log::Debug("Path: " + target.string());
  HostedServices::Cloud().Storage().GetFile(
      object, download.string(),
      [object](const hosted::TransferProgress& p) {
        engine::Log::Debugf("Downloading {}: {} out of {}", object, p.bytesTransferred,
                            p.totalBytes);
      },
      [download, target, done = std::move(done), failed = std::move(failed)](
          TaskStatus status, const hosted::CloudErrorInfo* error) {
        std::error_code ec;
        // The storage client refuses objects over 1 MiB; what arrives must also be a picture.
        const bool ok =
            status == TaskStatus::Completed && engine::SaveStore::LoadImage(download).has_value();
        if (ok) std::filesystem::rename(download, target, ec);
        // The error code can be set here only by the rename, so this also catches a good picture
        // that could not be moved.
        if (!ok || ec) {
          std::filesystem::remove(download, ec);
          // The error may be null, for example when the transfer completed but the file is not a
          // picture; the detail is then left out.
          engine::Log::Warning("Download failed. Return to default" +
                               (error ? " (" + ErrorText(error) + ")" : std::string()));
          if (failed) failed();
          return;
        }
        engine::Log::Debug("Download finished.");
        if (done) done();
      });
}

void NetworkCloud::DisplayDownloadState(const hosted::TransferProgress& progress) {
  if (!operationInProgress) return;
  engine::Log::Debugf("Downloading {}: {} out of {}", gameObject().name(),
                      progress.bytesTransferred, progress.totalBytes);
}

// Repeats the two configuration steps of InitCloud in the same order, without signing in.
void NetworkCloud::SetupRemoteConfig() {
  InitRemoteDefaults();
  FetchDataAsync();
}

// May be called again: the defaults are set anew, but a reader that is already installed stays.
// The reader keeps no values of its own, so it needs no refresh when newer ones are activated.
void NetworkCloud::InitRemoteDefaults() {
  HostedServices::Cloud().RemoteConfigInstance().SetDefaults(CloudRemoteValues::Defaults(),
                                                             nullptr);
  // From here on the game's getters read the platform's values.
  if (!GameServices::RemoteValues())
    GameServices::SetRemoteValues(std::make_shared<CloudRemoteValues>());
}

void NetworkCloud::FetchDataAsync() {
  engine::Ref<NetworkCloud> self(this);
  // A cache age of zero: every start asks the service for fresh values.
  HostedServices::Cloud().RemoteConfigInstance().Fetch(0, [self](TaskStatus) {
    if (self) self->FetchComplete();
  });
}

// Fetched values do not reach the getters until they are activated, which happens only on success.
// In the other cases the getters go on with the values activated earlier, or with the defaults.
void NetworkCloud::FetchComplete() {
  hosted::RemoteConfig& config = HostedServices::Cloud().RemoteConfigInstance();
  const hosted::ConfigInfo& info = config.Info();
  switch (info.lastFetchStatus) {
    case hosted::FetchStatus::Success:
      config.Activate(nullptr);
      engine::Log::Debugf("Remote data loaded and ready (last fetch time {}).",
                          UtcText(info.fetchTimeMs));
      break;
    case hosted::FetchStatus::Failure:
      // Only these two reasons are logged; a failure with another reason passes silently.
      if (info.lastFetchFailureReason == hosted::FetchFailureReason::Throttled)
        engine::Log::Debug("Fetch throttled until " + UtcText(info.throttledEndTimeMs));
      else if (info.lastFetchFailureReason == hosted::FetchFailureReason::Error)
        engine::Log::Debug("Fetch failed for unknown reason");
      break;
    case hosted::FetchStatus::Pending:
      engine::Log::Debug("Latest Fetch call still pending.");
      break;
    case hosted::FetchStatus::NoFetchYet:
      break;
  }
}
