/*
 * Exercises the back-end service through real clients joined to it by an in-process connection and
 * a clock the tests move by hand. A client call is answered when Service() runs on that client, so
 * the tests make a call, service the client, then look at what the callback stored. The fixture's
 * helpers wrap these steps for logins, statistics and leaderboard reads. Clients of one test share
 * one service, which is how one player's writes become visible to another. A last test, outside
 * the fixture, drops the connection under a pending call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../InProcessServices.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"

namespace hosted {
namespace {

// 2024-01-31 23:59:00 UTC
constexpr std::int64_t kJan31Late = 1706745540000;
// Forty days outlast the 29 days and 61 minutes that the monthly test spans after its login, so
// its session stays valid. LL is needed because the product, 3,456,000,000, does not fit a 32-bit
// int.
constexpr std::int64_t kSessionLifetime = 40LL * 24 * 3600 * 1000;

class BackendTest : public testing::Test {
 protected:
  void SetUp() override {
    // The same clock object serves the service and the clients. It is set before the service is
    // built, so the service starts in January, the month the monthly test expects as version 0.
    clock_ = services_.utc;
    clock_->SetMs(kJan31Late - 3600 * 1000);
    BackendServiceConfig config;
    config.titleId = "T1234";
    config.sessionLifetimeMs = kSessionLifetime;
    service_ = std::make_shared<BackendService>(config, clock_);
    services_.Add(ServiceIds::Backend, service_);
  }

  // The lambdas reach the clock and the services through this, so a client must not outlive the
  // fixture. openLink is a function, not a finished link, so a client can open another one after
  // losing the first.
  std::unique_ptr<BackendClient> NewClient(const std::string& chatUserId = {}) {
    BackendClientConfig config;
    config.titleId = "T1234";
    config.chatUserId = chatUserId;
    config.chatCredentials = credentials_;
    config.nowMs = [this] { return clock_->NowMs(); };
    config.openLink = [this] { return services_.Connect(ServiceIds::Backend); };
    return std::make_unique<BackendClient>(config);
  }

  // Logs a new client in under `customId` with `displayName`; returns it.
  std::unique_ptr<BackendClient> Player(const std::string& customId,
                                        const std::string& displayName = {}) {
    auto client = NewClient();
    client->LoginWithCustomId(
        customId, true, [](const BackendLoginResult&) {}, Fail());
    client->Service();
    EXPECT_TRUE(client->IsClientLoggedIn());
    // An empty name would be refused with InvalidParams, so a player without a name sends no
    // request at all.
    if (!displayName.empty()) {
      client->UpdateUserTitleDisplayName(displayName, nullptr, Fail());
      client->Service();
    }
    return client;
  }

  // For calls that must succeed: an error answer is recorded as a test failure with its report,
  // and the test goes on.
  static BackendClient::Failed Fail() {
    return [](const BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); };
  }
  // Writes through a reference, so the optional must outlive the Service() call that delivers the
  // answer. It stays empty when no error arrives, which the ASSERT_TRUE after each use turns into
  // a failure.
  static BackendClient::Failed Capture(std::optional<BackendErrorInfo>& out) {
    return [&out](const BackendErrorInfo& e) { out = e; };
  }

  LeaderboardResult Board(BackendClient& client, const std::string& name,
                          std::optional<int> version = std::nullopt, int start = 0, int max = 100) {
    LeaderboardResult out;
    client.GetLeaderboard(
        name, start, max, version, [&](const LeaderboardResult& r) { out = r; }, Fail());
    client.Service();
    return out;
  }

  void SetStat(BackendClient& client, const std::string& name, int value) {
    client.UpdatePlayerStatistics({{name, value}}, nullptr, Fail());
    client.Service();
  }

  InProcessServices services_;
  std::shared_ptr<ManualServiceClock> clock_;
  std::shared_ptr<ChatCredentials> credentials_ = std::make_shared<ChatCredentials>();
  std::shared_ptr<BackendService> service_;
};

TEST_F(BackendTest, LoginCreatesTheAccountOnceAndAnswersInTheNextService) {
  auto client = NewClient();
  std::optional<BackendLoginResult> first;
  client->LoginWithCustomId(
      "device-a", true, [&](const BackendLoginResult& r) { first = r; }, Fail());
  EXPECT_FALSE(first) << "answers wait for the client's per-frame step";
  client->Service();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->newlyCreated);
  EXPECT_EQ(first->playerId.size(), 16u);
  EXPECT_EQ(first->entityId, first->playerId);

  std::optional<BackendLoginResult> second;
  client->LoginWithCustomId(
      "device-a", true, [&](const BackendLoginResult& r) { second = r; }, Fail());
  client->Service();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->newlyCreated);
  EXPECT_EQ(second->playerId, first->playerId);
}

TEST_F(BackendTest, LoginFailuresCarryCodeAndReport) {
  // The create flag decides the first row: with false, an unknown id is an error and not a new
  // account. The 101-character id probes the length limit.
  struct Case {
    std::string titleId, customId;
    bool create;
    int code;
  } cases[] = {
      {"T1234", "unknown-device", false, BackendError::AccountNotFound},
      {"OTHER", "device-a", true, BackendError::InvalidTitleId},
      {"T1234", "", true, BackendError::InvalidParams},
      {"T1234", std::string(101, 'x'), true, BackendError::InvalidParams},
  };
  for (const auto& c : cases) {
    auto client = NewClient();
    client->SetTitleId(c.titleId);
    std::optional<BackendErrorInfo> error;
    client->LoginWithCustomId(
        c.customId, c.create,
        [](const BackendLoginResult&) { ADD_FAILURE() << "login should fail"; }, Capture(error));
    client->Service();
    ASSERT_TRUE(error) << c.customId;
    EXPECT_EQ(error->code, c.code);
    // The report has to contain the numeric code; its wording is left free.
    EXPECT_NE(error->ErrorReport().find(std::to_string(c.code)), std::string::npos);
    EXPECT_FALSE(client->IsClientLoggedIn());
  }
}

// Two ways to lose a session give two codes: NotAuthenticated after the hook, SessionExpired once
// the time has run out.
TEST_F(BackendTest, SessionEndsOnExpiryAndOnTheTestHook) {
  auto a = Player("device-a");
  a->ForceSessionExpiry();
  EXPECT_FALSE(a->IsClientLoggedIn());
  std::optional<BackendErrorInfo> error;
  a->UpdatePlayerStatistics(
      {{"Elo", 1}}, [] { ADD_FAILURE(); }, Capture(error));
  a->Service();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::NotAuthenticated);

  auto b = Player("device-b");
  // Advancing by exactly the lifetime already ends the session, so the limit itself is no longer
  // valid.
  clock_->AdvanceMs(kSessionLifetime);
  EXPECT_FALSE(b->IsClientLoggedIn()) << "the session lifetime is over";
  // Still holds the error from the first half; without the reset, the ASSERT_TRUE below could pass
  // with no new failure.
  error.reset();
  b->GetFriendsList([](const std::vector<FriendInfo>&) { ADD_FAILURE(); }, Capture(error));
  b->Service();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, BackendError::SessionExpired);

  b->LoginWithCustomId(
      "device-b", true, [](const BackendLoginResult& r) { EXPECT_FALSE(r.newlyCreated); }, Fail());
  b->Service();
  EXPECT_TRUE(b->IsClientLoggedIn());
}

TEST_F(BackendTest, BothPlayersSeeOneLeaderboardOrderedByValueThenEarlierUpdate) {
  auto a = Player("a", "Ann#1");
  auto b = Player("b", "Bob#2");
  auto c = Player("c", "Cid#3");
  auto d = Player("d", "Dee#4");  // never writes "Elo": not listed
  SetStat(*a, "Elo", 1100);
  SetStat(*b, "Elo", 1200);
  SetStat(*c, "Elo", 1000);
  SetStat(*c, "Elo", 1100);  // last write wins; ties with Ann, who updated first
  SetStat(*d, "playerList", 7);

  // The final values are Bob 1200, Ann 1100 and Cid 1100. The test does not advance the clock, so
  // the order of the updates has to break the tie, not their times.
  for (BackendClient* viewer : {a.get(), b.get()}) {
    auto board = Board(*viewer, "Elo");
    ASSERT_EQ(board.leaderboard.size(), 3u);
    EXPECT_EQ(board.leaderboard[0].displayName, "Bob#2");
    EXPECT_EQ(board.leaderboard[1].displayName, "Ann#1");
    EXPECT_EQ(board.leaderboard[2].displayName, "Cid#3");
    EXPECT_EQ(board.leaderboard[2].statValue, 1100);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(board.leaderboard[i].position, i);
  }
  // Skips Bob and takes one entry. Its position stays 1, counted from the top of the whole board
  // and not from the start of the page.
  auto page = Board(*a, "Elo", std::nullopt, 1, 1);
  ASSERT_EQ(page.leaderboard.size(), 1u);
  EXPECT_EQ(page.leaderboard[0].displayName, "Ann#1");
  EXPECT_EQ(page.leaderboard[0].position, 1);

  // Just outside the accepted page sizes; 1 and 100 are both used successfully above.
  for (int max : {0, 101}) {
    std::optional<BackendErrorInfo> error;
    a->GetLeaderboard(
        "Elo", 0, max, std::nullopt, [](const LeaderboardResult&) { ADD_FAILURE(); },
        Capture(error));
    a->Service();
    ASSERT_TRUE(error) << max;
    EXPECT_EQ(error->code, BackendError::InvalidParams);
  }
}

TEST_F(BackendTest, EloStartsANewEmptyVersionAtEachUtcMonthAndKeepsOldOnes) {
  auto a = Player("a", "Ann#1");
  // One minute before midnight UTC, so the advance below lands on the first instant of February,
  // which must already count as the new month.
  clock_->SetMs(kJan31Late);
  SetStat(*a, "Elo", 1300);
  SetStat(*a, "playerList", 5);
  EXPECT_EQ(Board(*a, "Elo").version, 0);

  clock_->AdvanceMs(60 * 1000);  // 2024-02-01 00:00:00 UTC
  auto now = Board(*a, "Elo");
  EXPECT_EQ(now.version, 1);
  EXPECT_TRUE(now.leaderboard.empty()) << "a new month starts empty";
  // The January board stays readable when its version is asked for; leaving the version out gives
  // the current month.
  auto january = Board(*a, "Elo", 0);
  ASSERT_EQ(january.leaderboard.size(), 1u);
  EXPECT_EQ(january.leaderboard[0].statValue, 1300);

  SetStat(*a, "Elo", 900);
  EXPECT_EQ(Board(*a, "Elo", 0).leaderboard[0].statValue, 1300) << "old versions are read-only";
  EXPECT_EQ(Board(*a, "Elo", 1).leaderboard[0].statValue, 900);

  auto directory = Board(*a, "playerList");
  EXPECT_EQ(directory.version, 0) << "playerList is not versioned";
  EXPECT_EQ(directory.leaderboard.size(), 1u);

  clock_->AdvanceMs(29LL * 24 * 3600 * 1000);  // 2024-03-01: leap February had 29 days
  EXPECT_EQ(Board(*a, "Elo").version, 2);
  EXPECT_EQ(service_->CurrentMonthlyVersion(), 2);

  // Versions 0 to 2 exist by now. A number outside that range is an error, whereas a started month
  // without entries gives an empty board.
  for (int bad : {3, -1}) {
    std::optional<BackendErrorInfo> error;
    a->GetLeaderboard(
        "Elo", 0, 100, bad, [](const LeaderboardResult&) { ADD_FAILURE(); }, Capture(error));
    a->Service();
    ASSERT_TRUE(error) << bad;
    EXPECT_EQ(error->code, BackendError::StatisticVersionInvalid);
  }
}

TEST_F(BackendTest, DisplayNamesAreUniqueAndAtMost64Characters) {
  auto a = Player("a", "Ann#1");
  auto b = Player("b");
  // The limit counts characters, not bytes: the last name has 8 + 56 = 64 characters but 68 bytes
  // in UTF-8, as four of its letters take two bytes each.
  struct Case {
    std::string name;
    int code;  // 0: accepted
  } cases[] = {
      {"Ann#1", BackendError::NameNotAvailable},
      {"", BackendError::InvalidParams},
      {std::string(65, 'n'), BackendError::InvalidParams},
      {std::string(64, 'n'), 0},
      {"Ünïcødé#" + std::string(56, 'u'), 0},  // 64 characters, more bytes
  };
  for (const auto& c : cases) {
    std::optional<BackendErrorInfo> error;
    bool done = false;
    b->UpdateUserTitleDisplayName(
        c.name, [&](const std::string&) { done = true; }, Capture(error));
    b->Service();
    if (c.code == 0) {
      EXPECT_TRUE(done) << c.name;
    } else {
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(error->code, c.code);
    }
  }
  bool again = false;
  a->UpdateUserTitleDisplayName(
      "Ann#1", [&](const std::string&) { again = true; }, Fail());
  a->Service();
  EXPECT_TRUE(again) << "a player may set its own name again";

  std::optional<AccountInfo> found;
  b->GetAccountInfoByTitleDisplayName(
      "Ann#1", [&](const AccountInfo& i) { found = i; }, Fail());
  b->Service();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->titleDisplayName, "Ann#1");
  std::optional<BackendErrorInfo> missing;
  b->GetAccountInfoByTitleDisplayName("Nobody#9", nullptr, Capture(missing));
  b->Service();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, BackendError::AccountNotFound);
}

TEST_F(BackendTest, FriendListsAreOneWayAndAddedBothWays) {
  auto a = Player("a", "Ann#1");
  auto b = Player("b", "Bob#2");
  a->AddFriendByTitleDisplayName("Bob#2", nullptr, Fail());
  a->Service();

  auto friendsOf = [&](BackendClient& c) {
    std::vector<FriendInfo> out;
    c.GetFriendsList([&](const std::vector<FriendInfo>& f) { out = f; }, Fail());
    c.Service();
    return out;
  };
  ASSERT_EQ(friendsOf(*a).size(), 1u);
  EXPECT_EQ(friendsOf(*a)[0].titleDisplayName, "Bob#2");
  EXPECT_TRUE(friendsOf(*b).empty()) << "adding is one-directional";
  b->AddFriendByTitleDisplayName("Ann#1", nullptr, Fail());
  b->Service();
  ASSERT_EQ(friendsOf(*b).size(), 1u);

  // Seen from Ann, who already lists Bob: an unknown name, a friend added before, and her own
  // name.
  struct Case {
    std::string name;
    int code;
  } errors[] = {{"Nobody#9", BackendError::AccountNotFound},
                {"Bob#2", BackendError::UsersAlreadyFriends},
                {"Ann#1", BackendError::InvalidParams}};
  for (const auto& c : errors) {
    std::optional<BackendErrorInfo> error;
    a->AddFriendByTitleDisplayName(
        c.name, [] { ADD_FAILURE(); }, Capture(error));
    a->Service();
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->code, c.code);
  }

  // Removal takes a player id and not a display name, so the id is read from the list first. Bob's
  // own entry for Ann has to survive.
  a->RemoveFriend(friendsOf(*a)[0].friendPlayerId, nullptr, Fail());
  a->Service();
  EXPECT_TRUE(friendsOf(*a).empty());
  EXPECT_EQ(friendsOf(*b).size(), 1u);
}

TEST_F(BackendTest, UserDataIsWrittenByItsOwnerAndReadByAnyone) {
  auto a = Player("a", "Ann#1");
  auto b = Player("b", "Bob#2");
  std::string aId;
  // User data is addressed by player id, so Bob first turns the display name into one.
  b->GetAccountInfoByTitleDisplayName(
      "Ann#1", [&](const AccountInfo& i) { aId = i.playerId; }, Fail());
  b->Service();

  // Moves the time away from the login, so that the time stamp checked below can only match if the
  // write set it.
  clock_->AdvanceMs(5000);
  // The first argument holds values to write, the second holds keys to remove. Two records are
  // stored here and the next call removes one, which leaves a single record for Bob to read.
  a->UpdateUserData({{"Bob#2.Send", "reqMkFr"}, {"Cid#3", "reqMkFr"}}, {}, nullptr, Fail());
  a->Service();
  a->UpdateUserData({}, {"Cid#3"}, nullptr, Fail());
  a->Service();

  std::map<std::string, UserDataRecord> seen;
  b->GetUserData(
      aId, {}, [&](const auto& d) { seen = d; }, Fail());
  b->Service();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen["Bob#2.Send"].value, "reqMkFr");
  EXPECT_EQ(seen["Bob#2.Send"].lastUpdatedMs, clock_->NowMs());

  // Bob tries to write into Ann's data: refused, and Ann's data is unchanged.
  std::optional<BackendErrorInfo> error;
  // The last argument names the player whose data is meant. The request mixes a write with a
  // removal, so the checks below would notice if either half were applied.
  b->UpdateUserData(
      {{"Bob#2", "reqMkFr"}}, {"Bob#2.Send"}, [] { ADD_FAILURE(); }, Capture(error), aId);
  b->Service();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::AccessDenied);
  // An empty player id stands for the caller's own data.
  a->GetUserData(
      "", {}, [&](const auto& d) { seen = d; }, Fail());
  a->Service();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen.contains("Bob#2.Send"));
}

TEST_F(BackendTest, ChatTokenBelongsToTheFirstAccountThatClaimsTheChatId) {
  auto a = NewClient("4242");
  a->LoginWithCustomId("secret-a", true, nullptr, Fail());
  a->Service();
  // The login leaves the token in the credentials object that the client was configured with.
  const std::string token = credentials_->Get("4242");
  ASSERT_FALSE(token.empty());
  EXPECT_TRUE(service_->VerifyChatToken("4242", token));

  // Another account claiming the same public id gets no token.
  auto credentials = std::make_shared<ChatCredentials>();
  // Uses its own credentials object: in the shared one, the owner's token would already be present
  // and hide what this login received.
  BackendClientConfig config;
  config.titleId = "T1234";
  config.chatUserId = "4242";
  config.chatCredentials = credentials;
  config.openLink = [this] { return services_.Connect(ServiceIds::Backend); };
  BackendClient impostor(config);
  impostor.LoginWithCustomId("secret-b", true, nullptr, Fail());
  impostor.Service();
  EXPECT_TRUE(credentials->Get("4242").empty());
  EXPECT_FALSE(service_->VerifyChatToken("4242", ""));
  EXPECT_FALSE(service_->VerifyChatToken("4242", "guess"));

  // The owner logging in again keeps the same token.
  a->LoginWithCustomId("secret-a", true, nullptr, Fail());
  a->Service();
  EXPECT_EQ(credentials_->Get("4242"), token);
}

}  // namespace
}  // namespace hosted

namespace hosted {
namespace {

TEST(BackendReconnect, ALostConnectionFailsPendingCallsAndTheNextCallReconnects) {
  InProcessServices services;
  services.Add(ServiceIds::Backend,
               std::make_shared<BackendService>(BackendServiceConfig{}, services.utc));
  // Client and service both keep the default title id and so agree; a mismatch would fail the
  // login with InvalidTitleId.
  BackendClientConfig config;
  config.openLink = [&] { return services.Connect(ServiceIds::Backend); };
  BackendClient client(config);
  client.LoginWithCustomId("device", true, nullptr, nullptr);
  client.Service();
  ASSERT_TRUE(client.IsClientLoggedIn());

  std::optional<BackendErrorInfo> lost;
  client.GetFriendsList(nullptr, [&](const BackendErrorInfo& e) { lost = e; });
  // Dropped before Service() has run, so the friends call is still unanswered and has to fail
  // instead of staying pending.
  services.transport->DropAllLinks();
  client.Service();
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->code, ErrorCode::ConnectionLost);
  EXPECT_TRUE(client.IsClientLoggedIn()) << "a lost connection is not a lost session";

  // No login comes before this call: the client opens a new link through openLink and goes on with
  // the session it already had.
  bool listed = false;
  client.GetFriendsList([&](const std::vector<FriendInfo>&) { listed = true; }, nullptr);
  client.Service();
  EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace hosted
