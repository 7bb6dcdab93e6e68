/*
 * Turns event ids into the string keys of the bus: the id's number is range-checked, then used
 * directly as an index into one fixed table.
 */
#include "core/EventEnums.h"

#include <array>

namespace EventEnums {
namespace {

// The position in the table is the id's number, so the strings must stay in enum order: id 9 reads
// the tenth one. With too few strings the array still compiles and its last keys are empty.
const std::array<std::string, kEventCount>& Keys() {
  static const std::array<std::string, kEventCount> keys = {
      "None",
      "OnCompleteQuestion",
      "OnPlayerAnswered",
      "OnTimeUp",
      "OnCreatedQuestion",
      "OnStatsChanged",
      "OnEndMatch",
      "OnSelectModeComplete",
      "OnNextQuestion",
      "OnEndGame",
      "OnToggleOperation",
      "OnAcceptReplay",
      "OnOperationChanged",
      "OnPause",
      "OnConfirm",
      "OnCancel",
      "OnYes",
      "OnNo",
      "OnRetry",
      "OnQuit",
      "OnChangedAgeCategory",
      "OnCowndownCompleted",
      "OnAbandon",
      "OnDecideResult",
      "OnResultUpdate",
      "OnNameChanged",
      "OnLanguageChanged",
      "OnAvatarChanged",
      "OnRoomPrivacyChanged",
      "OnInviteRoom",
      "OnChangedQuestionType",
      "OnBotActivated",
      "OnHangIn",
      "OnAcceptInvitation",
      "OnSearchComplete",
      "OnSentEloValue",
      "OnSentEmotion",
  };
  return keys;
}

}  // namespace

bool IsEventID(int code) {
  return code >= 0 && code < kEventCount;
}

const std::string& GetEventString(EventID id) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  const int index = static_cast<int>(id);
  if (!IsEventID(index)) return empty;
  return Keys()[static_cast<size_t>(index)];
}

}  // namespace EventEnums
