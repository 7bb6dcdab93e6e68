#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/OperationEnums.h"

// One selectable operation. Whether the player has it switched on lives in the preference
// store (through PlayerData); nothing is held in the object.
struct OperationEntity {
  OperationEnums::Operation operation = OperationEnums::Operation::Addition;

  bool IsActivate() const;
  void SetIsActivate(bool isActivate) const;

  bool operator==(const OperationEntity& other) const { return operation == other.operation; }
};

// The stored form of the "Operations" list: {"operation": <0 to 3>}.
void to_json(nlohmann::json& json, const OperationEntity& entity);
void from_json(const nlohmann::json& json, OperationEntity& entity);
