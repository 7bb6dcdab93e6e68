#pragma once

#include <vector>

#include "core/OperationEnums.h"

class RandomSource;

// The plain records that match events carry. They are made by the sender, filled field by
// field and then belong to the receivers. "float" is IEEE binary32 and "int" 32-bit signed,
// the same types the wire layouts of the online duel use.

// One question. All values are whole numbers held as floats.
struct QuestionMessage {
  float number1 = 0;  // first operand as shown (the larger one for subtraction, the dividend)
  float number2 = 0;  // second operand as shown
  float corrrectResult = 0;
  float result1 = 0;
  float result2 = 0;
  float result3 = 0;
  float result4 = 0;
  int operatorIndex = 0;  // OperationEnums::Operation, 0 to 3

  QuestionMessage() = default;
  QuestionMessage(float number1_, float number2_, float corrrectResult_, float result1_,
                  float result2_, float result3_, float result4_, int operatorIndex_);

  // Puts result1..result4 in a random order (the answer positions).
  void ShuffleResults(RandomSource& random);
  // result1..result4 in order, each truncated toward zero (NaN as 0, clamped to int range).
  std::vector<int> CollectResults() const;
  // result1..result4 in order without the first element equal to the correct result.
  std::vector<float> CollectWrongResults() const;
  // Whether a received question is sound: operator 0 to 3 and every value a finite whole
  // number within int range. Logs the reason when it is not.
  bool IsValid() const;

  bool operator==(const QuestionMessage&) const = default;
};

// One answer, or the end of one question.
struct AnswerMessage {
  float answerNumber = 0;  // the result the player picked
  bool isCorrect = false;
  int actorNumber = 0;  // who answered: room actor, 222 the second local player, 999 the bot
  // The sequence number of the question answered (PlayerData::_TempQuestionIndex while it was
  // shown, from 1); an answer that arrives for another question is not judged.
  int questionIndex = 0;

  bool operator==(const AnswerMessage&) const = default;
};

// The rating hand-shake at match start.
struct EloMessage {
  int EloValue = 0;
  int matchCount = 0;  // matches played in the current mode and question type
  int actorNumber = 0;

  bool operator==(const EloMessage&) const = default;
};

// One emotion sent to the opponent.
struct EmotionMessage {
  int EmotionType = 0;  // an EmotionType value, 0 to 11
  int actorNumber = 0;

  bool operator==(const EmotionMessage&) const = default;
};

// A local request or notice about one operation switch; never sent over the network.
struct OperationMessage {
  OperationEnums::Operation operation = OperationEnums::Operation::Addition;
  bool isActivate = false;

  bool operator==(const OperationMessage&) const = default;
};

// A per-question result record; kept for completeness of the vocabulary, never sent.
struct ResultMessage {
  float number1 = 0;
  float number2 = 0;
  int operationID = 0;
  int correctPlayer = -1;
  int questionIndex = 0;
};
