/*
 * Runs the game's back-end controller on simulated devices against in-process services, covering
 * login, rating uploads, monthly leaderboards, lost sessions and avatar files. Requests finish
 * over engine frames, so a test issues one, steps until a flag, callback or log line shows the
 * result, and then checks the controller's state. The services outlive each engine, which lets a
 * second device, or a later start of the same one, see what was stored before. Moving the calendar
 * by a month gives the leaderboard a new version.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "boot/CloudBoot.h"
#include "cloud/BackendController.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Signal.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/Image.h"
#include "engine/storage/Preferences.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/service/Rpc.h"
#include "match/MatchSeams.h"
#include "services/HostedServices.h"
#include "tests/cloud/CloudWorld.h"

namespace cloudtest {
namespace {

// The world starts on 10 March 2024, so steps of 31 days lead to 10 April, 11 May and 11 June,
// each in the following month.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

class BackendControllerTest : public CloudWorld {
 protected:
  void TearDown() override { Stop(); }

  // Starts the game on the device with this nickname and rating, waits for the login and gives
  // the account its identity string as display name (the friend service's job in the game).
  BackendController& StartPlayer(const std::string& device, const std::string& nick,
                                 std::int32_t elo) {
    // This ends the engine of the device that ran before, so callers take the controller returned
    // here and do not go on using an earlier one.
    Start(device);
    PlayerData::SaveNickName(nick);
    // The call adds a difference, so the stored rating is subtracted first: with 1000 stored and
    // 1100 wanted, it adds 100.
    PlayerData::AddThenSaveElo(elo - PlayerData::LoadElo());
    // Capturing starts before the login, because the login itself triggers the rating upload whose
    // log line Settle waits for.
    engine::LogCapture log;
    BackendController& backend = BackendController::Instance();
    EXPECT_TRUE(FramesUntil([&] { return backend.isLogin; }));
    bool named = false;
    HostedServices::Backend().UpdateUserTitleDisplayName(
        BackendController::myDisplayName(), [&](const std::string&) { named = true; },
        [](const hosted::BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); });
    EXPECT_TRUE(FramesUntil([&] { return named; }));
    Settle(backend, log);
    return backend;
  }

  // Waits for the rating upload and the reload that follows it a second later.
  void Settle(BackendController& backend, const engine::LogCapture& log) {
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("Statistic Elo updated"); }));
    // These 1.2 seconds carry the engine past the delay before the reload. Without them the
    // loading flag could still be false because the reload had not begun, and the next wait would
    // end too early.
    Frames(12);
    ASSERT_TRUE(FramesUntil([&] { return !backend.IsLoadingLeaderboard(); }));
  }

  void UploadAndReload(BackendController& backend) {
    // A fresh capture for each upload, so that the line of an earlier upload cannot satisfy the
    // wait.
    engine::LogCapture log;
    backend.UploadElo();
    Settle(backend, log);
  }

  static std::vector<std::string> Names(const BackendController::EloPage& page) {
    std::vector<std::string> names;
    for (const auto& [name, value] : page) names.push_back(name);
    return names;
  }
};

TEST_F(BackendControllerTest, LogsInWithAPerInstallSecretAndKeepsTheAccountAcrossStarts) {
  Start("a");
  BackendController& first = BackendController::Instance();
  ASSERT_TRUE(FramesUntil([&] { return first.isLogin; }));
  EXPECT_TRUE(first.newlyCreate);
  const std::string secret = GameServices::Prefs().GetString(BackendController::kLoginIdKey);
  // The login id kept in the preferences is 32 lowercase hexadecimal digits and must not contain
  // the player's public id, which other players can know.
  EXPECT_EQ(secret.size(), 32u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(secret.find(std::to_string(PlayerData::UniqueId())), std::string::npos);
  const std::string account = first.myBackendId;

  // Another player who knows this player's public id cannot log in as this player.
  const std::string publicId = std::to_string(PlayerData::UniqueId());
  Start("intruder");
  std::string intruderAccount;
  HostedServices::Backend().SetTitleId(kTitleId);
  // The login with the public id goes through, but it has to lead to an account other than the
  // first player's.
  HostedServices::Backend().LoginWithCustomId(
      publicId, true, [&](const hosted::BackendLoginResult& r) { intruderAccount = r.entityId; },
      [](const hosted::BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); });
  ASSERT_TRUE(FramesUntil([&] { return !intruderAccount.empty(); }));
  EXPECT_NE(intruderAccount, account);

  // The same device name means the same data folder, so the stored secret is found again and leads
  // back to the existing account.
  Start("a");
  BackendController& second = BackendController::Instance();
  ASSERT_TRUE(FramesUntil([&] { return second.isLogin; }));
  EXPECT_FALSE(second.newlyCreate);
  EXPECT_EQ(second.myBackendId, account);
}

TEST_F(BackendControllerTest, EveryLoginRaisesTheLoginEventAndUploadsTheRating) {
  Start("a");
  std::vector<std::string> logins;
  // Connected before the controller is first asked for, so that its login cannot be missed. The
  // handler writes to a local vector and is disconnected once the wait is over.
  engine::ScopedConnection handle = BackendController::HandleOnLoginComplete.Connect(
      [&](const std::any& id) { logins.push_back(std::any_cast<std::string>(id)); });
  BackendController& backend = BackendController::Instance();
  // No frame has run yet: the rating data is still to be loaded, while the friend data already
  // counts as ready.
  EXPECT_FALSE(backend.IsBackendDataReady(BackendDataReadyEnum::Elo));
  EXPECT_TRUE(backend.IsBackendDataReady(BackendDataReadyEnum::Friend));
  engine::LogCapture log;
  ASSERT_TRUE(FramesUntil([&] { return backend.IsBackendDataReady(BackendDataReadyEnum::Elo); }));
  handle.Disconnect();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_FALSE(logins[0].empty());
  EXPECT_TRUE(log.Contains("Statistic Elo updated to 1000"));
  ASSERT_EQ(backend._tempEloLeaderboard.size(), 1u);
  ASSERT_EQ(backend._tempEloLeaderboard[0].size(), 1u);
  EXPECT_EQ(backend._tempEloLeaderboard[0][0].second, 1000);
}

TEST_F(BackendControllerTest, TheDisplayNameIsTheIdentityStringOnceLoggedIn) {
  Start("a");
  PlayerData::SaveNickName("Robin");
  BackendController& backend = BackendController::Instance();
  int named = 0;
  engine::LogCapture early;
  // The refusal can be checked only while the client is logged out, so this part is skipped if the
  // login is already complete.
  if (!HostedServices::Backend().IsClientLoggedIn()) {
    backend.SetDisplayName([&] { ++named; });
    EXPECT_TRUE(early.Contains("Not logged in"));
  }
  ASSERT_TRUE(FramesUntil([&] { return backend.isLogin; }));
  EXPECT_EQ(named, 0) << "nothing is sent before the login";
  backend.SetDisplayName([&] { ++named; });
  ASSERT_TRUE(FramesUntil([&] { return named == 1; }));
  hosted::AccountInfo found;
  // The identity string is the nickname, a "#" and the unique id. Looking it up must give this
  // player's own account.
  HostedServices::Backend().GetAccountInfoByTitleDisplayName(
      "Robin#" + std::to_string(PlayerData::UniqueId()),
      [&](const hosted::AccountInfo& info) { found = info; },
      [](const hosted::BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); });
  ASSERT_TRUE(FramesUntil([&] { return !found.playerId.empty(); }));
  EXPECT_EQ(found.playerId, backend.myBackendId);
}

TEST_F(BackendControllerTest, TwoPlayersReadOneLeaderboard) {
  std::string aliceName;
  {
    StartPlayer("a", "Alice", 1100);
    aliceName = BackendController::myDisplayName();
  }
  BackendController& bob = StartPlayer("b", "Bob", 900);
  const std::string bobName = BackendController::myDisplayName();
  ASSERT_EQ(bob._tempEloLeaderboard.size(), 1u);
  // The page is ordered by rating, highest first: Alice with 1100 comes before Bob with 900,
  // though Bob uploaded last. The map beside it gives the rating by name.
  EXPECT_EQ(Names(bob._tempEloLeaderboard[0]), (std::vector<std::string>{aliceName, bobName}));
  EXPECT_EQ(bob.ListPlayersElo[0].at(aliceName), 1100);
  EXPECT_EQ(bob.ListPlayersElo[0].at(bobName), 900);

  BackendController& alice = StartPlayer("a", "Alice", 1100);
  ASSERT_TRUE(FramesUntil([&] { return alice.IsBackendDataReady(BackendDataReadyEnum::Elo); }));
  EXPECT_EQ(alice.ListPlayersElo[0].at(bobName), 900);
  EXPECT_EQ(alice.myDisplayName(), aliceName);
}

TEST_F(BackendControllerTest, LoadsEveryMonthNewestFirstAndStopsAfterTheFirst) {
  BackendController* backend = &StartPlayer("a", "Alice", 1000);
  UploadAndReload(*backend);
  // Three month ends later, with an upload in every month.
  for (int month = 1; month <= 3; ++month) {
    // The calendar moves before the game starts, so the login and its upload already fall in the
    // new month.
    AdvanceUtc(31 * kDayMs);
    backend = &StartPlayer("a", "Alice", 1000 + 10 * month);
    UploadAndReload(*backend);
  }
  engine::LogCapture log;
  // One more reload with its own capture, so the log shows a single pass over the versions and not
  // those of the uploads before.
  backend->GetEloLeaderboard();
  ASSERT_TRUE(FramesUntil([&] { return !backend->IsLoadingLeaderboard(); }));
  const std::vector<std::string> order{"version 3 loaded", "version 2 loaded", "version 1 loaded",
                                       "version 0 loaded"};
  std::vector<std::string> seen;
  // Collects the version lines in the order they were logged, whatever lies between them, so the
  // comparison checks both order and number.
  for (const auto& line : log.Lines())
    for (const auto& o : order)
      if (line.text.find(o) != std::string::npos) seen.push_back(o);
  EXPECT_EQ(seen, order);
  EXPECT_EQ(backend->maxVersion, 3);
  ASSERT_EQ(backend->_tempEloLeaderboard.size(), 4u);
  for (int page = 0; page < 4; ++page) {
    ASSERT_EQ(backend->_tempEloLeaderboard[page].size(), 1u) << page;
    // Page 0 is the newest month. The uploads were 1000, 1010, 1020 and 1030, so page 0 holds 1030
    // and page 3 holds 1000.
    EXPECT_EQ(backend->_tempEloLeaderboard[page][0].second, 1030 - 10 * page) << page;
  }
}

TEST_F(BackendControllerTest, AMonthRolloverStartsNewPagesWithoutMixingMonths) {
  {
    // Bob uploads in March and does not play again, so his name tells a March page from an April
    // one.
    BackendController& bob = StartPlayer("b", "Bob", 1200);
    UploadAndReload(bob);
  }
  BackendController* alice = &StartPlayer("a", "Alice", 1000);
  UploadAndReload(*alice);
  const std::string aliceName = BackendController::myDisplayName();
  ASSERT_EQ(alice->ListPlayersElo.size(), 1u);
  EXPECT_EQ(alice->ListPlayersElo[0].size(), 2u);

  // April: only Alice plays. The same controller reloads after her upload.
  AdvanceUtc(31 * kDayMs);
  PlayerData::AddThenSaveElo(50);
  // The same controller has March loaded as page 0 and must now shift it to page 1 instead of
  // adding April's entries to it.
  UploadAndReload(*alice);
  EXPECT_EQ(alice->maxVersion, 1);
  ASSERT_EQ(alice->_tempEloLeaderboard.size(), 2u);
  ASSERT_EQ(alice->ListPlayersElo.size(), 2u);
  // The new month's page holds April alone; March moved to page 1, whole.
  EXPECT_EQ(alice->ListPlayersElo[0], (BackendController::EloMap{{aliceName, 1050}}));
  EXPECT_EQ(alice->ListPlayersElo[1].size(), 2u);
  EXPECT_EQ(alice->ListPlayersElo[1].at(aliceName), 1000);
  EXPECT_EQ(Names(alice->_tempEloLeaderboard[0]), (std::vector<std::string>{aliceName}));
}

// The rating falls back to 1000 when the stored time is the first day of a month before the
// present one, in this year or an earlier one. The first of the current month, a later day of an
// earlier month and an unreadable time leave 1234 as it is.
TEST_F(BackendControllerTest, AStoredUploadTimeFromTheFirstOfAnEarlierMonthResetsTheRating) {
  struct Case {
    const char* stored;
    std::int32_t sent;
  };
  // Now is 2024-03-10.
  const Case cases[] = {{"2024-02-01 08:00:00", 1000},
                        {"2023-03-01 08:00:00", 1000},
                        {"2024-03-01 08:00:00", 1234},
                        {"2024-02-15 08:00:00", 1234},
                        {"not a time", 1234}};
  int device = 0;
  for (const Case& c : cases) {
    // A new device for each case gives each its own preferences and account, so no case sees the
    // rating another has reset.
    BackendController& backend = StartPlayer("c" + std::to_string(++device), "Carol", 1234);
    // Written after StartPlayer has settled, so the upload that follows is the one that meets this
    // value.
    GameServices::Prefs().SetString(PlayerData::GetTimeUploadEloKey(), c.stored);
    UploadAndReload(backend);
    EXPECT_EQ(backend.ListPlayersElo[0].at(BackendController::myDisplayName()), c.sent) << c.stored;
    // The reset reaches the player's stored rating too, not just the value sent.
    EXPECT_EQ(PlayerData::LoadElo(), c.sent) << c.stored;
  }
}

TEST_F(BackendControllerTest, RequestsDuringAReloadRunOnceAfterIt) {
  BackendController& backend = StartPlayer("a", "Alice", 1000);
  UploadAndReload(backend);
  AdvanceUtc(31 * kDayMs);
  UploadAndReload(backend);
  engine::LogCapture log;
  // The first call starts a reload, and the two made during it are merged into one more. Each
  // version is therefore loaded twice, not three times.
  backend.GetEloLeaderboard();
  backend.GetEloLeaderboard();
  backend.GetEloLeaderboard();
  EXPECT_TRUE(backend.IsLoadingLeaderboard());
  ASSERT_TRUE(FramesUntil([&] { return log.Count("version 0 loaded") == 2; }));
  // Two more seconds, in which a third reload would show up in the counts.
  Frames(20);
  EXPECT_EQ(log.Count("version 1 loaded"), 2u);
  EXPECT_EQ(log.Count("version 0 loaded"), 2u);
  EXPECT_EQ(backend._tempEloLeaderboard.size(), 2u);
  // Two months, two pages: the repeated reload replaces the pages and does not append to them.
  EXPECT_EQ(backend.ListPlayersElo.size(), 2u);
}

TEST_F(BackendControllerTest, AFailedCurrentVersionIsReportedAndKeepsTheLoadedPages) {
  BackendController& backend = StartPlayer("a", "Alice", 1000);
  UploadAndReload(backend);
  std::vector<BackendApiType> failures;
  engine::ScopedConnection handle = BackendController::OnGetDataFailure.Connect(
      [&](BackendApiType type) { failures.push_back(type); });
  // The expired session makes the next request fail. That must end the loading state and raise a
  // single failure, with the page loaded before still in place.
  HostedServices::Backend().ForceSessionExpiry();
  backend.GetEloLeaderboard();
  ASSERT_TRUE(FramesUntil([&] { return !failures.empty(); }));
  handle.Disconnect();
  EXPECT_EQ(failures, (std::vector<BackendApiType>{BackendApiType::Elo}));
  EXPECT_FALSE(backend.IsLoadingLeaderboard());
  ASSERT_EQ(backend._tempEloLeaderboard.size(), 1u);
  EXPECT_EQ(backend._tempEloLeaderboard[0][0].second, 1000);
}

TEST_F(BackendControllerTest, ALostSessionIsRenewedWithinSevenSeconds) {
  BackendController& backend = StartPlayer("a", "Alice", 1000);
  UploadAndReload(backend);
  int logins = 0;
  engine::ScopedConnection handle =
      BackendController::HandleOnLoginComplete.Connect([&](const std::any&) { ++logins; });
  HostedServices::Backend().ForceSessionExpiry();
  // The next request meets the expired session; the client then reports itself logged out.
  PlayerData::AddThenSaveElo(25);
  backend.UploadElo();
  ASSERT_TRUE(FramesUntil([&] { return !HostedServices::Backend().IsClientLoggedIn(); }));
  // The limit of 75 frames is 7.5 seconds: the seven allowed for the renewal and half a second to
  // spare.
  ASSERT_TRUE(FramesUntil([&] { return logins == 1; }, 75));
  handle.Disconnect();
  // The login uploads the rating again, and the reload after it shows the new value.
  ASSERT_TRUE(FramesUntil([&] {
    // Emptiness is tested first because the predicate runs in each frame, and there may be no page
    // to index yet.
    return !backend._tempEloLeaderboard.empty() && backend._tempEloLeaderboard[0][0].second == 1025;
  }));
}

TEST_F(BackendControllerTest, WithoutNetworkNoLoginIsTriedUntilItComesBack) {
  Start("a");
  GameServices::Device().network->SetReachable(false);
  BackendController& backend = BackendController::Instance();
  // The first login succeeds although the device reports no network; it is the renewal after the
  // lost session that has to wait.
  ASSERT_TRUE(FramesUntil([&] { return backend.isLogin; }));
  HostedServices::Backend().ForceSessionExpiry();
  Frames(31);  // the first probe has failed within 3 seconds
  EXPECT_FALSE(backend.isConnected);
  int logins = 0;
  engine::ScopedConnection handle =
      BackendController::HandleOnLoginComplete.Connect([&](const std::any&) { ++logins; });
  backend.SetStats("Elo", 1000);  // meets the expired session
  // Twenty seconds, well beyond the seven in which a lost session is renewed when there is a
  // network.
  Frames(200);
  EXPECT_FALSE(HostedServices::Backend().IsClientLoggedIn());
  EXPECT_EQ(logins, 0);

  GameServices::Device().network->SetReachable(true);
  // Up to four seconds for the connection to be noticed, then up to eight for the login that
  // follows.
  ASSERT_TRUE(FramesUntil([&] { return backend.isConnected; }, 40));
  EXPECT_TRUE(FramesUntil([&] { return logins == 1; }, 80));
  handle.Disconnect();
}

TEST_F(BackendControllerTest, TheRatingOfAnOnlineMatchReachesTheBackEndThroughTheMatchSeam) {
  BackendController& backend = StartPlayer("a", "Alice", 1000);
  CloudBoot::InstallHooks(Engine());
  PlayerData::AddThenSaveElo(-40);  // the match result lost 40 points
  engine::LogCapture log;
  // The upload is called through the hook that InstallHooks has set for this engine, not on the
  // controller. With 40 points lost, the leaderboard must show 960.
  MatchSeams::Of(Engine()).uploadElo();
  Settle(backend, log);
  EXPECT_EQ(backend.ListPlayersElo[0].at(BackendController::myDisplayName()), 960);
}

// The player's own picture goes up as the back-end file "Avatar" and comes down again for
// another player; one transfer at a time, and nothing counted as under way once both ended.
TEST_F(BackendControllerTest, TheAvatarGoesUpAsABackendFileAndComesDownForAnotherPlayer) {
  BackendController& alice = StartPlayer("a", "Alice", 1000);
  engine::Image own;
  own.width = own.height = 171;
  own.rgba.assign(171 * 171 * 4, 255);
  // Four bytes a pixel, row by row: row 5, column 7 is pixel 862, so this changes byte 3448, the
  // pixel's red value.
  own.rgba[(5 * 171 + 7) * 4] = 12;  // one pixel to tell it by
  PlayerData::SaveAvatar(own, true);
  // Read back from the store, because the stored picture is what gets uploaded and what Bob's copy
  // is compared with.
  const engine::Image uploaded = PlayerData::LoadAvatar();
  engine::LogCapture log;
  alice.UploadAvatar();
  alice.UploadAvatar();
  EXPECT_TRUE(log.Contains("the upload waits")) << "a second upload waits for the first";
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("File upload success: Avatar"); }));
  EXPECT_EQ(log.Count("File upload success: Avatar"), 1u);
  EXPECT_EQ(alice.GlobalFileLock, 0);
  // Copied into locals, since starting Bob's device ends the engine Alice's controller ran on.
  const std::string aliceId = alice.myBackendId, type = alice.myBackendType;

  BackendController& bob = StartPlayer("b", "Bob", 900);
  // Nobody uploads to another player's files.
  std::optional<int> refused;
  // Bob's client asks to upload into Alice's account. The success callback fails the test, and the
  // error must be the one for denied access.
  HostedServices::Backend().InitiateFileUploads(
      aliceId, type, {BackendController::KEY_AVATAR},
      [](const std::vector<hosted::FileUploadDetail>&) { ADD_FAILURE() << "upload allowed"; },
      [&](const hosted::BackendErrorInfo& e) { refused = e.code; });
  ASSERT_TRUE(FramesUntil([&] { return refused.has_value(); }));
  EXPECT_EQ(*refused, hosted::ErrorCode::AccessDenied);

  std::optional<engine::Image> received;
  // The handler is stored under the account id before the download is asked for, so the finished
  // picture finds its receiver.
  bob.ListHandleOnLoadAvatarComplete[aliceId] = [&](const engine::Image& p) { received = p; };
  bob.LoadAvatarTexture(aliceId, type);
  ASSERT_TRUE(FramesUntil([&] { return received.has_value(); }));
  EXPECT_EQ(*received, uploaded);
  EXPECT_EQ(bob.GlobalFileLock, 0);
}

// An upload left under way (the game closed between its steps) is aborted, and the avatar goes
// up again.
TEST_F(BackendControllerTest, AnUploadLeftUnderWayIsAbortedAndDoneAgain) {
  BackendController& backend = StartPlayer("a", "Alice", 1000);
  bool started = false;
  // Only the first step of an upload is made here, directly on the client, so the service is left
  // with a pending upload that the controller did not start.
  HostedServices::Backend().InitiateFileUploads(
      backend.myBackendId, backend.myBackendType, {BackendController::KEY_AVATAR},
      [&](const std::vector<hosted::FileUploadDetail>&) { started = true; },
      [](const hosted::BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); });
  ASSERT_TRUE(FramesUntil([&] { return started; }));
  engine::LogCapture log;
  backend.UploadAvatar();
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("File upload success: Avatar"); }));
  // The controller meets the pending upload on its way, and this must not be logged at error
  // level.
  for (const auto& line : log.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error)
        << "the pending upload is no error: " << line.text;
  EXPECT_EQ(backend.GlobalFileLock, 0);
}

}  // namespace
}  // namespace cloudtest
