#pragma once

// A pair of whole numbers; (-1, -1) means "not set".
struct IntPair {
  int x = -1;
  int y = -1;

  bool IsSet() const { return x != -1 || y != -1; }
  bool operator==(const IntPair&) const = default;
};

// The operand ranges of one operation inside one age category.
struct Profile {
  int operationId = 0;   // OperationEnums::Operation
  int min = 0;           // smallest operand
  int max = 0;           // largest operand
  int extra = -1;        // one further value added to the operand pool; -1 means none
  IntPair number2Range;  // when set, the second operand is drawn from x to y instead

  bool operator==(const Profile&) const = default;
};
