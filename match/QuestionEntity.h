#pragma once

#include <array>
#include <memory>

#include "match/MatchMessages.h"
#include "match/Profile.h"

class RandomSource;

// Builds one question of one operation: two operands from a profile's ranges, the correct
// result and three distractors, shaped as a true/false statement or a four-answer question.
// A generator is made for one question and dropped after it.
class QuestionEntity {
 public:
  // How many times a distractor is redrawn before a valid fallback is taken.
  static constexpr int MAX_REDRAWS = 64;

  QuestionEntity(RandomSource& random, bool isTrueFalse)
      : random_(random), isTrueFalse_(isTrueFalse) {}
  virtual ~QuestionEntity() = default;
  QuestionEntity(const QuestionEntity&) = delete;
  QuestionEntity& operator=(const QuestionEntity&) = delete;

  // The generator of operation 0 to 3, or null for any other index.
  static std::unique_ptr<QuestionEntity> Create(int operatorIndex, RandomSource& random,
                                                bool isTrueFalse);

  // Draws the operands and continues with GenerateCorrectResult.
  QuestionMessage GenerateFactor(int min, int max, IntPair number2Range, int extra,
                                 int ageCategoryBased);
  QuestionMessage GenerateFactor(const Profile& profile, int ageCategoryBased) {
    return GenerateFactor(profile.min, profile.max, profile.number2Range, profile.extra,
                          ageCategoryBased);
  }
  virtual QuestionMessage GenerateCorrectResult(int a, int b, int ageCategoryBased) = 0;
  QuestionMessage GenerateOperator(float number1, float number2, float correctResult,
                                   int ageCategoryBased);
  // Three distractors P, Q, R (addition and subtraction rules, by age category).
  virtual std::array<float, 3> GenerateFakeResults(float correctResult, int ageCategoryBased,
                                                   float number1, float number2);
  virtual int GetOperatorIndex() const = 0;

 protected:
  // A uniform whole number from lo to hi; lo when the range is empty (lo > hi).
  int Draw(int lo, int hi);
  // Draws until the value is at least `floor`, at most MAX_REDRAWS times; then `fallback`
  // (raised to `floor` when it is below).
  template <typename DrawFn>
  int DrawAtLeast(int floor, int fallback, DrawFn draw);

  RandomSource& random_;
  bool isTrueFalse_;
};

class AdditionEntity : public QuestionEntity {
 public:
  using QuestionEntity::QuestionEntity;
  QuestionMessage GenerateCorrectResult(int a, int b, int ageCategoryBased) override;
  int GetOperatorIndex() const override { return 0; }
};

class SubtractionEntity : public QuestionEntity {
 public:
  using QuestionEntity::QuestionEntity;
  QuestionMessage GenerateCorrectResult(int a, int b, int ageCategoryBased) override;
  int GetOperatorIndex() const override { return 1; }
};

class MultiplicationEntity : public QuestionEntity {
 public:
  using QuestionEntity::QuestionEntity;
  QuestionMessage GenerateCorrectResult(int a, int b, int ageCategoryBased) override;
  std::array<float, 3> GenerateFakeResults(float correctResult, int ageCategoryBased, float number1,
                                           float number2) override;
  int GetOperatorIndex() const override { return 2; }
};

class DivisionEntity : public QuestionEntity {
 public:
  using QuestionEntity::QuestionEntity;
  QuestionMessage GenerateCorrectResult(int a, int b, int ageCategoryBased) override;
  std::array<float, 3> GenerateFakeResults(float correctResult, int ageCategoryBased, float number1,
                                           float number2) override;
  int GetOperatorIndex() const override { return 3; }
};
