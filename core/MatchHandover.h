#pragma once

#include <cstdint>
#include <memory>
#include <stack>
#include <string>

#include "core/EmotionType.h"
#include "core/QuestionEnums.h"
#include "core/ResultModel.h"
#include "core/SceneEnums.h"
#include "engine/storage/Image.h"

// The values one screen or controller hands to the next around a match, kept in process memory
// only. They are two plain objects: what one match produces (reset at every match start) and
// what lives from match to match (opponent, invitation, bot and rating data). A default-built
// object is the state at process start, so a field added here is reset with the others.

// Cleared at the start of every match and of every new 2048 board.
struct MatchState {
  int32_t _TempQuestionIndex = 0;
  float _TempScoreLocalPlayer = 0;
  float _TempScorePlayer2 = 0;
  float _TempCorrectAnswerLocalPlayer = 0;
  float _TempCorrectAnswerPlayer2 = 0;
  float _TempWrongAnswerLocalPlayer = 0;
  float _TempWrongAnswerPlayer2 = 0;
  float _TempAverageSpeed = 0;
  float _TempTimer = 0;
  std::stack<ResultModel> _TempResults;
  bool _TempIsNewHighScore = false;
  bool _TempIsBestScore2048 = false;
  bool _TempPrivateMode = false;
  int32_t _TempAbandonActorNumber = 0;
  int32_t _TempScore2048 = 0;
};

// Kept across matches; back to these values only with a fresh process (or a fresh test engine).
struct SessionState {
  SceneEnums::SceneID CurrentScene = SceneEnums::SceneID::SceneStartMenu;
  SceneEnums::SceneID NextScene = SceneEnums::SceneID::SceneStartMenu;
  QuestionEnums::Type InvitationQuestionType = QuestionEnums::Type::Boolean;
  std::string _TempOpponentID;
  std::string _TempOpponentName;
  std::string _TempIdWhoInvited;
  std::shared_ptr<engine::Image> _TempOpponentAvatar;
  std::string _TempOpponentRegion;
  std::string _TempQuestionType;
  std::string _TempPrivateRoomName;
  std::string _TempCreatedPrivateRoom;
  int32_t _TempOperationID = 0;
  int32_t _TempMatchWithBotCount = 0;
  bool _TempIsReplay = false;
  bool _TempIsOpponentHangIn = false;
  bool _TempYouHangIn = false;
  EmotionType _TempBotEmotion = EmotionType::Fear;
  bool _TempIsPreviousBotLose = false;
  int32_t _TempOpponentElo = 0;
  int32_t _TempOpponentMatchCount = 0;
  int32_t _TempOpponentDeltaElo = 0;
  int32_t _TempPlayerDeltaElo = 0;
  int32_t _TempInvitationDifficulty = 0;
};

class MatchHandover {
 public:
  // The game runs on one thread, and each engine on the thread that made it: the two objects are
  // per thread so that two games in one process (two players in a test) keep their own.
  static MatchState& Match();
  static SessionState& Session();

  // Clears the per-match fields at the start of a match; opponent data, bot counters, replay and
  // hang-in flags and rating data stay.
  static void ResetTemp();
  // Every hand-over field back to its value at process start (a fresh engine in tests).
  static void ResetProcessFields();

  // The fields by name, each bound to this thread's objects. Assigning a whole object keeps its
  // address, so the names stay valid across resets.
  static inline thread_local SceneEnums::SceneID& CurrentScene = Session().CurrentScene;
  static inline thread_local SceneEnums::SceneID& NextScene = Session().NextScene;
  static inline thread_local QuestionEnums::Type& InvitationQuestionType =
      Session().InvitationQuestionType;
  static inline thread_local std::string& _TempOpponentID = Session()._TempOpponentID;
  static inline thread_local std::string& _TempOpponentName = Session()._TempOpponentName;
  static inline thread_local std::string& _TempIdWhoInvited = Session()._TempIdWhoInvited;
  static inline thread_local std::shared_ptr<engine::Image>& _TempOpponentAvatar =
      Session()._TempOpponentAvatar;
  static inline thread_local std::string& _TempOpponentRegion = Session()._TempOpponentRegion;
  static inline thread_local std::string& _TempQuestionType = Session()._TempQuestionType;
  static inline thread_local std::string& _TempPrivateRoomName = Session()._TempPrivateRoomName;
  static inline thread_local std::string& _TempCreatedPrivateRoom =
      Session()._TempCreatedPrivateRoom;
  static inline thread_local float& _TempScoreLocalPlayer = Match()._TempScoreLocalPlayer;
  static inline thread_local float& _TempScorePlayer2 = Match()._TempScorePlayer2;
  static inline thread_local float& _TempCorrectAnswerLocalPlayer =
      Match()._TempCorrectAnswerLocalPlayer;
  static inline thread_local float& _TempCorrectAnswerPlayer2 = Match()._TempCorrectAnswerPlayer2;
  static inline thread_local float& _TempWrongAnswerLocalPlayer =
      Match()._TempWrongAnswerLocalPlayer;
  static inline thread_local float& _TempWrongAnswerPlayer2 = Match()._TempWrongAnswerPlayer2;
  static inline thread_local float& _TempAverageSpeed = Match()._TempAverageSpeed;
  static inline thread_local float& _TempTimer = Match()._TempTimer;
  static inline thread_local int32_t& _TempOperationID = Session()._TempOperationID;
  static inline thread_local int32_t& _TempQuestionIndex = Match()._TempQuestionIndex;
  static inline thread_local bool& _TempIsNewHighScore = Match()._TempIsNewHighScore;
  static inline thread_local int32_t& _TempMatchWithBotCount = Session()._TempMatchWithBotCount;
  static inline thread_local int32_t& _TempAbandonActorNumber = Match()._TempAbandonActorNumber;
  static inline thread_local bool& _TempIsReplay = Session()._TempIsReplay;
  static inline thread_local bool& _TempIsOpponentHangIn = Session()._TempIsOpponentHangIn;
  static inline thread_local bool& _TempYouHangIn = Session()._TempYouHangIn;
  static inline thread_local EmotionType& _TempBotEmotion = Session()._TempBotEmotion;
  static inline thread_local bool& _TempIsPreviousBotLose = Session()._TempIsPreviousBotLose;
  static inline thread_local int32_t& _TempOpponentElo = Session()._TempOpponentElo;
  static inline thread_local int32_t& _TempOpponentMatchCount = Session()._TempOpponentMatchCount;
  static inline thread_local int32_t& _TempOpponentDeltaElo = Session()._TempOpponentDeltaElo;
  static inline thread_local int32_t& _TempPlayerDeltaElo = Session()._TempPlayerDeltaElo;
  static inline thread_local int32_t& _TempInvitationDifficulty =
      Session()._TempInvitationDifficulty;
  static inline thread_local int32_t& _TempScore2048 = Match()._TempScore2048;
  static inline thread_local bool& _TempIsBestScore2048 = Match()._TempIsBestScore2048;
  static inline thread_local bool& _TempPrivateMode = Match()._TempPrivateMode;
  static inline thread_local std::stack<ResultModel>& _TempResults = Match()._TempResults;
};
