/*
 * Calls the event name builders with sample arguments and compares each result with a literal,
 * then checks that operator codes out of range yield no name. No event is sent.
 */
#include <gtest/gtest.h>

#include "services/AnalyticsEvents.h"

// The names are what the collected data is keyed by: pinned letter for letter.
TEST(AnalyticsEvents, BuiltNamesAreSpelledAsCollected) {
  using namespace AnalyticsEvents;
  // The left side owns its text as std::string, while the right views a string literal that lives
  // for the whole program. Operator returns an optional, so its two entries are dereferenced and
  // rely on 0 and 3 being valid codes.
  const std::pair<std::string, std::string_view> cases[] = {
      {Answer("multichoice"), "answer_multichoice"},
      {*Operator(0), "operator_add"},
      {*Operator(3), "operator_divide"},
      {ModeReplay("twoplayer", "truefalse"), "mode_twoplayer_truefalse_replay"},
      {ModeQuit("training", "minigame2048"), "mode_training_minigame2048_quit"},
      {ModeOnlineResult("truefalse", true), "mode_online_truefalse_win"},
      {ModeOnlineResult("multichoice", false), "mode_online_multichoice_lose"},
      {ModeTraining2048Finish(2048), "mode_training_2048_finish_2048"},
      {ModeTrainingFinish("truefalse", 12), "mode_training_truefalse_12"},
      {AverageSpeed("1.5"), "average_speed_1.5"},
      {Elo(1016), "elo_1016"},
      {ButtonPress("SceneStartMenu", "PlayButton"), "btn_SceneStartMenu_PlayButton"},
      {MoreGamesShow("Sky"), "Sky_MG_SHOW"},
      {MoreGamesClick("Sky"), "Sky_MG_CLICK"},
      {MoreGamesInstall("Sky", 3), "Sky_MG_INSTALL3"},
      {AdsInterAt(10), "AdsInter_at_10"},
      {AdsInterReason(kReasonDefault), "AdsInter_default"},
      {AdsVideoAt(1), "AdsVideo_at_1"},
      {AdsVideoReason("scene_2048"), "AdsVideo_scene_2048"},
      {AdsVideoInterAt(20), "AdsVideoInter_at_20"},
      {AdsVideoInterReason("x"), "AdsVideoInter_x"},
      {AdsBanner(kReasonBanner), "adsBanner_banner_reason"},
      {AdsNative("y"), "adsNative_y"},
      {AdsAppOpenAt(5), "AdsAppOpen_at_5"},
  };
  for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
  // 4 and -1 sit just past the tested codes 3 and 0; an empty optional is how a bad code is told.
  EXPECT_FALSE(Operator(4).has_value());
  EXPECT_FALSE(Operator(-1).has_value());
}
