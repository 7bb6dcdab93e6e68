/*
 * Drives the stored player data and switches against the raw preference store, using tables of
 * rows that pair a literal key with a writing and a reading call. The tests build their rows, many
 * by joining mode, type or operation prefixes with a suffix, and then loop over them. A loop calls
 * the writer and looks under the key, then puts a different value under the same key and calls the
 * reader, so a reader that merely returns the last written value fails. The invited names go
 * through the save store instead of the preferences.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/PlayerData.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"

namespace {

using M = ModeEnums::Type;
using Q = QuestionEnums::Type;
using O = OperationEnums::Operation;

// The stored keys are the device's saved data and several are field names of the cloud user
// document: every value PlayerData writes must land under its literal key, and every value
// found under the literal key must read back. A row without `write` (or `read`) has no such
// call.
template <typename T>
struct Key {
  std::string key;
  // A row passes nullptr for a missing call, which makes an empty std::function that tests false.
  // Calling an empty one throws std::bad_function_call, so a loop whose rows may lack a call
  // checks it first.
  std::function<void(T)> write;
  std::function<T()> read;
};

struct ModeKey {
  M mode;
  const char* key;
};
struct TypeKey {
  Q type;
  const char* key;
};
struct OperationKey {
  O operation;
  const char* key;
};

constexpr ModeKey kModes[] = {
    {M::TwoPlayer, "TwoPlayerMode_"}, {M::Online, "OnlineMode_"}, {M::Training, "TrainingMode_"}};
constexpr TypeKey kTypes[] = {
    {Q::Boolean, "TrueFalseType_"}, {Q::Chronometer, "ChronometerType_"}, {Q::Minigame2048, ""}};
// The spellings are part of the stored keys: altering "Substraction_" or "Multi_" here would make
// the test look under a different key.
constexpr OperationKey kOperations[] = {{O::Addition, "Addition_"},
                                        {O::Subtraction, "Substraction_"},
                                        {O::Multiplication, "Multi_"},
                                        {O::Division, "Division_"}};

class StoredKeysTest : public coretest::CoreTest {
 protected:
  engine::Preferences& Prefs() { return GameServices::Prefs(); }
};

TEST_F(StoredKeysTest, IntegerKeys) {
  // The Elo row writes through an adding call, so it passes the difference from the current value:
  // with 3 stored, writing 5 adds 2.
  std::vector<Key<int32_t>> rows = {
      {"UniqueID", nullptr, [] { return PlayerData::UniqueId(); }},
      {"Difficulty_", [](int32_t v) { PlayerData::SaveDifficulty(v); },
       [] { return PlayerData::LoadDifficulty(); }},
      {"Elo_", [](int32_t v) { PlayerData::AddThenSaveElo(v - PlayerData::LoadElo()); },
       [] { return PlayerData::LoadElo(); }},
      {"AvatarIndex", [](int32_t v) { PlayerData::SetAvatarIndex(v); },
       [] { return PlayerData::AvatarIndex(); }},
  };
  for (const ModeKey& m : kModes) {
    rows.push_back({std::string(m.key) + "SavedMode_",
                    [m](int32_t v) { PlayerData::SaveMode(m.mode, v); },
                    [m] { return PlayerData::LoadMode(m.mode); }});
    for (const TypeKey& t : kTypes) {
      const std::string prefix = std::string(m.key) + t.key;
      using Add = void (*)(M, Q, int32_t);
      using Load = int32_t (*)(M, Q);
      // The functions share two signatures, so one table gives six rows for each mode and type.
      // The first key built is "TwoPlayerMode_TrueFalseType_Count_".
      const std::pair<const char*, std::pair<Add, Load>> stats[] = {
          {"Count_", {&PlayerData::AddThenSaveQuestionCount, &PlayerData::LoadQuestionCount}},
          {"Correct_Count_",
           {&PlayerData::AddThenSaveCorrectAnswer, &PlayerData::LoadCorrectAnswer}},
          {"Wrong_Count_", {&PlayerData::AddThenSaveWrongAnswer, &PlayerData::LoadWrongAnswer}},
          {"TotalMatch_", {&PlayerData::AddThenSaveTotalMatch, &PlayerData::LoadTotalMatch}},
          {"Victory_", {&PlayerData::AddThenSaveVictory, &PlayerData::LoadVictory}},
          {"Defeat_", {&PlayerData::AddThenSaveDefeat, &PlayerData::LoadDefeat}},
      };
      for (const auto& [suffix, calls] : stats) {
        // Copied into plain locals because C++17 does not let a lambda capture a structured
        // binding. The lambdas then hold their own copies, which stay valid after this pass's
        // stats array is gone.
        const Add add = calls.first;
        const Load load = calls.second;
        rows.push_back({prefix + suffix, [=](int32_t v) { add(m.mode, t.type, v); },
                        [=] { return load(m.mode, t.type); }});
      }
    }
  }
  for (const OperationKey& o : kOperations) {
    rows.push_back({std::string(o.key) + "IsActivate_",
                    [o](int32_t v) { PlayerData::SaveOperationStatus(o.operation, v); },
                    [o] { return PlayerData::LoadOperationActivation(o.operation); }});
    // The bare operation key holds the correct-answer count, while the same key with "IsActivate_"
    // holds the switch: "Addition_" and "Addition_IsActivate_" are separate entries.
    rows.push_back(
        {o.key, [o](int32_t v) { PlayerData::AddThenSaveOperationCorrectCount(o.operation, v); },
         [o] { return PlayerData::LoadCorrectAnswersOperationBased(o.operation); }});
  }

  // Many writers add to what is stored, so finding exactly 5 needs a counter that starts at 0.
  // Each row leaves 9 behind, so two adding rows with the same key would fail: the second would
  // find 9 + 5 = 14.
  for (const Key<int32_t>& row : rows) {
    if (row.write) {
      row.write(5);
      // The default of -1 is never a written value, so a missing key shows up as -1.
      EXPECT_EQ(Prefs().GetInt(row.key, -1), 5) << row.key << " written";
    }
    Prefs().SetInt(row.key, 9);
    EXPECT_EQ(row.read(), 9) << row.key << " read";
  }
}

TEST_F(StoredKeysTest, SwitchKeysHoldOneOrZero) {
  std::vector<Key<bool>> rows = {
      {"IsSoundOn", [](bool on) { Contains::SetIsSoundOn(on); },
       [] { return Contains::IsSoundOn(); }},
      {"IsMusicOn", [](bool on) { Contains::SetIsMusicOn(on); },
       [] { return Contains::IsMusicOn(); }},
      {"IsVibrationOn", [](bool on) { Contains::SetIsVibrationOn(on); },
       [] { return Contains::IsVibrationOn(); }},
  };
  for (const TypeKey& t : kTypes) {
    // The type switch has no mode prefix, and its reader returns a number, compared with 1 here to
    // fit the bool row.
    rows.push_back({std::string(t.key) + "IsActivate_",
                    [t](bool on) { PlayerData::SaveQuestionType(t.type, on); },
                    [t] { return PlayerData::LoadQuestionTypeActivation(t.type) == 1; }});
  }
  for (const Key<bool>& row : rows) {
    for (bool on : {false, true}) {
      row.write(on);
      EXPECT_EQ(Prefs().GetInt(row.key, -1), on ? 1 : 0) << row.key << " written " << on;
      // Stores the opposite of what was just written: after writing true the key holds 1, is set
      // to 0, and the reader must give false.
      Prefs().SetInt(row.key, on ? 0 : 1);
      EXPECT_EQ(row.read(), !on) << row.key << " read " << !on;
    }
  }
}

TEST_F(StoredKeysTest, DecimalKeys) {
  // Saved first because the 2048 best-score key starts with the current difficulty, hence the 2 in
  // "2BestScore2048_".
  PlayerData::SaveDifficulty(2);
  std::vector<Key<float>> rows = {
      {"2BestScore2048_", [](float v) { PlayerData::SaveBestScore2048(v); },
       [] { return PlayerData::LoadBestScore2048(); }},
  };
  for (const ModeKey& m : kModes) {
    for (const TypeKey& t : kTypes) {
      const std::string prefix = std::string(m.key) + t.key;
      rows.push_back({prefix + "TotalScore_",
                      [=](float v) { PlayerData::AddThenSaveTotalScore(m.mode, t.type, v); },
                      [=] { return PlayerData::LoadTotalScore(m.mode, t.type); }});
      rows.push_back({prefix + "AverageSpeed_",
                      [=](float v) { PlayerData::AddThenSaveTotalAverageSpeed(m.mode, t.type, v); },
                      [=] { return PlayerData::LoadAverageSpeedCount(m.mode, t.type); }});
      rows.push_back({prefix + "BestScore_",
                      [=](float v) { PlayerData::SaveBestScore(v, m.mode, t.type); },
                      [=] { return PlayerData::LoadBestScore(m.mode, t.type); }});
      rows.push_back({prefix + "Score_",
                      [=](float v) { PlayerData::SaveLastestScoreAndBestScore(v, m.mode, t.type); },
                      nullptr});
    }
  }
  // Every row here has a writer, so it is called unchecked. The total and average-speed writers
  // add, so they too need a key that starts at 0 to leave 6.5.
  for (const Key<float>& row : rows) {
    row.write(6.5f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat(row.key, -1), 6.5f) << row.key << " written";
    if (row.read) {
      Prefs().SetFloat(row.key, 8.5f);
      EXPECT_FLOAT_EQ(row.read(), 8.5f) << row.key << " read";
    }
  }
}

TEST_F(StoredKeysTest, TextKeys) {
  // The saved 2048 board also has the difficulty in front of its key, so this must come before the
  // "2State2048_" row is used.
  PlayerData::SaveDifficulty(2);
  const std::vector<Key<std::string>> rows = {
      {"NickName_", [](std::string v) { PlayerData::SaveNickName(v); },
       [] { return PlayerData::LoadNickName(); }},
      {"UserId_", [](std::string v) { PlayerData::SaveUserID(v); },
       [] { return PlayerData::LoadUserId(); }},
      {"Token_", [](std::string v) { PlayerData::SaveToken(v); },
       [] { return PlayerData::LoadToken(); }},
      {"NotificationKey_", [](std::string v) { PlayerData::SaveNotificationKey(v); },
       [] { return PlayerData::LoadNotificationKey(); }},
      {"DefaultLanguage_", [](std::string v) { PlayerData::SaveDefaultLanguage(v); },
       [] { return PlayerData::LoadDefaultLanguage(); }},
      {"AvatarN", [](std::string v) { PlayerData::SaveAvatarName(v); },
       [] { return PlayerData::LoadAvatarName(); }},
      {"2State2048_", [](std::string v) { PlayerData::SaveState2048(v); },
       [] { return PlayerData::LoadState2048(); }},
      {"TimeUploadElo_", nullptr, [] { return PlayerData::LoadTimeUploadElo(); }},
  };
  for (const Key<std::string>& row : rows) {
    if (row.write) {
      row.write("written");
      EXPECT_EQ(Prefs().GetString(row.key, "-"), "written") << row.key;
    }
    Prefs().SetString(row.key, "seeded");
    EXPECT_EQ(row.read(), "seeded") << row.key;
  }

  // The first-play flag is a text, "True" or "False".
  PlayerData::SaveFirstPlay(false);
  EXPECT_EQ(Prefs().GetString("FirstPlay_"), "False");
  PlayerData::SaveFirstPlay(true);
  EXPECT_EQ(Prefs().GetString("FirstPlay_"), "True");
  // Replaces the "True" saved just before, so the load must take its answer from the stored text.
  Prefs().SetString("FirstPlay_", "False");
  EXPECT_FALSE(PlayerData::LoadFirstPlay());
}

TEST_F(StoredKeysTest, RecentInvitedNamesLiveInTheSaveFileStore) {
  using Names = std::vector<std::string>;
  PlayerData::AddRecentInvitedName("Ann");
  EXPECT_EQ(GameServices::Saves().Load<Names>("RecentInvitedNames", {}), Names{"Ann"});
  // Replaces the whole list behind PlayerData's back; the read must then return both names in
  // stored order, without "Ann".
  GameServices::Saves().Save("RecentInvitedNames", Names{"Bo", "Cy"});
  EXPECT_EQ(PlayerData::RecentInvitedNames(), (Names{"Bo", "Cy"}));
}

}  // namespace
