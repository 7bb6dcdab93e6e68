#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stack>
#include <string>
#include <vector>

#include "core/EmotionType.h"
#include "core/ModeEnums.h"
#include "core/OperationEnums.h"
#include "core/QuestionEnums.h"
#include "core/ResultModel.h"
#include "core/SceneEnums.h"
#include "engine/storage/Image.h"

// Everything the game keeps about the player on the device, read from and written to the
// preference store and the typed save-file store on every call (no cache), plus the avatar files
// and the process-memory fields that hand a match over from screen to screen.
class PlayerData {
 public:
  // ---- Identity and settings -------------------------------------------------------------
  static int32_t UniqueId();
  static std::string LoadNickName();
  static void SaveNickName(const std::string& name);
  static std::string LoadUserId();
  static void SaveUserID(const std::string& id);
  static std::string LoadToken();
  static void SaveToken(const std::string& token);
  static std::string LoadNotificationKey();
  static void SaveNotificationKey(const std::string& key);
  static bool LoadFirstPlay();
  static void SaveFirstPlay(bool firstPlay);
  static std::string LoadDefaultLanguage();
  static void SaveDefaultLanguage(const std::string& code);
  static int32_t LoadDifficulty();
  static void SaveDifficulty(int32_t index);
  static bool CheckIfDifficultyExists();
  static std::string GetDifficulty() { return "Difficulty_"; }
  static int32_t LoadElo();
  static void AddThenSaveElo(int32_t delta);
  static std::string GetEloKey() { return "Elo_"; }
  static std::string LoadTimeUploadElo();
  static std::string GetTimeUploadEloKey() { return "TimeUploadElo_"; }
  static void SaveMode(ModeEnums::Type mode, int32_t index);
  static int32_t LoadMode(ModeEnums::Type mode);

  // ---- Switches ----------------------------------------------------------------------------
  static int32_t LoadOperationActivation(OperationEnums::Operation operation);
  static void SaveOperationStatus(OperationEnums::Operation operation, int32_t value);
  static bool CheckOperationIfExists(OperationEnums::Operation operation);
  static void ClearOperations();
  static int32_t LoadQuestionTypeActivation(QuestionEnums::Type type);
  static void SaveQuestionType(QuestionEnums::Type type, bool on);

  // ---- Statistics per mode and question type -----------------------------------------------
  static void AddThenSaveQuestionCount(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveCorrectAnswer(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveWrongAnswer(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveTotalMatch(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveVictory(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveDefeat(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveTotalScore(ModeEnums::Type mode, QuestionEnums::Type type, float n);
  static void AddThenSaveTotalAverageSpeed(ModeEnums::Type mode, QuestionEnums::Type type, float n);
  static void AddThenSaveOperationCorrectCount(OperationEnums::Operation operation, int32_t n);

  static int32_t LoadQuestionCount(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadCorrectAnswer(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadWrongAnswer(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadTotalMatch(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadVictory(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadDefeat(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadTotalScore(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadAverageSpeedCount(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadBestScore(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadCorrectAnswersOperationBased(OperationEnums::Operation operation);
  static int32_t LoadTotalCorrectAnswers();

  // Stores the latest score, then the best score; true when the score became the best.
  static bool SaveLastestScoreAndBestScore(float score, ModeEnums::Type mode,
                                           QuestionEnums::Type type);
  // Stores the score rounded to one decimal (ties to even) unless it is below the stored best;
  // a score equal to the best counts as a new best.
  static bool SaveBestScore(float score, ModeEnums::Type mode, QuestionEnums::Type type);
  static bool SaveBestScore2048(float score);
  static float LoadBestScore2048();
  static std::string LoadState2048();
  static bool SaveState2048(const std::string& board);

  // Derived values (a count of 0 matches divides as 1).
  static float LoadAverageSpeed(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadAverageScore(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadRatio(ModeEnums::Type mode, QuestionEnums::Type type);
  // 0 while no online question of the type has been counted.
  static float LoadOnlineElo(QuestionEnums::Type type);
  static int32_t LoadTotalMatch(ModeEnums::Type mode);
  static int32_t LoadVictory(ModeEnums::Type mode);
  static float LoadBestScore(ModeEnums::Type mode);

  // ---- Keys --------------------------------------------------------------------------------
  static std::string GetModeKey(ModeEnums::Type mode);
  static std::string GetQuestionTypeKey(QuestionEnums::Type type);
  static std::string GetOperationKey(OperationEnums::Operation operation);
  static std::string GetOperationActivationKey(OperationEnums::Operation operation);
  static std::string GetSavedModeKey(ModeEnums::Type mode);
  static std::string GetQuestionCountKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetCorrectAnswerKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetWrongAnswerKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetBestScoreKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetLastestScoreKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetTotalMatchKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetTotalScoreKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetVictoryKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetDefeatKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetAverageSpeedKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetBestScore2048Key();
  static std::string GetState2048Key();
  static std::string GetQuestionTypeActivationKey(QuestionEnums::Type type);

  // ---- Recent invited names (typed save-file store) -----------------------------------------
  static std::vector<std::string> RecentInvitedNames();
  // Keeps the three most recent distinct names, oldest first.
  static void AddRecentInvitedName(const std::string& name);

  // ---- Avatars -------------------------------------------------------------------------------
  static constexpr const char* kDefaultAvatarName = "adolescent_female";
  static constexpr const char* kCustomAvatarName = "custom_avatar";

  // The start hook run before the first screen: writes the default avatar picture and name when
  // they are missing.
  static void InitializeAvatar();
  static void SaveAvatar(const engine::Image& texture, bool isCreatedNew);
  static void SaveAvatar(const engine::Image& texture) { SaveAvatar(texture, true); }
  static void ChangeAvatar(int32_t index);
  static int32_t AvatarIndex();
  static void SetAvatarIndex(int32_t index);
  // The picture of "avatar.png" when the index is -1, else the drawing of the index; the default
  // drawing when either is missing or unreadable.
  static engine::Image CurrentAvatar();
  // The drawing `index` of the avatar list, or nothing (logged) when there is none.
  static std::optional<engine::Image> GetAvatar(int32_t index);
  static const std::vector<engine::Image>& LoadAllDefaultAvatars();
  static engine::Image DefaultAvatar();
  static std::optional<engine::Image> LoadDefaultAvatar(const std::string& name);
  static engine::Image LoadRandomDefaultAvatar();
  static engine::Image LoadAvatar();
  static engine::Image LoadAvatar(const std::filesystem::path& path);
  static bool CheckAvatarIfExists();
  static bool CheckNewAvatarIfExists();
  static bool CheckAvatarNameIfExists();
  static std::string LoadAvatarName();
  static void SaveAvatarName(const std::string& name);
  static std::filesystem::path AvatarPath();
  static std::filesystem::path NewAvatarPath();
  static std::filesystem::path AvatarOpponentPath();
  static std::filesystem::path SHARE_PATH();
  // The stored pictures of the share button, 1920 x 1080: "Arts/share" (shared as it is) and
  // "Arts/share_bg" (the background of the rendered result picture). Drawn once and kept.
  static std::shared_ptr<const engine::Image> ShareImage();
  static std::shared_ptr<const engine::Image> ShareImageBg();

  // Subscribers of the avatar-changed notification (parameterless handlers). The handle returned
  // by Subscribe removes the handler again.
  using AvatarHandler = std::function<void()>;
  static int OnChangedAvatarSubscribe(AvatarHandler handler);
  static void OnChangedAvatarUnsubscribe(int handle);
  static bool OnChangedAvatarHasSubscribers();

  // ---- Match hand-over fields (process memory) -----------------------------------------------
  // The game runs on one thread, and each engine on the thread that made it: these fields are
  // per thread so that two games in one process (two players in a test) keep their own.
  static inline thread_local SceneEnums::SceneID CurrentScene = SceneEnums::SceneID::SceneStartMenu;
  static inline thread_local SceneEnums::SceneID NextScene = SceneEnums::SceneID::SceneStartMenu;
  static inline thread_local QuestionEnums::Type InvitationQuestionType =
      QuestionEnums::Type::Boolean;
  static inline thread_local std::string _TempOpponentID;
  static inline thread_local std::string _TempOpponentName;
  static inline thread_local std::string _TempIdWhoInvited;
  static inline thread_local std::shared_ptr<engine::Image> _TempOpponentAvatar;
  static inline thread_local std::string _TempOpponentRegion;
  static inline thread_local std::string _TempQuestionType;
  static inline thread_local std::string _TempPrivateRoomName;
  static inline thread_local std::string _TempCreatedPrivateRoom;
  static inline thread_local float _TempScoreLocalPlayer = 0;
  static inline thread_local float _TempScorePlayer2 = 0;
  static inline thread_local float _TempCorrectAnswerLocalPlayer = 0;
  static inline thread_local float _TempCorrectAnswerPlayer2 = 0;
  static inline thread_local float _TempWrongAnswerLocalPlayer = 0;
  static inline thread_local float _TempWrongAnswerPlayer2 = 0;
  static inline thread_local float _TempAverageSpeed = 0;
  static inline thread_local float _TempTimer = 0;
  static inline thread_local int32_t _TempOperationID = 0;
  static inline thread_local int32_t _TempQuestionIndex = 0;
  static inline thread_local bool _TempIsNewHighScore = false;
  static inline thread_local int32_t _TempMatchWithBotCount = 0;
  static inline thread_local int32_t _TempAbandonActorNumber = 0;
  static inline thread_local bool _TempIsReplay = false;
  static inline thread_local bool _TempIsOpponentHangIn = false;
  static inline thread_local bool _TempYouHangIn = false;
  static inline thread_local EmotionType _TempBotEmotion = EmotionType::Fear;
  static inline thread_local bool _TempIsPreviousBotLose = false;
  static inline thread_local int32_t _TempOpponentElo = 0;
  static inline thread_local int32_t _TempOpponentMatchCount = 0;
  static inline thread_local int32_t _TempOpponentDeltaElo = 0;
  static inline thread_local int32_t _TempPlayerDeltaElo = 0;
  static inline thread_local int32_t _TempInvitationDifficulty = 0;
  static inline thread_local int32_t _TempScore2048 = 0;
  static inline thread_local bool _TempIsBestScore2048 = false;
  static inline thread_local bool _TempPrivateMode = false;
  static inline thread_local std::stack<ResultModel> _TempResults;

  // Clears the per-match fields at the start of a match; opponent data, bot counters, replay and
  // hang-in flags and rating data stay.
  static void ResetTemp();
  // Every hand-over field back to its value at process start (a fresh engine in tests).
  static void ResetProcessFields();
};

// The settings switches of the sound controller and of vibration (preference store).
class Contains {
 public:
  static bool IsSoundOn();
  static void SetIsSoundOn(bool on);
  static bool IsMusicOn();
  static void SetIsMusicOn(bool on);
  static bool IsVibrationOn();
  static void SetIsVibrationOn(bool on);
};
