#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "match/OperationEntity.h"

namespace engine {
class Component;
}

// How every component reaches the mode model: each helper takes the calling component first
// (used in log lines) and works on ModeController::Instance().
namespace ModeControllerExtension {

bool IsOnline(const engine::Component* caller);
bool IsOffline(const engine::Component* caller);
bool IsOnlineMode(const engine::Component* caller);  // bot matches included
bool IsTrainingMode(const engine::Component* caller);
bool IsBotEnabled(const engine::Component* caller);
void SetBotActive(const engine::Component* caller, bool isBot);
ModeEnums::Type GetCurrentMode(const engine::Component* caller);
// The stored question type.
QuestionEnums::Type GetCurrentQuestionType(const engine::Component* caller);
// The question type in force: the stored one offline or against the bot; before a human online
// match the agreed hand-over text; in its room the room's "QuestionType".
QuestionEnums::Type CheckQuestionType(const engine::Component* caller);
bool IsTrueFalse(const engine::Component* caller);
bool IsChonometer(const engine::Component* caller);
std::vector<int> GetCurrentOperationsIndexes(const engine::Component* caller);
const std::vector<OperationEntity>& GetCurrentOperationsEntity(const engine::Component* caller);
// "add_", "sub_", "mul_", "div_" for each operation switched on, in order.
std::string ConvertCurrentOpEntityToString(const engine::Component* caller);
int GetNumberOfQuestion(const engine::Component* caller);
float GetTime(const engine::Component* caller);
bool IsInfiniteQuestion(const engine::Component* caller);
bool IsInfiniteTime(const engine::Component* caller);
bool IsResetTimeEachQuestion(const engine::Component* caller);
const std::vector<QuestionEnums::Type>& GetAllQuestionTypes(const engine::Component* caller);
void LoadProfiles(const engine::Component* caller, int index,
                  const std::function<void()>& action = {});

}  // namespace ModeControllerExtension
