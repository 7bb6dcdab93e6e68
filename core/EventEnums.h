#pragma once

#include <cstdint>
#include <string>

// The ids of the game's event bus. The numbers double as the event codes of room events (sent as
// one byte), so they must never be renumbered.
namespace EventEnums {

enum class EventID : int32_t {
  None = 0,
  OnCompleteQuestion = 1,
  OnPlayerAnswered = 2,
  OnTimeUp = 3,
  OnCreateQuestion = 4,
  OnStatsChanged = 5,
  OnEndMatch = 6,
  OnSelectModeComplete = 7,
  OnNextQuestion = 8,
  OnEndGame = 9,
  OnToggleOperation = 10,
  OnAcceptReplay = 11,
  OnOperationChanged = 12,
  OnPause = 13,
  OnConfirm = 14,
  OnCancel = 15,
  OnYes = 16,
  OnNo = 17,
  OnRetry = 18,
  OnQuit = 19,
  OnChangedAgeCategory = 20,
  OnCountdownCompleted = 21,
  OnAbandon = 22,
  OnDecideResult = 23,
  OnResultUpdate = 24,
  OnNameChanged = 25,
  OnLanguageChanged = 26,
  OnAvatarChanged = 27,
  OnRoomPrivacyChanged = 28,
  OnInviteRoom = 29,
  OnChangedQuestionType = 30,
  OnBotActivated = 31,
  OnHangIn = 32,
  OnAcceptInvitation = 33,
  OnSearchComplete = 34,
  OnSentEloValue = 35,
  OnSentEmotion = 36,
};

inline constexpr int kEventCount = 37;

// Whether a received code names one of the ids above (0 to 36).
bool IsEventID(int code);

// The bus key of an id: its name, except ids 4 and 21 whose stored spellings differ.
// An id outside 0 to 36 yields an empty key, which the bus refuses.
const std::string& GetEventString(EventID id);

}  // namespace EventEnums
