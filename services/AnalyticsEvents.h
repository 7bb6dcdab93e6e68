/*
 * Keeps the spelling of analytics names in one place: fixed texts are compile-time constants, and
 * names with a variable part come from the builder functions. Callers hand either kind to the
 * logging calls, where an event without parameters loses its blanks and is cut if it is still
 * longer than 40 characters. A changed text is a different event to whoever reads the data, so
 * identifiers may be renamed but texts should stay.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every analytics event and screen name of the game, spelled as the collected data expects
// (some names keep historical spellings, such as "sceme_OnlineSelect"). Builders take the log
// names of the question type (<t>: "truefalse", "multichoice", "minigame2048"), of the mode
// (<m>: "twoplayer", "online", "training") and the ad's reason text.
namespace AnalyticsEvents {

// Plain event names.
inline constexpr std::string_view kAnswer2048 = "answer_2048";
inline constexpr std::string_view kPlayOnlineWithRealPlayer = "PlayOnlineWithRealPlayer";
inline constexpr std::string_view kDifficulty = "Difficulty";
inline constexpr std::string_view kDifficultyLevelParam = "difficulty_level";
inline constexpr std::string_view kModeOnlineWithRandom = "mode_online_with_random";
inline constexpr std::string_view kModeOnlineInviteSuccess = "mode_online_invite_success";
inline constexpr std::string_view kModeOnlineWithFriend = "mode_online_with_friend";
inline constexpr std::string_view kModeOnlineInviteCancel = "mode_online_invite_cancel";
inline constexpr std::string_view kInviteStart = "invite_start";
inline constexpr std::string_view kCancelInvite = "cancel_invite";
inline constexpr std::string_view kInviteSuccess = "invite_success";
// These fixed replay names put "replay" before the mode, whereas ModeReplay puts it last, so the
// two forms are different events.
inline constexpr std::string_view kModeReplayOnline = "mode_replay_online";
inline constexpr std::string_view kModeReplayTraining = "mode_replay_training";
inline constexpr std::string_view kModeReplayTraining2048 = "mode_replay_training_2048";
inline constexpr std::string_view kModeReplayTwoPlayer = "mode_replay_twoplayer";
inline constexpr std::string_view kModeTwoPlayerFinish = "mode_twoplayer_finish";
// The start names say "multiplechoice", while the log name of the type is "multichoice", so they
// cannot be put together from the type's log name.
inline constexpr std::string_view kModeOnlineMultipleChoiceStart =
    "mode_online_multiplechoice_start";
inline constexpr std::string_view kModeOnlineTrueFalseStart = "mode_online_truefalse_start";
inline constexpr std::string_view kModeTrainingMultipleChoiceStart =
    "mode_training_multiplechoice_start";
inline constexpr std::string_view kModeTrainingTrueFalseStart = "mode_training_truefalse_start";
// At 35 characters this is within the limit of 40, so it is logged whole.
inline constexpr std::string_view kModeTwoPlayerMultipleChoiceStart =
    "mode_twoplayer_multiplechoice_start";
inline constexpr std::string_view kModeTwoPlayerTrueFalseStart = "mode_twoplayer_truefalse_start";
inline constexpr std::string_view kSocialSendAddFriend = "social_send_add_friend";
inline constexpr std::string_view kSocialAcceptedFriend = "social_accepted_friend";
// The bare name has no suffix; AdsInterAt and AdsInterReason add "_at_" with a number or "_" with
// a reason.
inline constexpr std::string_view kAdsInter = "AdsInter";
inline constexpr std::string_view kAdsInterError = "AdsInterError";
inline constexpr std::string_view kAdsVideoError = "AdsVideoError";
inline constexpr std::string_view kAdsVideoInterError = "AdsVideoInterError";
// The parameter that EarnCoin and SpendCoin send the amount in.
inline constexpr std::string_view kCoinParam = "coin";

// Ad reasons besides a screen's log name.
inline constexpr std::string_view kReasonDefault = "default";
// Passed to AdsBanner, this gives "adsBanner_banner_reason".
inline constexpr std::string_view kReasonBanner = "banner_reason";

// Built names.
std::string Answer(std::string_view questionType);  // "answer_" + <t>
// "operator_add", "_subtract", "_multi", "_divide" for operation 0 to 3; none otherwise.
std::optional<std::string> Operator(int operationIndex);
// Mode first, then type: "training" and "truefalse" give "mode_training_truefalse_replay".
std::string ModeReplay(std::string_view mode, std::string_view questionType);
std::string ModeQuit(std::string_view mode, std::string_view questionType);
std::string ModeOnlineResult(std::string_view questionType, bool won);
// The score is part of the name, so each different score is an event of its own: 512 gives
// "mode_training_2048_finish_512".
std::string ModeTraining2048Finish(std::int64_t score);
// For "multichoice" with 12 correct answers the name is "mode_training_multichoice_12".
std::string ModeTrainingFinish(std::string_view questionType, std::int64_t correctAnswers);
// "average_speed_" + the speed as the caller formatted it (one decimal).
std::string AverageSpeed(std::string_view speedText);
std::string Elo(std::int64_t rating);
// Both names go in unchanged, so long ones can push the event past 40 characters, and its end is
// then cut when it is logged without parameters.
std::string ButtonPress(std::string_view sceneName, std::string_view objectName);
// A game name may hold blanks: "Math Duel" gives "Math Duel_MG_SHOW", logged without parameters as
// "MathDuel_MG_SHOW".
std::string MoreGamesShow(std::string_view gameName);
std::string MoreGamesClick(std::string_view gameName);
std::string MoreGamesInstall(std::string_view gameName, std::int64_t clickCount);
// `n` ends the name, so 5 gives "AdsInter_at_5".
std::string AdsInterAt(std::int64_t n);
std::string AdsInterReason(std::string_view reason);
std::string AdsVideoAt(std::int64_t n);
std::string AdsVideoReason(std::string_view reason);
std::string AdsVideoInterAt(std::int64_t n);
std::string AdsVideoInterReason(std::string_view reason);
std::string AdsBanner(std::string_view reason);
std::string AdsNative(std::string_view reason);
std::string AdsAppOpenAt(std::int64_t n);

}  // namespace AnalyticsEvents

// Screen names for SetCurrentScreen; each is also logged as a plain event of the same name.
namespace AnalyticsScreens {

// The longest screen name, at 31 characters and without blanks. The name rule therefore changes
// none of these, and the plain event matches the screen view, which is sent without that rule.
inline constexpr std::string_view kFirstChooseDifficultyMenu = "Scene_FirstChooseDifficultyMenu";
inline constexpr std::string_view kStartMenu = "Scene_StartMenu";
inline constexpr std::string_view kStatisticMenu = "Scene_StatisticMenu";
inline constexpr std::string_view kOnlineInGame = "scene_OnlineInGame";
inline constexpr std::string_view kTrainingMultipleChoices = "scene_TrainingMultipleChoices";
inline constexpr std::string_view kTrainingTrueFalse = "scene_TrainingTrueFalse";
inline constexpr std::string_view kOnlineGameOver = "scene_OnlineGameOver";
inline constexpr std::string_view kTrainingGameOver = "scene_TrainingGameOver";
inline constexpr std::string_view kTwoPlayerGameOver = "scene_TwoPlayerGameOver";
// The spelling is deliberate; correcting it would start a new screen in the data.
inline constexpr std::string_view kOnlineSelect = "sceme_OnlineSelect";
inline constexpr std::string_view kOnlinePreparationRoom = "scene_OnlinePreparationRoom";
inline constexpr std::string_view kPreparationMenu = "scene_PreparationMenu";
inline constexpr std::string_view k2048 = "scene_2048";
inline constexpr std::string_view k2048GameOver = "scene_2048GameOver";

}  // namespace AnalyticsScreens
