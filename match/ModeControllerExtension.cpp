/*
 * Answers components' questions about the match setup, mostly by forwarding to the ModeController
 * singleton. Connection state comes from the real-time client and RealtimeNetworkExtension
 * instead. CheckQuestionType combines both sources, and IsTrueFalse and IsChonometer build on it,
 * so their answers can change once a room is joined.
 */
#include "match/ModeControllerExtension.h"

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "match/QuestionTypeText.h"

namespace ModeControllerExtension {

namespace {
// A null caller is allowed and logs as "?".
std::string Name(const engine::Component* caller) {
  return caller ? caller->ToString() : "?";
}
}  // namespace

// Reads the client's offline flag, not the match mode: in a bot match on the offline client this
// is false while IsOnlineMode is true.
bool IsOnline(const engine::Component* caller) {
  engine::Log::Debugf("[{}] Check is online", Name(caller));
  return !GameServices::Realtime().OfflineMode();
}

bool IsOffline(const engine::Component* caller) {
  return RealtimeNetworkExtension::IsOffline(caller);
}

bool IsOnlineMode(const engine::Component*) {
  return ModeController::Instance().CurrentMode == ModeEnums::Type::Online;
}

bool IsTrainingMode(const engine::Component*) {
  return ModeController::Instance().CurrentMode == ModeEnums::Type::Training;
}

bool IsBotEnabled(const engine::Component*) {
  return ModeController::Instance().IsBot;
}

// Sets the flag only and leaves the connection alone. OnlineController::Start acts on the flag, so
// it has to be set before that runs.
void SetBotActive(const engine::Component*, bool isBot) {
  ModeController::Instance().IsBot = isBot;
}

ModeEnums::Type GetCurrentMode(const engine::Component*) {
  return ModeController::Instance().CurrentMode;
}

QuestionEnums::Type GetCurrentQuestionType(const engine::Component*) {
  return ModeController::Instance().CurrentQuestionType();
}

QuestionEnums::Type CheckQuestionType(const engine::Component*) {
  ModeController& modes = ModeController::Instance();
  const QuestionEnums::Type stored = modes.CurrentQuestionType();
  const auto& client = GameServices::Realtime();
  // Tested before the room, so a room property cannot override the stored type in an offline or
  // bot match.
  if (client.OfflineMode() || modes.IsBot) return stored;
  const auto* room = client.CurrentRoom();
  if (!room) return ParseQuestionTypeText(PlayerData::_TempQuestionType, stored);
  const std::int32_t* type = room->GetInt("QuestionType");
  // The range check guards the cast below: a room value of 1 becomes the type numbered 1, while 3,
  // -1 or a missing property gives the stored type.
  if (!type || *type < 0 || *type > 2) {
    engine::Log::Warning("[ModeController] The room has no known question type");
    return stored;
  }
  return static_cast<QuestionEnums::Type>(*type);
}

bool IsTrueFalse(const engine::Component* caller) {
  return CheckQuestionType(caller) == QuestionEnums::Type::Boolean;
}

bool IsChonometer(const engine::Component* caller) {
  return CheckQuestionType(caller) == QuestionEnums::Type::Chronometer;
}

std::vector<int> GetCurrentOperationsIndexes(const engine::Component*) {
  return ModeController::Instance().GetCurrentOperators();
}

// Refers to the manager's own list, so later changes to that list show through.
const std::vector<OperationEntity>& GetCurrentOperationsEntity(const engine::Component*) {
  return ModeController::Instance().CurrentOperations;
}

std::string ConvertCurrentOpEntityToString(const engine::Component*) {
  static const char* const kNames[] = {"add_", "sub_", "mul_", "div_"};
  std::string text;
  for (const OperationEntity& entity : ModeController::Instance().CurrentOperations) {
    const int index = static_cast<int>(entity.operation);
    // The name table follows the numeric order of the operations. With 0 and 2 switched on the
    // text is "add_mul_", trailing underscore included; with none on it is empty.
    if (entity.IsActivate() && index >= 0 && index < 4) text += kNames[index];
  }
  return text;
}

int GetNumberOfQuestion(const engine::Component*) {
  return ModeController::Instance().GetNumberOfQuestion();
}
float GetTime(const engine::Component*) {
  return ModeController::Instance().GetTime();
}
bool IsInfiniteQuestion(const engine::Component*) {
  return ModeController::Instance().IsInfiniteQuestion();
}
bool IsInfiniteTime(const engine::Component*) {
  return ModeController::Instance().IsInfiniteTime();
}
bool IsResetTimeEachQuestion(const engine::Component*) {
  return ModeController::Instance().IsResetTimeEachQuestion();
}

const std::vector<QuestionEnums::Type>& GetAllQuestionTypes(const engine::Component*) {
  return ModeController::QuestionTypes();
}

void LoadProfiles(const engine::Component*, int index, const std::function<void()>& action) {
  ModeController::Instance().LoadProfiles(index, action);
}

}  // namespace ModeControllerExtension
