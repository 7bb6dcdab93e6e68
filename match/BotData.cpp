/*
 * Keeps the player's recent answers as ring buffers, one JSON file per operation and difficulty.
 * Saving an answer loads the whole file, lets the ring accept or refuse the answer, and writes the
 * file back on acceptance. GetBotInfo loads the same file and reduces it to an average time, a
 * share of correct answers and a count. Nothing is cached between calls, so the files are the only
 * shared state.
 */
#include "match/BotData.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/GameServices.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace {

constexpr const char* kFolderName = "BotData";
constexpr const char* kExtension = ".json";
// These two match the defaults of BotData::Info, so an index without a file and an empty ring
// report the same values.
constexpr float kEmptyAverageTime = 2.0f;
constexpr float kEmptyRatio = 0.5f;

// The positions are the operation and difficulty indices, and FilePath's bounds must follow the
// table sizes.
constexpr const char* kOperationParts[] = {"add", "sub", "mul", "div"};
constexpr const char* kDifficultyParts[] = {"_elementary", "_intermediate", "_advance"};

}  // namespace

// Refuses times that are not finite or reach 9.9 s, right or wrong. A wrong answer is also refused
// after ten wrong ones in a row, and stays refused until a correct answer enters the ring.
bool PlayerAnswersOnline::checkCanAdd(float time, bool correct) const {
  if (!std::isfinite(time) || time >= kMaxResponseTime) return false;
  if (correct) return true;
  // With fewer than ten answers the walk below would reach slots that hold no answer.
  if (GetLength() < kWrongStreak) return true;
  int index = footer;
  for (int i = 0; i < kWrongStreak; ++i) {
    if (isCorrect[static_cast<size_t>(index)]) return true;
    // Walks from the newest answer backwards, stepping from slot 0 to slot 999.
    index = index == 0 ? limit - 1 : index - 1;
  }
  return false;
}

bool PlayerAnswersOnline::Add(float time, bool correct) {
  if (!checkCanAdd(time, correct)) return false;
  if (footer == -1) {
    header = 0;
    footer = 0;
  } else {
    footer = Next(footer);
    // The ring is full when the new footer lands on the header, so the oldest answer gives way.
    // With header 0 and footer 999, the footer becomes 0 and the header 1.
    if (footer == header) header = Next(header);
  }
  responseTime[static_cast<size_t>(footer)] = time;
  isCorrect[static_cast<size_t>(footer)] = correct;
  return true;
}

int PlayerAnswersOnline::GetLength() const {
  if (footer == -1) return 0;
  if (footer >= header) return footer - header + 1;
  // The held answers wrap past the end of the arrays: header 1 and footer 0 give 0 - 1 + 1 + 1000
  // = 1000.
  return footer - header + 1 + limit;
}

float PlayerAnswersOnline::GetSumResponseTime() const {
  float sum = 0;
  int index = header;
  for (int i = GetLength(); i > 0; --i) {
    sum += responseTime[static_cast<size_t>(index)];
    index = Next(index);
  }
  return sum;
}

int PlayerAnswersOnline::GetCorrectCount() const {
  int count = 0;
  int index = header;
  for (int i = GetLength(); i > 0; --i) {
    if (isCorrect[static_cast<size_t>(index)]) ++count;
    index = Next(index);
  }
  return count;
}

float PlayerAnswersOnline::GetAvgResponseTime() const {
  const int length = GetLength();
  return length == 0 ? kEmptyAverageTime : GetSumResponseTime() / static_cast<float>(length);
}

// A share from 0 to 1, not a percentage: 7 correct out of 10 give 0.7.
float PlayerAnswersOnline::GetRatioCorrect() const {
  const int length = GetLength();
  return length == 0 ? kEmptyRatio
                     : static_cast<float>(GetCorrectCount()) / static_cast<float>(length);
}

std::string PlayerAnswersOnline::ToJson() const {
  // Written by hand so each time keeps its shortest single-precision form ("1.1", not the
  // double expansion of the float).
  fmt::memory_buffer out;
  fmt::format_to(std::back_inserter(out), "{{\"responseTime\":[");
  // Unused slots are written too, because FromJson accepts only arrays of exactly kLimit entries.
  for (size_t i = 0; i < responseTime.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "{}{}", i == 0 ? "" : ",", responseTime[i]);
  }
  fmt::format_to(std::back_inserter(out), "],\"isCorrect\":[");
  for (size_t i = 0; i < isCorrect.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "{}{}", i == 0 ? "" : ",", isCorrect[i]);
  }
  fmt::format_to(std::back_inserter(out), "],\"header\":{},\"footer\":{}}}", header, footer);
  return fmt::to_string(out);
}

std::optional<PlayerAnswersOnline> PlayerAnswersOnline::FromJson(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto times = json.find("responseTime");
  const auto flags = json.find("isCorrect");
  const auto head = json.find("header");
  const auto foot = json.find("footer");
  if (times == json.end() || flags == json.end() || head == json.end() || foot == json.end())
    return std::nullopt;
  if (!times->is_array() || times->size() != kLimit || !flags->is_array() ||
      flags->size() != kLimit || !head->is_number_integer() || !foot->is_number_integer())
    return std::nullopt;
  PlayerAnswersOnline record;
  // Read as 64 bits so that a value such as 5000000000 meets the range check before it is narrowed
  // to int.
  const auto h = head->get<int64_t>();
  const auto f = foot->get<int64_t>();
  // An empty ring may keep any header in range; a filled one must index inside the arrays.
  if (f < -1 || f >= kLimit || h < (f == -1 ? -1 : 0) || h >= kLimit) return std::nullopt;
  // A header of -1 in an empty ring does no harm: the loops run zero times, and the first Add sets
  // both indices to 0.
  record.header = static_cast<int>(h);
  record.footer = static_cast<int>(f);
  for (size_t i = 0; i < kLimit; ++i) {
    const auto& time = (*times)[i];
    const auto& flag = (*flags)[i];
    if (!time.is_number() || !flag.is_boolean()) return std::nullopt;
    record.responseTime[i] = time.get<float>();
    record.isCorrect[i] = flag.get<bool>();
  }
  return record;
}

std::filesystem::path BotData::Folder() {
  return GameServices::PersistentDataPath() / kFolderName;
}

// Indices 3 and 0, for example, give "div_elementary.json".
std::optional<std::filesystem::path> BotData::FilePath(int operatorIndex, int modeDiffIndex) {
  if (operatorIndex < 0 || operatorIndex > 3 || modeDiffIndex < 0 || modeDiffIndex > 2)
    return std::nullopt;
  return Folder() / (std::string(kOperationParts[operatorIndex]) + kDifficultyParts[modeDiffIndex] +
                     kExtension);
}

PlayerAnswersOnline BotData::Load(const std::filesystem::path& path) {
  std::error_code error;
  // The error code form does not throw, and a path that cannot be queried counts as missing.
  if (!std::filesystem::exists(path, error)) return {};
  const auto text = engine::AtomicFile::ReadText(path);
  if (!text) return {};
  // An empty file gives an empty ring without the warning that a damaged one gets.
  if (text->empty()) return {};
  auto record = PlayerAnswersOnline::FromJson(*text);
  if (!record) {
    engine::Log::Warning("[BotData] Not a record of answers, read as empty: " + path.string());
    return {};
  }
  return *record;
}

// A refused answer returns before the disk is touched. A damaged file loads as an empty ring, so
// the next accepted answer replaces it with a record of one answer.
bool BotData::CheckAndSave(const std::filesystem::path& path, float time, bool correct) {
  PlayerAnswersOnline record = Load(path);
  if (!record.Add(time, correct)) return false;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  // The error is tested rather than the return value, which is also false when the folder already
  // exists.
  if (error) {
    engine::Log::Warning("[BotData] Cannot create the folder " + path.parent_path().string() +
                         ": " + error.message());
    return false;
  }
  return engine::AtomicFile::WriteText(path, record.ToJson());
}

void BotData::SavePlayerQuestionInfo(int operatorIndex, int modeDiffIndex, float responseTime,
                                     bool isCorrect) {
  const auto path = FilePath(operatorIndex, modeDiffIndex);
  if (!path) return;
  CheckAndSave(*path, responseTime, isCorrect);
}

BotData::Info BotData::GetBotInfo(int operatorIndex, int modeDiffIndex) {
  const auto path = FilePath(operatorIndex, modeDiffIndex);
  if (!path) return {};
  const PlayerAnswersOnline record = Load(*path);
  return {record.GetAvgResponseTime(), record.GetRatioCorrect(),
          static_cast<float>(record.GetLength())};
}
