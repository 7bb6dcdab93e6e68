/*
 * Drives cloud clients through anonymous sign-in, document reads and writes, and equality queries
 * against the in-process service. Results reach callbacks inside Service(), so the helpers start a
 * request, pump once and return what the callback left in their locals. Documents in "users" are
 * stored under the uid that SignIn returns, and that uid decides who may write a document and how
 * much of it a query shows. Opening a second client under the same device name reuses its data
 * folder, which stands in for an app restart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "CloudTestFixture.h"

namespace hosted {
namespace {

TEST_F(CloudTest, AnonymousSignInGivesAUidKeptOnTheDeviceUntilSignOut) {
  auto device = Device("a");
  EXPECT_FALSE(device->CurrentUser());
  const std::string uid = SignIn(*device);
  EXPECT_EQ(uid.size(), 28u);
  // The lambda takes unsigned char because std::isalnum is undefined for negative values, which a
  // plain char may hold.
  EXPECT_TRUE(std::all_of(uid.begin(), uid.end(), [](unsigned char c) { return std::isalnum(c); }))
      << uid;

  // The stored secret is its owner's alone, in a folder only its owner may look into.
  const auto cloud = dir_.Path() / "devices" / "a" / "cloud";
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(cloud / "user.json").permissions() &
                (perms::group_all | perms::others_all),
            perms::none);
  // Masking with perms::all drops the setuid, setgid and sticky bits, so the folder must be
  // exactly 0700 whatever those bits are.
  EXPECT_EQ(std::filesystem::status(cloud).permissions() & perms::all, perms::owner_all);

  // This client is given no Service() call before CurrentUser() is read, so the user has to come
  // from the data folder and not from a round trip.
  auto restarted = Device("a");
  ASSERT_TRUE(restarted->CurrentUser()) << "the user is remembered in the data folder";
  EXPECT_EQ(restarted->CurrentUser()->uid, uid);
  restarted->SignOut();
  EXPECT_FALSE(Device("a")->CurrentUser());
  EXPECT_NE(SignIn(*restarted), uid) << "a new sign-in is a new anonymous user";
}

TEST_F(CloudTest, ForcedSignInOutcomesReachTheCallerAndKeepNoUser) {
  for (TaskStatus forced : {TaskStatus::Cancelled, TaskStatus::Faulted}) {
    // Naming the device after the status gives each pass its own empty folder, so no user
    // remembered from the other pass can appear.
    auto device = Device(TaskStatusName(forced));
    device->ForceNextSignIn(forced);
    std::optional<TaskStatus> seen;
    bool hadError = false;
    device->SignInAnonymously([&](TaskStatus s, const CloudUser* user, const CloudErrorInfo* e) {
      seen = s;
      hadError = e != nullptr;
      EXPECT_EQ(user, nullptr);
    });
    EXPECT_FALSE(seen) << "results come from Service()";
    device->Service();
    // Comparing the optional with a plain status also fails when it is empty, so a callback that
    // never ran is caught here. Cancelled arrives without error details; only Faulted carries
    // them.
    EXPECT_EQ(seen, forced);
    EXPECT_EQ(hadError, forced == TaskStatus::Faulted);
    EXPECT_FALSE(device->CurrentUser());
  }
}

// Fetches one document from "users" and returns its fields. An absent document still completes,
// but with a null pointer, so the result is then an empty Fields. The callback captures locals by
// reference and therefore has to run within the Service() call below.
Fields Read(CloudClient& client, const std::string& id, bool* exists = nullptr) {
  Fields out;
  client.Documents().Get("users", id, [&](TaskStatus s, const CloudDocument* d, auto*) {
    EXPECT_EQ(s, TaskStatus::Completed);
    if (exists) *exists = d != nullptr;
    if (d) out = d->fields;
  });
  client.Service();
  return out;
}

// Runs one update or set and returns the error, or nullopt when it succeeded. The error is copied
// out of the callback so that it outlives it. The check inside ties the two signals together: an
// error is present exactly when the status is not Completed.
std::optional<CloudErrorInfo> Write(CloudClient& client, const std::string& id, const Fields& f,
                                    bool update) {
  std::optional<CloudErrorInfo> error;
  auto done = [&](TaskStatus s, const CloudErrorInfo* e) {
    EXPECT_EQ(s == TaskStatus::Completed, e == nullptr);
    if (e) error = *e;
  };
  if (update)
    client.Documents().Update("users", id, f, done);
  else
    client.Documents().Set("users", id, f, done);
  client.Service();
  return error;
}

TEST_F(CloudTest, SetReplacesUpdateMergesAndFailsWhenTheDocumentIsAbsent) {
  auto device = Device("a");
  const std::string uid = SignIn(*device);
  // Signing in creates no document, so this update has nothing to merge into and must report
  // NotFound instead of creating one.
  auto missing = Write(*device, uid, {{"NickName_", std::string("Ann")}}, true);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, ErrorCode::NotFound);

  EXPECT_FALSE(Write(*device, uid,
                     {{"NickName_", std::string("Ann")},
                      {"Difficulty_", std::int64_t{2}},
                      {"WinRatio_OnlineMode_TrueFalseType_", 0.5}},
                     false));
  EXPECT_FALSE(Write(*device, uid,
                     {{"NickName_", std::string("Anna")}, {"UniqueID", std::string("77")}}, true));
  const Fields merged = Read(*device, uid);
  // Three fields were set; the update overwrote NickName_ and added UniqueID, which makes 3 + 1 =
  // 4. The two untouched fields must also keep their integer and double types.
  EXPECT_EQ(merged.size(), 4u);
  EXPECT_EQ(std::get<std::string>(merged.at("NickName_")), "Anna");
  EXPECT_EQ(std::get<std::int64_t>(merged.at("Difficulty_")), 2);
  EXPECT_DOUBLE_EQ(std::get<double>(merged.at("WinRatio_OnlineMode_TrueFalseType_")), 0.5);

  EXPECT_FALSE(Write(*device, uid, {{"Token_", std::string("t")}}, false));
  EXPECT_EQ(Read(*device, uid), (Fields{{"Token_", std::string("t")}})) << "set replaces";
}

TEST_F(CloudTest, NobodyWritesAnotherUsersDocument) {
  auto a = Device("a"), b = Device("b");
  const std::string aUid = SignIn(*a);
  SignIn(*b);
  ASSERT_FALSE(Write(*a, aUid, {{"NickName_", std::string("Ann")}}, false));
  // The target document exists by now, so the update cannot end as NotFound and both kinds of
  // write must be refused for ownership alone.
  for (bool update : {false, true}) {
    auto error = Write(*b, aUid, {{"NickName_", std::string("Mallory")}}, update);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::AccessDenied);
  }
  // This device never signs in, so it gets NotAuthenticated rather than the AccessDenied given to
  // a signed-in stranger.
  auto anonymous = Device("c");
  auto error = Write(*anonymous, aUid, {{"NickName_", std::string("Eve")}}, false);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::NotAuthenticated);
  EXPECT_EQ(std::get<std::string>(Read(*a, aUid).at("NickName_")), "Ann");
}

TEST_F(CloudTest, EqualityQueriesAreTypeStrictBoundAndShowOthersOnlyPublicFields) {
  auto a = Device("a"), b = Device("b"), c = Device("c");
  const std::string aUid = SignIn(*a), bUid = SignIn(*b), cUid = SignIn(*c);
  Write(*a, aUid,
        {{"NickName_", std::string("Ann")},
         {"UniqueID", std::string("123")},
         {"Token_", std::string("secret-token")}},
        false);
  Write(*b, bUid, {{"NickName_", std::string("Bob")}, {"UniqueID", std::string("123")}}, false);
  Write(*c, cUid, {{"NickName_", std::string("Cid")}, {"UniqueID", std::string("9")}}, false);

  // Runs one query to its end and returns the status with copies of the documents, so callers can
  // check a refused query and an empty answer separately.
  auto query = [&](CloudClient& client, const std::string& field, const FieldValue& value) {
    std::vector<CloudDocument> docs;
    std::optional<TaskStatus> status;
    client.Documents().WhereEqualTo("users", field, value,
                                    [&](TaskStatus s, const std::vector<CloudDocument>& d, auto*) {
                                      status = s;
                                      docs = d;
                                    });
    client.Service();
    EXPECT_TRUE(status);
    return std::make_pair(*status, docs);
  };

  auto [status, both] = query(*c, "UniqueID", std::string("123"));
  // Asserted rather than expected, because the lines below index both elements.
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].id, aUid) << "in the order the documents were made";
  EXPECT_EQ(both[1].id, bUid);
  EXPECT_EQ(both[0].fields,
            (Fields{{"NickName_", std::string("Ann")}, {"UniqueID", std::string("123")}}))
      << "another user's document shows only its public fields";
  EXPECT_EQ(query(*a, "UniqueID", std::string("123")).second[0].fields.size(), 3u)
      << "the owner sees its whole document";

  // An unknown but well-formed field name completes with no matches, while a name that is not a
  // plain identifier faults. Text in the value is only compared, so the quoted SQL matches
  // nothing.
  struct Case {
    const char* name;
    std::string field;
    FieldValue value;
    TaskStatus status;
    size_t matches;
  } cases[] = {
      {"an int never equals text", "UniqueID", std::int64_t{123}, TaskStatus::Completed, 0},
      {"unknown field", "Nope_", std::string("123"), TaskStatus::Completed, 0},
      {"a private field, even with its right value", "Token_", std::string("secret-token"),
       TaskStatus::Completed, 0},
      {"value carrying SQL", "UniqueID", std::string("123' OR '1'='1"), TaskStatus::Completed, 0},
      {"field carrying SQL", "UniqueID = UniqueID OR 1", std::string("x"), TaskStatus::Faulted, 0},
  };
  for (const auto& k : cases) {
    auto [s, docs] = query(*c, k.field, k.value);
    EXPECT_EQ(s, k.status) << k.name;
    EXPECT_EQ(docs.size(), k.matches) << k.name;
  }
  EXPECT_EQ(query(*c, "UniqueID", std::string("9")).second.size(), 1u) << "the table is intact";
  EXPECT_TRUE(query(*a, "Token_", std::string("secret-token")).second.empty())
      << "not even the owner searches by a private field";
}

}  // namespace
}  // namespace hosted
