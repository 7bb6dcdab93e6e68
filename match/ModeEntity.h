#pragma once

#include <vector>

#include "core/ModeEnums.h"
#include "core/OperationEnums.h"
#include "core/QuestionEnums.h"

// The settings of one question type within one mode.
struct QuestionTypeEntity {
  QuestionEnums::Type type = QuestionEnums::Type::Boolean;
  int numberOfQuestion = 15;  // in two-player and online matches also the score that wins
  float time = 30.0f;         // seconds of the question timer
  bool isInfiniteQuestion = false;
  bool isResetTimeEachQuestion = true;
  bool isInfiniteTime = false;

  bool operator==(const QuestionTypeEntity&) const = default;
};

// One mode with the settings of each question type it offers.
struct ModeEntity {
  ModeEnums::Type id = ModeEnums::Type::TwoPlayer;
  std::vector<QuestionTypeEntity> questionTypeEntities;

  bool operator==(const ModeEntity&) const = default;
};
