#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A ring of the player's most recent answers for one operation and difficulty: how long each
// took and whether it was right. `header` is the oldest answer held, `footer` the newest (-1
// while the ring is empty).
struct PlayerAnswersOnline {
  static constexpr int kLimit = 1000;
  // Answers this slow or slower are not the player's speed (a timed-out question lasts 10 s).
  static constexpr float kMaxResponseTime = 9.9f;
  // A wrong answer is refused when this many of the most recent answers are all wrong.
  static constexpr int kWrongStreak = 10;

  std::array<float, kLimit> responseTime{};
  std::array<bool, kLimit> isCorrect{};
  int limit = kLimit;
  int header = 0;
  int footer = -1;

  // Adds one answer; false when the filter refuses it.
  bool Add(float time, bool correct);
  int GetLength() const;
  float GetSumResponseTime() const;
  int GetCorrectCount() const;
  // 2.0 s and 0.5 for an empty ring.
  float GetAvgResponseTime() const;
  float GetRatioCorrect() const;

  // The stored form: {"responseTime":[1000 numbers],"isCorrect":[1000 flags],"header":h,
  // "footer":f}.
  std::string ToJson() const;
  // Nothing when the text is not such a record, or one whose indices or arrays do not fit.
  static std::optional<PlayerAnswersOnline> FromJson(std::string_view text);

 private:
  bool checkCanAdd(float time, bool correct) const;
  int Next(int index) const { return index + 1 >= limit ? 0 : index + 1; }
};

// The player's recorded answers in online matches, one file per operation and difficulty in the
// folder "BotData" of the persistent data folder. Every failure is logged and loses at most the
// answer being recorded; reading a missing or damaged file gives an empty ring.
class BotData {
 public:
  struct Info {
    float averageResponseTime = 2.0f;
    float ratioCorrect = 0.5f;
    float count = 0;
  };

  static void SavePlayerQuestionInfo(int operatorIndex, int modeDiffIndex, float responseTime,
                                     bool isCorrect);
  static Info GetBotInfo(int operatorIndex, int modeDiffIndex);

  static std::filesystem::path Folder();
  // The file of an operation (0 to 3) and difficulty (0 to 2), e.g. "add_intermediate.json";
  // nothing for other indices, which are neither recorded nor read.
  static std::optional<std::filesystem::path> FilePath(int operatorIndex, int modeDiffIndex);

  // The record of a file; an empty ring when it is missing, unreadable or not a sound record.
  static PlayerAnswersOnline Load(const std::filesystem::path& path);
  // Adds the answer to the file's record and rewrites the file atomically when it is accepted.
  // False when the answer was refused or could not be stored.
  static bool CheckAndSave(const std::filesystem::path& path, float time, bool correct);
};
