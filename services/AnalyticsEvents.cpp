/*
 * Builds the event names that contain a variable part by filling fixed patterns. The parts go in
 * as given, with no trimming, case change or length check; the logging side does that for events
 * without parameters. Operator is the one builder that can refuse its input.
 */
#include "services/AnalyticsEvents.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace AnalyticsEvents {

std::string Answer(std::string_view questionType) {
  return fmt::format("answer_{}", questionType);
}

// Operation 2 gives "operator_multi"; -1 or 4 logs a warning and gives no name, so the caller must
// check before logging.
std::optional<std::string> Operator(int operationIndex) {
  static constexpr std::string_view kNames[] = {"add", "subtract", "multi", "divide"};
  // The check comes before the table is read; its bound must follow the number of names in the
  // table.
  if (operationIndex < 0 || operationIndex >= 4) {
    engine::Log::Warningf("[Analytics] no operator event for operation {}", operationIndex);
    return std::nullopt;
  }
  return fmt::format("operator_{}", kNames[operationIndex]);
}

std::string ModeReplay(std::string_view mode, std::string_view questionType) {
  return fmt::format("mode_{}_{}_replay", mode, questionType);
}
std::string ModeQuit(std::string_view mode, std::string_view questionType) {
  return fmt::format("mode_{}_{}_quit", mode, questionType);
}
// A won "truefalse" game gives "mode_online_truefalse_win", a lost one
// "mode_online_truefalse_lose".
std::string ModeOnlineResult(std::string_view questionType, bool won) {
  return fmt::format("mode_online_{}_{}", questionType, won ? "win" : "lose");
}
std::string ModeTraining2048Finish(std::int64_t score) {
  return fmt::format("mode_training_2048_finish_{}", score);
}
std::string ModeTrainingFinish(std::string_view questionType, std::int64_t correctAnswers) {
  return fmt::format("mode_training_{}_{}", questionType, correctAnswers);
}
std::string AverageSpeed(std::string_view speedText) {
  return fmt::format("average_speed_{}", speedText);
}
std::string Elo(std::int64_t rating) {
  return fmt::format("elo_{}", rating);
}
std::string ButtonPress(std::string_view sceneName, std::string_view objectName) {
  return fmt::format("btn_{}_{}", sceneName, objectName);
}
std::string MoreGamesShow(std::string_view gameName) {
  return fmt::format("{}_MG_SHOW", gameName);
}
std::string MoreGamesClick(std::string_view gameName) {
  return fmt::format("{}_MG_CLICK", gameName);
}
// The count follows without an underscore: 3 clicks for "Chess" give "Chess_MG_INSTALL3".
std::string MoreGamesInstall(std::string_view gameName, std::int64_t clickCount) {
  return fmt::format("{}_MG_INSTALL{}", gameName, clickCount);
}
std::string AdsInterAt(std::int64_t n) {
  return fmt::format("AdsInter_at_{}", n);
}
std::string AdsInterReason(std::string_view reason) {
  return fmt::format("AdsInter_{}", reason);
}
std::string AdsVideoAt(std::int64_t n) {
  return fmt::format("AdsVideo_at_{}", n);
}
std::string AdsVideoReason(std::string_view reason) {
  return fmt::format("AdsVideo_{}", reason);
}
std::string AdsVideoInterAt(std::int64_t n) {
  return fmt::format("AdsVideoInter_at_{}", n);
}
std::string AdsVideoInterReason(std::string_view reason) {
  return fmt::format("AdsVideoInter_{}", reason);
}
// The banner and native prefixes begin with a small "a", unlike the other ad names; the case is
// part of the name.
std::string AdsBanner(std::string_view reason) {
  return fmt::format("adsBanner_{}", reason);
}
std::string AdsNative(std::string_view reason) {
  return fmt::format("adsNative_{}", reason);
}
std::string AdsAppOpenAt(std::int64_t n) {
  return fmt::format("AdsAppOpen_at_{}", n);
}

}  // namespace AnalyticsEvents
