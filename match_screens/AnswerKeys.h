#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ResultButton;

// The key shortcuts of the answer buttons, set on their container: the buttons of a question,
// in order, answer to the keys of their position (true/false: Left or T, Right or F; multiple
// choice: 1 to 4). A key taps its button exactly like a click.
class AnswerKeys : public engine::Component {
 public:
  std::vector<std::vector<std::string>> keys;

  static std::vector<std::vector<std::string>> TrueFalseKeys() {
    return {{"Left", "T"}, {"Right", "F"}};
  }
  static std::vector<std::vector<std::string>> MultipleChoiceKeys() {
    return {{"1"}, {"2"}, {"3"}, {"4"}};
  }

  void Apply(const std::vector<engine::Ref<ResultButton>>& buttons) const;
};
