#include "match/OperationEntity.h"

#include <nlohmann/json.hpp>

#include "core/PlayerData.h"

bool OperationEntity::IsActivate() const {
  return PlayerData::LoadOperationActivation(operation) != 0;
}

void OperationEntity::SetIsActivate(bool isActivate) const {
  PlayerData::SaveOperationStatus(operation, isActivate ? 1 : 0);
}

void to_json(nlohmann::json& json, const OperationEntity& entity) {
  json = nlohmann::json{{"operation", static_cast<int>(entity.operation)}};
}

// A stored entry that is not a known operation fails to decode, so the store's load gives the
// caller's default instead of an out-of-range operation.
void from_json(const nlohmann::json& json, OperationEntity& entity) {
  const int value = json.at("operation").get<int>();
  if (value < 0 || value >= OperationEnums::kOperationCount) {
    throw nlohmann::json::other_error::create(501, "operation out of range", &json);
  }
  entity.operation = static_cast<OperationEnums::Operation>(value);
}
