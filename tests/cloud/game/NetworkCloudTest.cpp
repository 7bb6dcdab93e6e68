/*
 * Runs the game's cloud set-up on in-process services: anonymous sign-in, the player's document,
 * look-ups by id, avatar transfer and remote configuration. The game reports progress in its log,
 * so most tests start an operation, run frames until a known line appears, and then read back what
 * was stored. Start picks the device and with it the saved data, so starting the same name again
 * acts as a restart, and a test plays several people by switching devices in turn.
 */
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "boot/CloudBoot.h"
#include "boot/GameBoot.h"
#include "cloud/NetworkCloud.h"
#include "core/CoreHooks.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "hosted/cloud/RemoteConfig.h"
#include "match/MatchSeams.h"
#include "online/NetworkController.h"
#include "services/HostedServices.h"
#include "tests/cloud/CloudWorld.h"

namespace cloudtest {
namespace {

using hosted::FieldValue;

// Fills an opaque picture whose blue channel changes with the byte offset, so it is not one flat
// colour: pixel 62 starts at byte 248 and gets blue 248, pixel 63 at byte 252 and gets 252 % 251 =
// 1. Red and green tell two pictures apart.
engine::Image Picture(std::uint8_t red, std::uint8_t green) {
  engine::Image image;
  image.width = 171;
  image.height = 171;
  image.rgba.resize(171 * 171 * 4);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = red;
    image.rgba[i + 1] = green;
    image.rgba[i + 2] = static_cast<std::uint8_t>(i % 251);
    image.rgba[i + 3] = 255;
  }
  return image;
}

class NetworkCloudTest : public CloudWorld {
 protected:
  void TearDown() override { Stop(); }

  // What the controller's start hook does after the first screen: the set-up 2 seconds later.
  void StartCloudSetUp() {
    NetworkController& controller = NetworkController::Instance();
    Engine().Scheduler().Start(controller.SetUpCloud(), "SetUpCloud", &controller);
  }

  // Starts the game on the device and runs its cloud set-up to the written document (one log
  // capture at a time: the caller may lend its own).
  std::string SignIn(const std::string& device, engine::LogCapture* lent = nullptr) {
    Start(device);
    CloudBoot::InstallHooks(Engine());
    std::optional<engine::LogCapture> own;
    // The emplace runs only when nothing was lent, so a second capture is never opened beside the
    // caller's. The optional is declared outside the expression to keep the capture alive until
    // the method returns.
    engine::LogCapture& log = lent ? *lent : own.emplace();
    StartCloudSetUp();
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // If the line never comes, the test is marked as failed and whatever id is stored is still
    // returned.
    EXPECT_TRUE(FramesUntil([&] { return log.Contains("Written database"); }));
    return PlayerData::LoadUserId();
  }

  // The document as its owner reads it (all fields), or nothing.
  std::optional<hosted::Fields> OwnDocument(const std::string& uid) {
    std::optional<hosted::Fields> fields;
    // Set by any answer, so a missing document ends the wait with an empty result instead of
    // running it to the limit.
    bool answered = false;
    HostedServices::Cloud().Documents().Get(
        "users", uid,
        [&](hosted::TaskStatus, const hosted::CloudDocument* doc, const hosted::CloudErrorInfo*) {
          answered = true;
          if (doc) fields = doc->fields;
        });
    EXPECT_TRUE(FramesUntil([&] { return answered; }));
    return fields;
  }

  // Collects every call of the callback, since the number of answers matters: an id nobody has
  // gives one empty string, and two documents with the same id give two answers. It opens its own
  // log capture, so callers must not hold one.
  std::vector<std::string> Lookup(const std::string& field, const std::string& value) {
    std::vector<std::string> answers;
    engine::LogCapture log;
    NetworkController::Instance().GetUserID(field, value,
                                            [&](const std::string& id) { answers.push_back(id); });
    EXPECT_TRUE(FramesUntil([&] { return log.Contains("IEGetID GetSnapshotAsync"); }));
    // Leaves room for callbacks that arrive after the log line, so that surplus answers are seen
    // too.
    Frames(2);
    return answers;
  }

  // Downloads the opponent's avatar; true for the completion, false for the failure.
  std::optional<bool> Download(const std::string& opponentUid) {
    // Stays empty when neither callback comes, so comparing with true or false also catches a
    // download that never ends.
    std::optional<bool> outcome;
    NetworkController::Instance().DownloadOpponentAvatar(
        opponentUid, [&] { outcome = true; }, [&] { outcome = false; });
    FramesUntil([&] { return outcome.has_value(); });
    return outcome;
  }

  void UploadNewAvatar(const engine::Image& picture) {
    engine::LogCapture log;
    // The picture has to be saved first, because the upload takes the file waiting as the new
    // avatar and not an image passed to it.
    PlayerData::SaveAvatar(picture);
    NetworkController::Instance().UploadAvatar(PlayerData::LoadUserId());
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("Upload finished."); }));
  }
};

TEST_F(NetworkCloudTest, TheFirstStartSignsInAnewAndWritesTheWholeDocument) {
  Start("a");
  PlayerData::SaveNickName("Alice");
  PlayerData::SaveDifficulty(2);
  PlayerData::AddThenSaveTotalMatch(ModeEnums::Type::Online, QuestionEnums::Type::Boolean, 4);
  PlayerData::AddThenSaveVictory(ModeEnums::Type::Online, QuestionEnums::Type::Boolean, 1);
  PlayerData::AddThenSaveDefeat(ModeEnums::Type::Online, QuestionEnums::Type::Boolean, 1);
  PlayerData::SaveBestScore(12.5f, ModeEnums::Type::Training, QuestionEnums::Type::Chronometer);
  // A user the platform still remembers from before this installation is not used.
  std::string remembered;
  HostedServices::Cloud().SignInAnonymously(
      [&](hosted::TaskStatus, const hosted::CloudUser* user, const hosted::CloudErrorInfo*) {
        if (user) remembered = user->uid;
      });
  // The remembered user must exist before the set-up starts; otherwise the later comparison of the
  // two ids would prove nothing.
  ASSERT_TRUE(FramesUntil([&] { return !remembered.empty(); }));
  engine::LogCapture log;
  CloudBoot::InstallHooks(Engine());
  StartCloudSetUp();
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Written database"); }));
  EXPECT_TRUE(log.Contains("Load First Play"));
  EXPECT_TRUE(log.Contains("Current User Not Loggin"));
  EXPECT_FALSE(log.Contains("disposed"));
  EXPECT_FALSE(PlayerData::LoadFirstPlay());
  const std::string uid = PlayerData::LoadUserId();
  EXPECT_EQ(uid.size(), 28u);
  EXPECT_NE(uid, remembered);

  const auto doc = OwnDocument(uid);
  ASSERT_TRUE(doc.has_value());
  const hosted::Fields& f = *doc;
  // The 21 fields are five of the profile, two win ratios, six best scores, four average speeds
  // and four match counts. The checks below touch each of them, so a field added to the document
  // needs a check here and a new count.
  EXPECT_EQ(f.size(), 21u);
  EXPECT_EQ(f.at("NickName_"), FieldValue(std::string("Alice")));
  EXPECT_EQ(f.at("Token_"), FieldValue(std::string()));
  EXPECT_EQ(f.at("NotificationKey_"), FieldValue(std::string()));
  // FieldValue is a variant, so equality also requires the same type: an integer 2 does not equal
  // a real 2.0.
  EXPECT_EQ(f.at("Difficulty_"), FieldValue(std::int64_t{2}));
  EXPECT_EQ(f.at("UniqueID"), FieldValue(std::to_string(PlayerData::UniqueId())));
  // One win and one defeat were saved along with four matches, so the ratio is not simply wins
  // over matches, which would be 0.25.
  EXPECT_EQ(f.at("WinRatio_OnlineMode_TrueFalseType_"), FieldValue(0.5));
  // No match yet counts as all won.
  EXPECT_EQ(f.at("WinRatio_OnlineMode_ChronometerType_"), FieldValue(1.0));
  // Saved as a float and stored as a double; 12.5 is exact in both, so an exact comparison works.
  EXPECT_EQ(f.at("TrainingMode_ChronometerType_BestScore_"), FieldValue(12.5));
  EXPECT_EQ(f.at("OnlineMode_TrueFalseType_TotalMatch_"), FieldValue(std::int64_t{4}));
  // Every other score, count and speed of the table, typed as the table says.
  const std::vector<std::string> reals{
      "OnlineMode_ChronometerType_BestScore_",   "OnlineMode_TrueFalseType_BestScore_",
      "TrainingMode_TrueFalseType_BestScore_",   "TwoPlayerMode_ChronometerType_BestScore_",
      "TwoPlayerMode_TrueFalseType_BestScore_",  "OnlineMode_ChronometerType_AverageSpeed_",
      "OnlineMode_TrueFalseType_AverageSpeed_",  "TrainingMode_ChronometerType_AverageSpeed_",
      "TrainingMode_TrueFalseType_AverageSpeed_"};
  for (const auto& key : reals) EXPECT_TRUE(std::holds_alternative<double>(f.at(key))) << key;
  for (const auto& key :
       {"TrainingMode_TrueFalseType_TotalMatch_", "TrainingMode_ChronometerType_TotalMatch_",
        "OnlineMode_ChronometerType_TotalMatch_"})
    EXPECT_EQ(f.at(key), FieldValue(std::int64_t{0})) << key;
}

TEST_F(NetworkCloudTest, TheGameSignsInTwoSecondsAfterItsFirstScreen) {
  Start("a");
  engine::LogCapture log;
  GameBoot::RegisterGame(Engine());
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Frames(18);
  // These frames end within the two-second delay. Without this check, a set-up that ran at once
  // would pass as well.
  EXPECT_FALSE(log.Contains("Login Done!"));
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Written database"); }, 20));
  EXPECT_TRUE(OwnDocument(PlayerData::LoadUserId()).has_value());
  // Meanwhile the remote values arrived and are in force.
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(), 7.5f);
}

TEST_F(NetworkCloudTest, ALaterStartKeepsTheRememberedUser) {
  const std::string uid = SignIn("a");
  engine::LogCapture log;
  // The capture is lent because the test goes on to read the log of this second start.
  EXPECT_EQ(SignIn("a", &log), uid);
  EXPECT_TRUE(log.Contains("Current User: " + uid));
  EXPECT_FALSE(log.Contains("Current User Not Loggin"));
  EXPECT_FALSE(log.Contains("Load First Play"));
}

TEST_F(NetworkCloudTest, ANicknameChangeReachesTheDocument) {
  const std::string uid = SignIn("a");
  engine::LogCapture log;
  PlayerController::Instance().HandleNameChanged(std::any(std::string("Zed")));
  // A change to an existing document logs a different line from the full write at sign-in, so
  // waiting for this one cannot be satisfied by the earlier write.
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Uploaded database"); }));
  const auto doc = OwnDocument(uid);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->at("NickName_"), FieldValue(std::string("Zed")));
  // The count is unchanged, so the update replaced the one field and did not overwrite the
  // document with the nickname alone.
  EXPECT_EQ(doc->size(), 21u);
}

TEST_F(NetworkCloudTest, ALookupByIdSeesOnlyTheNicknameAndTheId) {
  std::string aliceId, twinId;
  {
    // Opens Alice's saved data so that the nickname is in place before SignIn restarts the device
    // and writes the document.
    Start("alice");
    PlayerData::SaveNickName("Alice");
    SignIn("alice");
    aliceId = std::to_string(PlayerData::UniqueId());
  }
  SignIn("bob");

  struct Case {
    std::string field;
    std::string value;
    std::vector<std::string> answers;
  };
  const std::vector<Case> cases{{"UniqueID", aliceId, {aliceId}},
                                {"UniqueID", "12345", {""}},
                                {"NoSuchField", aliceId, {""}}};
  for (const Case& c : cases) {
    // Cleared before each look-up, so a name left from the previous case cannot pass for a new
    // one.
    PlayerData::_TempOpponentName.clear();
    EXPECT_EQ(Lookup(c.field, c.value), c.answers) << c.field << " " << c.value;
  }
  // Repeats the successful look-up, because the loop ended with a failing case and a cleared name.
  EXPECT_EQ(Lookup("UniqueID", aliceId), std::vector<std::string>{aliceId});
  EXPECT_EQ(PlayerData::_TempOpponentName, "Alice");

  // What another player's query returns of the document.
  std::set<std::string> seen;
  bool answered = false;
  HostedServices::Cloud().Documents().WhereEqualTo(
      "users", "UniqueID", FieldValue(aliceId),
      [&](hosted::TaskStatus, const std::vector<hosted::CloudDocument>& docs,
          const hosted::CloudErrorInfo*) {
        answered = true;
        for (const auto& d : docs)
          for (const auto& [name, value] : d.fields) seen.insert(name);
      });
  ASSERT_TRUE(FramesUntil([&] { return answered; }));
  // Compares the whole set, so any further field of the 21 becoming visible to other players fails
  // here.
  EXPECT_EQ(seen, (std::set<std::string>{"NickName_", "UniqueID"}));

  // Two documents with the id: two answers, the last one's nickname stays.
  {
    Start("twin");
    // Gives the twin Alice's id before the sign-in, so the document is written with it. The
    // preference holds a number while the document holds text, hence the conversion.
    GameServices::Prefs().SetInt("UniqueID", std::stoi(aliceId));
    PlayerData::SaveNickName("Twin");
    SignIn("twin");
  }
  SignIn("bob");
  EXPECT_EQ(Lookup("UniqueID", aliceId), (std::vector<std::string>{aliceId, aliceId}));
  EXPECT_EQ(PlayerData::_TempOpponentName, "Twin");
}

TEST_F(NetworkCloudTest, AvatarsMakeTheRoundTripBetweenTwoPlayers) {
  const engine::Image red = Picture(200, 10);
  const engine::Image green = Picture(10, 200);
  const std::string alice = SignIn("alice");
  UploadNewAvatar(red);
  EXPECT_FALSE(PlayerData::CheckNewAvatarIfExists());
  // The stored picture is what later comparisons use, not the one passed in, so a change made by
  // saving does not count as a fault of the transfer.
  const engine::Image aliceAvatar = PlayerData::LoadAvatar();

  const std::string bob = SignIn("bob");
  UploadNewAvatar(green);
  const engine::Image bobAvatar = PlayerData::LoadAvatar();
  ASSERT_EQ(Download(alice), std::optional<bool>(true));
  EXPECT_EQ(engine::SaveStore::LoadImage(PlayerData::AvatarOpponentPath()),
            std::optional<engine::Image>(aliceAvatar));

  // Alice signs in again on her own device to fetch Bob's picture, which did not exist during her
  // first session.
  SignIn("alice");
  ASSERT_EQ(Download(bob), std::optional<bool>(true));
  EXPECT_EQ(engine::SaveStore::LoadImage(PlayerData::AvatarOpponentPath()),
            std::optional<engine::Image>(bobAvatar));
  // Guards the comparisons above: if both stored pictures were equal, a player receiving their own
  // avatar back would go unnoticed.
  EXPECT_NE(aliceAvatar, bobAvatar);
}

TEST_F(NetworkCloudTest, BeforeTheFirstSignInNothingIsWrittenAndTheNewAvatarWaits) {
  Start("alice");
  CloudBoot::InstallHooks(Engine());
  engine::LogCapture log;
  PlayerData::SaveAvatar(Picture(1, 2));
  const engine::Image avatar = PlayerData::LoadAvatar();
  NetworkController& cloud = NetworkController::Instance();
  // The upload, the write and the name change are all tried without a signed-in user. They must
  // neither fail with an error nor report success.
  cloud.UploadAvatar(PlayerData::LoadUserId());
  cloud.WriteDatabase(PlayerData::LoadUserId());
  PlayerController::Instance().HandleNameChanged(std::any(std::string("Early")));
  Frames(10);
  // The picture still counts as new, which is how the later sign-in knows that it has something to
  // upload.
  EXPECT_TRUE(PlayerData::CheckNewAvatarIfExists());
  EXPECT_FALSE(log.Contains("Faulted"));
  EXPECT_FALSE(log.Contains("Upload finished."));
  EXPECT_FALSE(log.Contains("Written database"));

  // The sign-in carries both: the whole document and the waiting picture.
  StartCloudSetUp();
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Upload finished."); }));
  const std::string uid = PlayerData::LoadUserId();
  EXPECT_FALSE(PlayerData::CheckNewAvatarIfExists());
  // The capture keeps earlier lines, so the order in which upload and write finish does not matter
  // to these two waits.
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Written database"); }));
  EXPECT_EQ(OwnDocument(uid)->at("NickName_"), FieldValue(std::string("Early")));

  SignIn("bob");
  ASSERT_EQ(Download(uid), std::optional<bool>(true));
  EXPECT_EQ(engine::SaveStore::LoadImage(PlayerData::AvatarOpponentPath()),
            std::optional<engine::Image>(avatar));
}

TEST_F(NetworkCloudTest, AnOpponentAvatarIdIsUsedOnlyWhenItIsAUserId) {
  SignIn("bob");
  // Covers an empty id, path separators and parent steps, blanks, a line break, percent-encoded
  // dots and a full URL. The 129 letters are one more than the longest id accepted, which is tried
  // further down with 128.
  const std::vector<std::string> bad{
      "",     "../alice", "alice/avatar.png",    "bad id",
      "a\nb", "%2e%2e",   std::string(129, 'a'), "http://host/x.png"};
  engine::LogCapture log;
  for (const auto& id : bad) EXPECT_EQ(Download(id), std::optional<bool>(false)) << id;
  // A malformed id is turned down before any transfer begins, so the failure callback comes
  // without this line in the log.
  EXPECT_FALSE(log.Contains("Downloading"));
  // Well formed, at the limit, but nobody uploaded anything there.
  EXPECT_EQ(Download(std::string(128, 'a')), std::optional<bool>(false));
  EXPECT_TRUE(log.Contains("Download failed. Return to default"));
}

TEST_F(NetworkCloudTest, AnOpponentAvatarThatIsNoPictureLeavesTheDefault) {
  const std::string alice = SignIn("alice");
  {
    engine::LogCapture log;
    // Written straight to the file the upload reads, since SaveAvatar takes only an image and
    // could not put plain text there.
    std::ofstream(PlayerData::NewAvatarPath(), std::ios::binary) << "not a picture at all";
    NetworkController::Instance().UploadAvatar(alice);
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("Upload finished."); }));
  }
  SignIn("bob");
  // The upload went through, so the failure comes from the content and not from a missing file on
  // the service.
  EXPECT_EQ(Download(alice), std::optional<bool>(false));
  EXPECT_FALSE(std::filesystem::exists(PlayerData::AvatarOpponentPath()));
  // With no opponent file on disk, loading from that path falls back to the default picture.
  EXPECT_EQ(PlayerData::LoadAvatar(PlayerData::AvatarOpponentPath()), PlayerData::DefaultAvatar());
}

TEST_F(NetworkCloudTest, RemoteValuesAreTheDefaultsUntilAFetchIsActivated) {
  Start("a");
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(), 10.0f);
  engine::LogCapture log;
  NetworkController& cloud = NetworkController::Instance();
  cloud.InitRemoteDefaults();
  // Registering the defaults must not change a value already in force: the time stays at 10.
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(), 10.0f);
  EXPECT_EQ(GameConfig::REMOTE_FIXED_REGION(), "");
  EXPECT_FALSE(GameConfig::REMOTE_ONLINE_IS_BOT_FIRST());
  cloud.FetchDataAsync();
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Remote data loaded and ready"); }));
  EXPECT_TRUE(log.Contains("(last fetch time 2024-03-10 12:00"));
  Frames(2);
  // These three differ from the values checked before the fetch (10, an empty region and false),
  // so each shows that the fetched value has taken over.
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(), 7.5f);
  EXPECT_EQ(GameConfig::REMOTE_FIXED_REGION(), "eu");
  EXPECT_TRUE(GameConfig::REMOTE_ONLINE_IS_BOT_FIRST());
  // Keys the service does not serve keep their defaults.
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME(), 3.0f);
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_INTERSTITIAL_AD_FREQUENCY(), 40.0f);
}

TEST_F(NetworkCloudTest, AFetchThatDoesNotSucceedActivatesNothing) {
  {
    Start("a");
    engine::LogCapture log;
    NetworkController::Instance().SetupRemoteConfig();
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("Remote data loaded and ready"); }));
    Frames(2);
  }
  // The service now offers 9, so a value from a fetch activated by mistake could be told from the
  // 7.5 kept.
  std::ofstream(dir_.Path() / "remote_config.json")
      << R"({"default": {"ONLINE_MEET_BOT_TIME": 9}})";
  struct Case {
    hosted::RemoteConfig::ForcedFetch outcome;
    const char* logged;
  };
  const Case cases[] = {
      {hosted::RemoteConfig::ForcedFetch::Throttled, "Fetch throttled until 2024-03-10 13:00"},
      {hosted::RemoteConfig::ForcedFetch::Error, "Fetch failed for unknown reason"},
      {hosted::RemoteConfig::ForcedFetch::Pending, "Latest Fetch call still pending."}};
  for (const Case& c : cases) {
    Start("a");
    engine::LogCapture log;
    // Has to be set after Start and before the set-up, because it applies to the next fetch. The
    // 3600 seconds are the hour that moves the throttle's end to 13:00 in the expected line.
    HostedServices::Cloud().RemoteConfigInstance().ForceNextFetch(c.outcome, 3600);
    NetworkController::Instance().SetupRemoteConfig();
    ASSERT_TRUE(FramesUntil([&] { return log.Contains(c.logged); })) << c.logged;
    Frames(2);
    // Still what the earlier run activated.
    EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(), 7.5f) << c.logged;
    // Checked after the extra frames, so that a late activation would be caught as well.
    EXPECT_FALSE(log.Contains("Remote data loaded")) << c.logged;
  }
}

}  // namespace
}  // namespace cloudtest
