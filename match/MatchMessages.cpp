/*
 * Gives a question its behaviour: one method reorders the four results, two copy them out as
 * lists, and one checks the question before it is used. The correct answer is known by its value
 * alone, so a shuffle needs no index to follow it.
 */
#include "match/MatchMessages.h"

#include "engine/core/Log.h"
#include "match/RandomSource.h"
#include "match/WholeNumber.h"

QuestionMessage::QuestionMessage(float number1_, float number2_, float corrrectResult_,
                                 float result1_, float result2_, float result3_, float result4_,
                                 int operatorIndex_)
    : number1(number1_),
      number2(number2_),
      corrrectResult(corrrectResult_),
      result1(result1_),
      result2(result2_),
      result3(result3_),
      result4(result4_),
      operatorIndex(operatorIndex_) {}

void QuestionMessage::ShuffleResults(RandomSource& random) {
  float results[4] = {result1, result2, result3, result4};
  ShuffleWholeArray(results, random);
  result1 = results[0];
  result2 = results[1];
  result3 = results[2];
  result4 = results[3];
}

std::vector<int> QuestionMessage::CollectResults() const {
  return {WholeNumber::TruncateClamped(result1), WholeNumber::TruncateClamped(result2),
          WholeNumber::TruncateClamped(result3), WholeNumber::TruncateClamped(result4)};
}

std::vector<float> QuestionMessage::CollectWrongResults() const {
  std::vector<float> results{result1, result2, result3, result4};
  // The first match goes and the search ends, since erase invalidates the iterator. Results 6, 8,
  // 6, 9 with a correct result of 6 give 8, 6, 9; without a match all four stay.
  for (auto it = results.begin(); it != results.end(); ++it) {
    if (*it == corrrectResult) {
      results.erase(it);
      break;
    }
  }
  return results;
}

bool QuestionMessage::IsValid() const {
  // The operator is tested first, so a question with several bad fields logs one reason.
  if (operatorIndex < 0 || operatorIndex > 3) {
    engine::Log::Warningf("[QuestionMessage] Dropped a question with operator {}", operatorIndex);
    return false;
  }
  for (float value : {number1, number2, corrrectResult, result1, result2, result3, result4}) {
    if (!WholeNumber::IsWholeInt(value)) {
      engine::Log::Warningf("[QuestionMessage] Dropped a question with the value {}", value);
      return false;
    }
  }
  return true;
}
