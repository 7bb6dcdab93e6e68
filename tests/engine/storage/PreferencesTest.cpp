/*
 * Exercises the preference store through a Storage opened in a fresh temporary folder for each
 * test. The tests set values by key and read them back, either through the same object or through
 * a second Storage on the same folder, which shows that the data reached the disk. Reads pass a
 * default that differs from the stored value wherever a silent fallback has to be told apart from
 * a hit. Beyond plain round trips the tests fix the rules for types, deletion, odd keys and use
 * from several threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"

namespace {

using engine::Storage;
using storage_test::TempFolder;

class PreferencesTest : public testing::Test {
 protected:
  // The order of the members matters: storage_ is built from the path of folder_ and prefs_ refers
  // into storage_. Destruction runs backwards, so the storage is gone before its folder is
  // removed.
  TempFolder folder_;
  Storage storage_{folder_.Path()};
  engine::Preferences& prefs_ = storage_.Prefs();
};

TEST_F(PreferencesTest, ValuesRoundTripAndSurviveReopening) {
  const std::string text = "Zoë 名前 ✓ \"quoted\" 100%";
  ASSERT_TRUE(prefs_.SetInt("Elo_", 1234));
  ASSERT_TRUE(prefs_.SetInt("Min", std::numeric_limits<std::int32_t>::min()));
  ASSERT_TRUE(prefs_.SetFloat("TrainingMode_BestScore_", 12.2f));
  // The smallest positive float is lost if a value is rounded to a few decimals or flushed to zero
  // on its way.
  ASSERT_TRUE(prefs_.SetFloat("Tiny", std::numeric_limits<float>::denorm_min()));
  ASSERT_TRUE(prefs_.SetString("NickName_", text));
  ASSERT_TRUE(prefs_.SetString("Empty", ""));

  // The fixture's storage_ is still open here, so the values must be visible to a second opener
  // without the first one closing.
  Storage reopened(folder_.Path());
  auto& again = reopened.Prefs();
  EXPECT_EQ(again.GetInt("Elo_", 1000), 1234);
  EXPECT_EQ(again.GetInt("Min", 0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(again.GetFloat("TrainingMode_BestScore_", 0), 12.2f);
  EXPECT_EQ(again.GetFloat("Tiny", 0), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(again.GetString("NickName_", "Unknown"), text);
  // A stored empty text is a value, not a missing key.
  EXPECT_EQ(again.GetString("Empty", "default"), "");
  EXPECT_TRUE(again.HasKey("Empty"));
}

TEST_F(PreferencesTest, NonFiniteFloatsRoundTrip) {
  prefs_.SetFloat("Inf", std::numeric_limits<float>::infinity());
  prefs_.SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(prefs_.GetFloat("Inf", 0), std::numeric_limits<float>::infinity());
  // NaN is unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(prefs_.GetFloat("NaN", 0)));
}

TEST_F(PreferencesTest, MissingAndMistypedKeysYieldTheDefault) {
  prefs_.SetInt("int", 5);
  prefs_.SetFloat("float", 2.5f);
  // The text is a digit on purpose: a lenient conversion would answer 7 where the default is
  // expected.
  prefs_.SetString("string", "7");

  EXPECT_EQ(prefs_.GetInt("missing", 42), 42);
  EXPECT_EQ(prefs_.GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(prefs_.GetString("missing", "none"), "none");
  EXPECT_FALSE(prefs_.HasKey("missing"));

  for (const char* key : {"float", "string"}) EXPECT_EQ(prefs_.GetInt(key, -1), -1) << key;
  for (const char* key : {"int", "string"}) EXPECT_EQ(prefs_.GetFloat(key, -1.f), -1.f) << key;
  for (const char* key : {"int", "float"}) EXPECT_EQ(prefs_.GetString(key, "d"), "d") << key;
}

TEST_F(PreferencesTest, ASetOfAnotherTypeReplacesTheValue) {
  prefs_.SetString("FirstPlay_", "True");
  // A key holds one value of one type. After this call the text is gone, and GetString falls back
  // to its default instead of returning "True" or "0".
  prefs_.SetInt("FirstPlay_", 0);
  EXPECT_EQ(prefs_.GetInt("FirstPlay_", 9), 0);
  EXPECT_EQ(prefs_.GetString("FirstPlay_", "gone"), "gone");
  prefs_.SetFloat("FirstPlay_", 0.5f);
  EXPECT_EQ(prefs_.GetInt("FirstPlay_", 9), 9);
  EXPECT_EQ(prefs_.GetFloat("FirstPlay_", 9), 0.5f);
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAll) {
  prefs_.SetInt("Addition_IsActivate_", 0);
  prefs_.SetInt("Multi_IsActivate_", 1);
  prefs_.SetString("NickName_", "Ann");
  storage_.Saves().Save("RecentInvitedNames", std::vector<std::string>{"a"});

  EXPECT_TRUE(prefs_.DeleteKey("Addition_IsActivate_"));
  // Deleting a key that was never set counts as success.
  EXPECT_TRUE(prefs_.DeleteKey("never-set"));
  EXPECT_FALSE(prefs_.HasKey("Addition_IsActivate_"));
  // The deleted value was 0 and the default is 1, so a row left behind would show.
  EXPECT_EQ(prefs_.GetInt("Addition_IsActivate_", 1), 1);
  EXPECT_TRUE(prefs_.HasKey("Multi_IsActivate_"));

  EXPECT_TRUE(prefs_.DeleteAll());
  EXPECT_FALSE(prefs_.HasKey("Multi_IsActivate_"));
  EXPECT_FALSE(prefs_.HasKey("NickName_"));
  // The save-file store is separate.
  EXPECT_TRUE(storage_.Saves().Exists("RecentInvitedNames"));
}

TEST_F(PreferencesTest, KeysAreLiteralTextNeverSql) {
  // The length 10 keeps the zero byte and what follows it in the key. Without it the text would
  // end at the zero and be the same key as the "nul" after it.
  const std::vector<std::string> keys = {
      "it's",
      "\"double\"",
      "100%",
      "%s%d%n",
      "_%",
      "key'; DROP TABLE preferences; --",
      "' OR '1'='1",
      "?1",
      "",
      "tab\tnew\nline",
      std::string("nul\0inside", 10),
      "nul",
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(prefs_.SetInt(keys[i], static_cast<int>(i))) << i;
  }
  // Reading starts only after all the writes, so keys that collide are found out: were
  // "nul\0inside" (value 10) cut at its zero byte, it would read back the 11 of "nul".
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(prefs_.GetInt(keys[i], -1), static_cast<int>(i)) << i;
  }
  // Pattern characters match only themselves.
  EXPECT_FALSE(prefs_.HasKey("100"));
  // Taken as an SQL LIKE pattern, "_%" matches every text of at least one character and would
  // delete "100%" too.
  prefs_.DeleteKey("_%");
  EXPECT_TRUE(prefs_.HasKey("100%"));
  EXPECT_FALSE(prefs_.HasKey("_%"));
}

TEST_F(PreferencesTest, WorkerThreadsCanWriteAlongsideTheMainThread) {
  // Four threads write 25 keys each while the main thread writes 25 more. The thread number in the
  // key, as in "t2_7", keeps the writers from overwriting one another.
  constexpr int kThreads = 4;
  constexpr int kWrites = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kWrites; ++i) {
        const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
        prefs_.SetInt(key, i);
        // The key holds an int, so this yields the default; the call is there to mix reads with
        // the writes.
        prefs_.GetString(key, "");
      }
    });
  }
  for (int i = 0; i < kWrites; ++i) prefs_.SetString("main" + std::to_string(i), "m");
  // All threads must be joined before the checks, which expect every write to be finished.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(prefs_.GetInt("t" + std::to_string(t) + "_" + std::to_string(i), -1), i);
    }
  }
  EXPECT_EQ(prefs_.GetString("main0", ""), "m");
}

}  // namespace
