/*
 * Moves files through cloud storage and push messages through messaging, checking ownership, size
 * caps, quotas, token lifetime and late delivery. Transfers take several rounds, so Put and Get
 * pump the client until their completion callback fires, while LocalFile supplies the bytes to
 * send. Where the service's own limits are at stake, a bare RpcClient sends storage.putBegin with
 * the uid and the secret read from the device's user.json, going round the client library.
 * Messaging needs a token first, which arrives by callback after RequestPermission and a few
 * Service() calls.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CloudTestFixture.h"
#include "hosted/cloud/CloudMessaging.h"
#include "hosted/cloud/CloudStorage.h"
#include "hosted/cloud/LocalFiles.h"

namespace hosted {
namespace {

// Makes repeatable content that starts 7, 138, 18. The pattern repeats after 251 bytes, which is
// no divisor of a power of two, so blocks of such a size that were swapped or repeated would show
// up in a comparison.
std::vector<char> Bytes(size_t n) {
  std::vector<char> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 131 + 7) % 251);
  return out;
}

std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CloudStorageTest : public CloudTest {
 protected:
  std::optional<CloudErrorInfo> Put(CloudClient& client, const std::filesystem::path& file,
                                    const std::string& object,
                                    std::vector<TransferProgress>* progress = nullptr) {
    std::optional<CloudErrorInfo> error;
    bool finished = false;
    client.Storage().PutFile(
        "file://" + file.string(), object,
        [&](const TransferProgress& p) {
          if (progress) progress->push_back(p);
        },
        [&](TaskStatus s, const CloudErrorInfo* e) {
          finished = true;
          EXPECT_EQ(s == TaskStatus::Completed, e == nullptr);
          if (e) error = *e;
        });
    for (int frame = 0; frame < 100 && !finished; ++frame) client.Service();
    EXPECT_TRUE(finished);
    return error;
  }
  std::optional<CloudErrorInfo> Get(CloudClient& client, const std::string& object,
                                    const std::filesystem::path& file,
                                    std::vector<TransferProgress>* progress = nullptr) {
    std::optional<CloudErrorInfo> error;
    bool finished = false;
    client.Storage().GetFile(
        object, file.string(),
        [&](const TransferProgress& p) {
          if (progress) progress->push_back(p);
        },
        [&](TaskStatus, const CloudErrorInfo* e) {
          finished = true;
          if (e) error = *e;
        });
    for (int frame = 0; frame < 100 && !finished; ++frame) client.Service();
    EXPECT_TRUE(finished);
    return error;
  }
  std::filesystem::path LocalFile(const std::string& name, size_t size) {
    auto path = dir_.Path() / name;
    auto bytes = Bytes(size);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // whole file is on disk before its path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
  }
};

TEST_F(CloudStorageTest, AnAvatarTravelsBetweenTwoPlayersWithProgress) {
  auto a = Device("a"), b = Device("b");
  const std::string aUid = SignIn(*a);
  SignIn(*b);
  // At 153600 bytes the picture is large enough to give at least three progress reports, the last
  // of which must equal the full size.
  const auto picture = LocalFile("avatar_new.png", 150 * 1024);  // several chunks
  std::vector<TransferProgress> up, down;
  ASSERT_FALSE(Put(*a, picture, aUid + "/avatar.png", &up));
  ASSERT_GE(up.size(), 3u);
  EXPECT_EQ(up.back().bytesTransferred, 150 * 1024);
  EXPECT_EQ(up.back().totalBytes, 150 * 1024);

  // Nothing here creates b-data, so the download itself has to make the folder.
  const auto opponent = dir_.Path() / "b-data" / "opponent.png";
  ASSERT_FALSE(Get(*b, aUid + "/avatar.png", opponent, &down));
  EXPECT_EQ(ReadAll(opponent), ReadAll(picture));
  ASSERT_FALSE(down.empty());
  EXPECT_LT(down.front().bytesTransferred, down.back().bytesTransferred);

  auto missing = Get(*b, "NoSuchUser/avatar.png", dir_.Path() / "b-data" / "none.png");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->name, "ObjectNotFound");
  // A failed download must not leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "b-data" / "none.png"));
}

TEST_F(CloudStorageTest, FilesGoOnlyUnderTheCallersUidAndInsideTheStore) {
  auto a = Device("a"), b = Device("b");
  const std::string aUid = SignIn(*a), bUid = SignIn(*b);
  const auto picture = LocalFile("p.png", 1000);
  struct Case {
    std::string object;
    int code;
  } cases[] = {
      {aUid + "/avatar.png", ErrorCode::AccessDenied},  // someone else's folder
      {bUid + "/../" + aUid + "/avatar.png", CloudError::InvalidArgument},
      {"../outside.png", CloudError::InvalidArgument},
      {"/tmp/absolute.png", CloudError::InvalidArgument},
      {bUid + "/..", CloudError::InvalidArgument},
      {bUid + "/sub/avatar.png", CloudError::InvalidArgument},
      {bUid + "/", CloudError::InvalidArgument},
  };
  for (const auto& c : cases) {
    auto error = Put(*b, picture, c.object);
    ASSERT_TRUE(error) << c.object;
    EXPECT_EQ(error->code, c.code) << c.object;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "outside.png"));
  // User a has uploaded nothing, so a folder under its uid could only come from one of b's refused
  // uploads.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "storage" / aUid));

  // The cap on one object is inclusive: 1048577 bytes are refused and 1048576 are accepted just
  // below.
  auto big = Put(*b, LocalFile("big.png", 1024 * 1024 + 1), bUid + "/avatar.png");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->code, ErrorCode::PayloadTooLarge);
  EXPECT_FALSE(Put(*b, LocalFile("max.png", 1024 * 1024), bUid + "/avatar.png"));

  // The service applies the cap itself, whatever a client announces.
  RpcClient raw(services_.Connect(ServiceIds::Cloud));
  std::optional<ServiceError> refused;
  // The service wants the secret with the request, so it is taken from the file that b's client
  // stored at sign-in.
  auto user = files::ReadJsonObject(dir_.Path() / "devices" / "b" / "cloud" / "user.json");
  ASSERT_TRUE(user);
  // Only the size is announced and no content follows, so the refusal has to come from the
  // announced number.
  raw.Call("storage.putBegin",
           {{"uid", bUid},
            {"secret", (*user)["secret"]},
            {"path", bUid + "/avatar.png"},
            {"size", 5 * 1024 * 1024}},
           [&](const Message&, const ServiceError* e) {
             if (e) refused = *e;
           });
  raw.Pump();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, ErrorCode::PayloadTooLarge);
}

// One user cannot fill the disk: what it keeps, uploads under way included, is held to its
// quota; replacing an object counts only the new size, and other users keep their own quota.
TEST_F(CloudStorageTest, EachUserIsHeldToItsStorageQuota) {
  auto a = Device("a"), b = Device("b");
  const std::string aUid = SignIn(*a), bUid = SignIn(*b);
  const auto mebibyte = LocalFile("m.png", 1024 * 1024);
  // Four objects of 1048576 bytes bring user a to exactly 4194304 bytes, which is still allowed.
  for (int i = 0; i < 4; ++i)
    ASSERT_FALSE(Put(*a, mebibyte, aUid + "/part" + std::to_string(i) + ".png")) << i;
  auto past = Put(*a, LocalFile("one.png", 1), aUid + "/part4.png");
  ASSERT_TRUE(past) << "4 MiB are kept: one more byte is past the quota";
  // One byte is far below the cap on a single object, so this PayloadTooLarge can only come from
  // the quota. Both limits share the code.
  EXPECT_EQ(past->code, ErrorCode::PayloadTooLarge);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "storage" / aUid / "part4.png"));
  EXPECT_FALSE(Put(*a, LocalFile("small.png", 1000), aUid + "/part0.png"))
      << "a replaced object frees its old size";
  // After part0 shrank to 1000 bytes, a holds 3 MiB + 1000. Adding 1 MiB - 1000 lands on 4 MiB
  // exactly, so this passes only if the old size was fully released.
  EXPECT_FALSE(Put(*a, LocalFile("fill.png", 1024 * 1024 - 1000), aUid + "/part4.png"));
  EXPECT_FALSE(Put(*b, mebibyte, bUid + "/avatar.png")) << "another user's quota is its own";

  // Uploads under way count too: two begun and never finished cannot pass the quota together.
  RpcClient raw(services_.Connect(ServiceIds::Cloud));
  auto user = files::ReadJsonObject(dir_.Path() / "devices" / "b" / "cloud" / "user.json");
  ASSERT_TRUE(user);
  // Holds one entry for each answer, with nullopt for an accepted upload, so the number of answers
  // and their outcomes can be checked apart.
  std::vector<std::optional<ServiceError>> answers;
  for (int i = 0; i < 3; ++i) {
    raw.Call("storage.putBegin",
             {{"uid", bUid},
              {"secret", (*user)["secret"]},
              {"path", bUid + "/pending" + std::to_string(i) + ".png"},
              {"size", 1024 * 1024}},
             [&](const Message&, const ServiceError* e) {
               answers.push_back(e ? std::optional<ServiceError>(*e) : std::nullopt);
             });
  }
  raw.Pump();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[0]);
  EXPECT_FALSE(answers[1]);
  EXPECT_FALSE(answers[2]) << "1 + 3 MiB fit";
  // User b now has 1 MiB stored and 3 MiB begun, so even a single byte is too much.
  std::optional<ServiceError> fourth;
  raw.Call("storage.putBegin",
           {{"uid", bUid}, {"secret", (*user)["secret"]}, {"path", bUid + "/x.png"}, {"size", 1}},
           [&](const Message&, const ServiceError* e) {
             if (e) fourth = *e;
           });
  raw.Pump();
  ASSERT_TRUE(fourth);
  // The name is checked here because it tells the quota apart from the cap on one object.
  EXPECT_EQ(fourth->name, "QuotaExceeded");
}

// Checks the path rule directly. Two dots in a row are refused even inside a name, as in "a..png",
// while single dots between letters pass. Backslash, space, an empty part, a second slash and a
// first part of 129 characters are refused too.
TEST(CloudObjectPath, OnlyUidSlashPlainNameIsValid) {
  const std::pair<std::string, bool> cases[] = {
      {"abcXYZ019_-/avatar.png", true},
      {"u/a.b.c", true},
      {"u/..", false},
      {"u/.", false},
      {"u/a..png", false},
      {"../u/a", false},
      {"/u/a", false},
      {"u/a/b", false},
      {"u\\a", false},
      {"u/a b", false},
      {"", false},
      {"u/", false},
      {"/a", false},
      {std::string(129, 'u') + "/a", false},
  };
  for (const auto& [path, valid] : cases)
    EXPECT_EQ(CloudService::ValidObjectPath(path), valid) << path;
}

TEST_F(CloudTest, PushTokenIsStablePerInstallationAndAnnouncedOnceAfterPermission) {
  std::vector<std::string> tokens;
  auto device = Device("a");
  device->Messaging().SubscribeTokenReceived([&](const std::string& t) { tokens.push_back(t); });
  std::optional<bool> granted;
  device->Messaging().RequestPermission([&](TaskStatus s, bool g) {
    EXPECT_EQ(s, TaskStatus::Completed);
    granted = g;
  });
  // Permission and token need more than one round. The extra rounds also give a second
  // announcement the chance to appear, which the size check below would catch.
  for (int i = 0; i < 3; ++i) device->Service();
  EXPECT_EQ(granted, true);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_TRUE(service_->IsKnownToken(tokens[0]));

  // The first client is still open; what the two share is the data folder, and the token must be
  // the same through it.
  auto restarted = Device("a");
  std::string again;
  restarted->Messaging().SubscribeTokenReceived([&](const std::string& t) { again = t; });
  restarted->Messaging().RequestPermission(nullptr);
  for (int i = 0; i < 3; ++i) restarted->Service();
  EXPECT_EQ(again, tokens[0]) << "the same installation keeps its token";

  // A denial is a completed request whose answer is no, while a failure faults. Neither may
  // announce a token.
  for (auto [permission, status] : {std::pair{PushPermission::Deny, TaskStatus::Completed},
                                    std::pair{PushPermission::Fail, TaskStatus::Faulted}}) {
    auto other = Device("other", permission);
    bool announced = false;
    other->Messaging().SubscribeTokenReceived([&](const std::string&) { announced = true; });
    std::optional<TaskStatus> seen;
    other->Messaging().RequestPermission([&](TaskStatus s, bool g) {
      seen = s;
      EXPECT_FALSE(g);
    });
    for (int i = 0; i < 3; ++i) other->Service();
    EXPECT_EQ(seen, status);
    EXPECT_FALSE(announced);
  }
}

TEST_F(CloudTest, PushMessagesArriveAsTextNowOrWhenTheDeviceComesBackWithinTheirLifetime) {
  // Lives outside the inner block because the token has to outlast the client that received it;
  // the later messages are addressed to it.
  std::string token;
  {
    auto device = Device("a");
    device->Messaging().SubscribeTokenReceived([&](const std::string& t) { token = t; });
    device->Messaging().RequestPermission(nullptr);
    for (int i = 0; i < 3; ++i) device->Service();
    std::vector<PushMessage> got;
    device->Messaging().SubscribeMessageReceived([&](const PushMessage& m) { got.push_back(m); });
    ASSERT_TRUE(service_->DeliverPush(token, {{"msgType", "2"}, {"userId", "77"}}, 30, "1234"));
    // DeliverPush only hands the message to the service. The host has to run before the device's
    // Service() can find it.
    services_.AdvanceHost(1);
    device->Service();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data.at("msgType"), "2");
    EXPECT_EQ(got[0].from, "1234");
  }
  // A token the service never gave out is refused at once instead of being held for a device.
  EXPECT_FALSE(service_->DeliverPush("never-issued", {{"a", "b"}}, 30));

  // The device is away: a message within its lifetime waits, an expired one is dropped.
  services_.AdvanceHost(1);
  ASSERT_TRUE(service_->DeliverPush(token, {{"n", "kept"}}, 30));
  ASSERT_TRUE(service_->DeliverPush(token, {{"n", "expired"}}, 5));
  // Ten seconds pass: more than the lifetime of 5 and less than 30, so only the first message is
  // still due when the device returns.
  services_.utc->AdvanceMs(10'000);
  auto back = Device("a");
  std::vector<PushMessage> got;
  // Subscribing before the rounds below matters, since the waiting message is delivered during
  // them.
  back->Messaging().SubscribeMessageReceived([&](const PushMessage& m) { got.push_back(m); });
  back->Messaging().RequestPermission(nullptr);
  for (int i = 0; i < 3; ++i) back->Service();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data.at("n"), "kept");
}

}  // namespace
}  // namespace hosted
