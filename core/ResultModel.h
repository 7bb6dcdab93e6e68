#pragma once

#include <string>

// One row of the results of the match just played: pushed for every question by the match
// rules, listed by the result views.
struct ResultModel {
  std::string questionIndex;
  std::string number1;
  std::string number2;
  std::string operationSymbol;
  std::string result;         // the question's right answer, shown after the operation
  bool localIcon = false;     // the local player (or player 1) answered it right
  bool opponentIcon = false;  // the opponent (or player 2) answered it right
};
