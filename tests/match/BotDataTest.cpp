/*
 * Exercises the record of a player's answers, from the ring buffer in memory to the files that
 * hold it. The first tests fill a ring directly and check its wrap-around, its filter and its JSON
 * form. The fixture tests go through the static save and read calls, where operation and
 * difficulty pick one file under the data folder. Absent or damaged data reads as an empty record
 * with default averages, not as an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "match/BotData.h"
#include "tests/core/CoreFixture.h"

namespace {

TEST(PlayerAnswersOnline, WrapsAroundAfterAThousandAnswers) {
  PlayerAnswersOnline ring;
  EXPECT_EQ(ring.GetLength(), 0);
  // With no answers there is nothing to divide by, so an empty ring reports 2 s and a ratio of
  // 0.5.
  EXPECT_FLOAT_EQ(ring.GetAvgResponseTime(), 2.0f);
  EXPECT_FLOAT_EQ(ring.GetRatioCorrect(), 0.5f);
  // Answer i takes 1 s, except the very first (5 s), which must drop out.
  ASSERT_TRUE(ring.Add(5.0f, true));
  EXPECT_EQ(ring.header, 0);
  EXPECT_EQ(ring.footer, 0);
  // The ring holds 1000 answers. The last pass of this loop adds the 1001st, which overwrites slot
  // 0: footer, the newest slot, returns to 0 and header, the oldest, moves to 1. Every fourth
  // answer is wrong, which leaves 750 correct and keeps the wrong streaks short enough for the
  // filter.
  for (int i = 1; i <= 1000; ++i) ASSERT_TRUE(ring.Add(1.0f, i % 4 != 0)) << i;
  EXPECT_EQ(ring.GetLength(), 1000);
  EXPECT_EQ(ring.header, 1);
  EXPECT_EQ(ring.footer, 0);
  EXPECT_FLOAT_EQ(ring.GetSumResponseTime(), 1000.0f);
  EXPECT_EQ(ring.GetCorrectCount(), 750);
  EXPECT_FLOAT_EQ(ring.GetRatioCorrect(), 0.75f);
  // Further answers keep replacing the oldest.
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(ring.Add(3.0f, true));
  EXPECT_EQ(ring.GetLength(), 1000);
  EXPECT_EQ(ring.header, 501);
  EXPECT_EQ(ring.footer, 500);
  // 500 answers of 1 s and 500 of 3 s remain, so the mean is 2000 / 1000 = 2 s.
  EXPECT_FLOAT_EQ(ring.GetAvgResponseTime(), 2.0f);
}

TEST(PlayerAnswersOnline, FilterRefusesSlowAnswersAndLongWrongStreaks) {
  struct Case {
    std::string what;
    int wrongBefore;  // wrong answers already held (after one correct answer)
    float time;
    bool correct;
    bool accepted;
  };
  const Case cases[] = {
      {"fast correct", 0, 1.0f, true, true},
      {"just below the limit", 0, 9.89f, false, true},
      {"at the limit", 0, 9.9f, true, false},
      {"timed out", 0, 10.0f, false, false},
      {"not a time", 0, std::nanf(""), true, false},
      {"tenth wrong in a row", 9, 1.0f, false, true},
      {"eleventh wrong in a row", 10, 1.0f, false, false},
      {"correct after a streak", 10, 1.0f, true, true},
  };
  for (const Case& c : cases) {
    PlayerAnswersOnline ring;
    // The correct answer starts the streak from zero, so a wrongBefore of 10 makes the tested
    // wrong answer the eleventh in a row.
    ASSERT_TRUE(ring.Add(1.0f, true));
    for (int i = 0; i < c.wrongBefore; ++i) ASSERT_TRUE(ring.Add(1.0f, false));
    const int before = ring.GetLength();
    EXPECT_EQ(ring.Add(c.time, c.correct), c.accepted) << c.what;
    EXPECT_EQ(ring.GetLength(), before + (c.accepted ? 1 : 0)) << c.what;
  }
}

TEST(PlayerAnswersOnline, FirstAnswerPassesTheTimeFilterToo) {
  PlayerAnswersOnline ring;
  EXPECT_FALSE(ring.Add(10.0f, false));
  // A footer of -1 marks the empty ring, and a refused first answer must not move it.
  EXPECT_EQ(ring.footer, -1);
  EXPECT_EQ(ring.GetLength(), 0);
}

TEST(PlayerAnswersOnline, StoredFormRoundTrips) {
  PlayerAnswersOnline ring;
  ring.Add(1.1f, true);
  ring.Add(0.333f, false);
  const auto json = nlohmann::json::parse(ring.ToJson());
  // Both arrays are stored at full capacity although two answers are held; header and footer tell
  // which slots count.
  EXPECT_EQ(json["responseTime"].size(), 1000u);
  EXPECT_EQ(json["isCorrect"].size(), 1000u);
  EXPECT_EQ(json["header"], 0);
  EXPECT_EQ(json["footer"], 1);
  EXPECT_FALSE(json.contains("limit"));
  const auto back = PlayerAnswersOnline::FromJson(ring.ToJson());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->responseTime, ring.responseTime);
  EXPECT_EQ(back->isCorrect, ring.isCorrect);
  EXPECT_EQ(back->GetLength(), 2);
}

class BotDataTest : public coretest::CoreTest {
 protected:
  std::filesystem::path File(const char* name) { return DataDir() / "BotData" / name; }
};

TEST_F(BotDataTest, FirstAnswerCreatesTheFileOfItsOperationAndDifficulty) {
  BotData::SavePlayerQuestionInfo(0, 0, 1.5f, true);
  const auto file = File("add_elementary.json");
  ASSERT_TRUE(std::filesystem::exists(file));
  const auto record = PlayerAnswersOnline::FromJson(*engine::AtomicFile::ReadText(file));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->header, 0);
  EXPECT_EQ(record->footer, 0);

  BotData::SavePlayerQuestionInfo(3, 2, 2.0f, false);
  BotData::SavePlayerQuestionInfo(3, 2, 4.0f, true);
  BotData::SavePlayerQuestionInfo(3, 2, 10.0f, false);  // a timed-out question
  const auto info = BotData::GetBotInfo(3, 2);
  // The 10 s answer is refused, so the mean is (2 + 4) / 2 = 3 s and one of two answers is
  // correct.
  EXPECT_FLOAT_EQ(info.averageResponseTime, 3.0f);
  EXPECT_FLOAT_EQ(info.ratioCorrect, 0.5f);
  EXPECT_FLOAT_EQ(info.count, 2);
  EXPECT_TRUE(std::filesystem::exists(File("div_advance.json")));
  // Other operations and difficulties have their own files, untouched.
  EXPECT_FLOAT_EQ(BotData::GetBotInfo(1, 1).count, 0);
  // Reading an absent record must not create its file.
  EXPECT_FALSE(std::filesystem::exists(File("sub_intermediate.json")));
}

TEST_F(BotDataTest, FourthAgeBandIsNeitherRecordedNorRead) {
  // Recorded operations run from 0 to 3 and difficulties from 0 to 2, so both calls are out of
  // range and may not even create the folder.
  BotData::SavePlayerQuestionInfo(0, 3, 1.0f, true);
  BotData::SavePlayerQuestionInfo(4, 0, 1.0f, true);
  EXPECT_FALSE(std::filesystem::exists(DataDir() / "BotData"));
  const auto info = BotData::GetBotInfo(0, 3);
  EXPECT_FLOAT_EQ(info.averageResponseTime, 2.0f);
  EXPECT_FLOAT_EQ(info.ratioCorrect, 0.5f);
  EXPECT_FLOAT_EQ(info.count, 0);
}

// Files that are damaged or do not describe a sound ring read as empty and are replaced by a
// valid record at the next accepted answer.
TEST_F(BotDataTest, UnsoundFilesReadAsEmptyAndAreReplaced) {
  PlayerAnswersOnline full;
  for (int i = 0; i < 5; ++i) full.Add(1.0f, true);
  const std::string good = full.ToJson();
  // Replaces one field of the sound record, so each case fails for that field alone.
  auto patched = [&](const std::string& key, nlohmann::json value) {
    auto json = nlohmann::json::parse(good);
    json[key] = std::move(value);
    return json.dump();
  };
  auto shortArray = nlohmann::json::parse(good);
  shortArray["isCorrect"].erase(shortArray["isCorrect"].begin());
  auto wrongKind = nlohmann::json::parse(good);
  wrongKind["responseTime"][3] = "fast";
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"not JSON", "{\"responseTime\": [1, 2"},
      {"not an object", "[1, 2, 3]"},
      {"header past the end", patched("header", 1000)},
      {"footer below -1", patched("footer", -2)},
      {"footer past the end", patched("footer", 1000)},
      {"header -1 with answers", patched("header", -1)},
      {"header not a number", patched("header", "0")},
      {"a short array", shortArray.dump()},
      {"an element of the wrong kind", wrongKind.dump()},
      {"a missing field",
       [&] {
         auto json = nlohmann::json::parse(good);
         json.erase("footer");
         return json.dump();
       }()},
  };
  engine::LogCapture log;
  const auto file = File("mul_intermediate.json");
  for (const auto& [what, text] : cases) {
    // The folder must exist before the first text is written, since no save has created it yet.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(engine::AtomicFile::WriteText(file, text));
    const auto info = BotData::GetBotInfo(2, 1);
    EXPECT_FLOAT_EQ(info.count, 0) << what;
    EXPECT_FLOAT_EQ(info.averageResponseTime, 2.0f) << what;
    BotData::SavePlayerQuestionInfo(2, 1, 1.25f, true);
    const auto info2 = BotData::GetBotInfo(2, 1);
    // The count is 1 and not 6: nothing of the unsound record is carried over into the new one.
    EXPECT_FLOAT_EQ(info2.count, 1) << what;
    EXPECT_FLOAT_EQ(info2.averageResponseTime, 1.25f) << what;
  }
  // The sound file itself reads back whole.
  ASSERT_TRUE(engine::AtomicFile::WriteText(file, good));
  EXPECT_FLOAT_EQ(BotData::GetBotInfo(2, 1).count, 5);
}

TEST_F(BotDataTest, WriteFailuresLoseOnlyTheAnswer) {
  // A plain file where the folder should be: the folder cannot be created.
  {
    // The inner scope closes the stream, so the blocking file is on disk before the save runs.
    std::ofstream blocker(DataDir() / "BotData");
    blocker << "in the way";
  }
  engine::LogCapture log;
  EXPECT_NO_THROW(BotData::SavePlayerQuestionInfo(0, 0, 1.0f, true));
  EXPECT_TRUE(log.Contains("[BotData]"));
  EXPECT_FLOAT_EQ(BotData::GetBotInfo(0, 0).count, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(DataDir() / "BotData"));
}

TEST_F(BotDataTest, RewritesLeaveNoTemporaryFilesBehind) {
  // Times run from 0 to 2 s and no two wrong answers are adjacent, so the filter accepts all 20,
  // which the final count relies on.
  for (int i = 0; i < 20; ++i) BotData::SavePlayerQuestionInfo(1, 0, 0.5f * (i % 5), i % 3 != 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DataDir() / "BotData")) {
    // A leftover temporary file would fail here by its name and below by the count.
    EXPECT_EQ(entry.path().filename(), "sub_elementary.json");
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_FLOAT_EQ(BotData::GetBotInfo(1, 0).count, 20);
}

}  // namespace
