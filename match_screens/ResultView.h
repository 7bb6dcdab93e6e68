#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ResultModel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"

namespace engine {
class GameObject;
class VirtualList;
}  // namespace engine

// The settings of both result lists: the row template (a builder of one row under the list's
// content), the colours of a right and a wrong answer, and which side the compact list shows.
struct ResultParams {
  std::function<engine::GameObject*(engine::GameObject& content)> itemPrefab;
  engine::Color correctColor{46, 196, 120, 255};
  engine::Color wrongColor{255, 92, 98, 255};
  bool isPlayer2 = false;
};

// The rows of the match just played, from the first question to the last, read from the
// result stack the match rules filled (PlayerData._TempResults). A list sits beside a
// VirtualList, which keeps rows only for the items in view.
class ResultListBase : public engine::Component {
 public:
  ResultParams params;
  engine::Ref<engine::VirtualList> list;

  void Start() override;
  const std::vector<ResultModel>& Data() const { return data_; }

  // The stack's rows in question order (the stack's top is the newest).
  static std::vector<ResultModel> FromStack();
  // What a row shows after the operation: "= " and the right answer.
  static std::string AnswerText(const ResultModel& model);

 protected:
  virtual void Bind(engine::GameObject& row, const ResultModel& model) = 0;
  // Gives the labels one size, the largest at which each fits its box.
  void EvenSizes(const std::vector<engine::Ref<engine::Graphic>>& parts) const;

 private:
  std::vector<ResultModel> data_;
};

// The full list: both players' marks on every question.
class ResultView : public ResultListBase {
 public:
  // The row's parts, at their paths in the row template.
  struct ResultViewHolder {
    engine::Ref<engine::Graphic> questionIndex, number1, number2, operationSymbol, result;
    engine::Ref<engine::Graphic> localIcon, opponentIcon;
    explicit ResultViewHolder(engine::GameObject& row);
  };

 protected:
  void Bind(engine::GameObject& row, const ResultModel& model) override;
};

// The compact list of one side: each row coloured by whether that side answered right.
class MiniResultView : public ResultListBase {
 public:
  struct MiniResultViewHolder {
    engine::Ref<engine::Graphic> questionIndex, number1, number2, operationSymbol, result;
    engine::Ref<engine::Graphic> bg;
    explicit MiniResultViewHolder(engine::GameObject& row);
  };

 protected:
  void Bind(engine::GameObject& row, const ResultModel& model) override;
};
