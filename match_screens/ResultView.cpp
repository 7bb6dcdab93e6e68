/*
 * Fills the result lists shown after a match. Start copies the result stack into data_ in question
 * order, gives the VirtualList its row builder and binder, and then sets the item count. For each
 * row the list binds, the subclass's Bind looks up the row's parts by path, writes the operation
 * and colours the marks. Rows hold no state of their own, so a Bind has to set everything that
 * differs between items.
 */
#include "match_screens/ResultView.h"

#include <algorithm>
#include <stack>

#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/locale/Localization.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VirtualList.h"
#include "uikit/HudText.h"

namespace {

engine::Ref<engine::Graphic> PartAt(engine::GameObject& row, const std::string& path) {
  // An empty path means the row itself. A missing part gives an empty Ref and a warning, so
  // callers check before using it directly.
  engine::GameObject* part = path.empty() ? &row : row.Find(path);
  engine::Graphic* graphic = part ? part->GetComponent<engine::Graphic>() : nullptr;
  if (!graphic) engine::Log::Warning("[ResultView] The row template has no part at " + path);
  return engine::Ref<engine::Graphic>(graphic);
}

}  // namespace

// The parts of an operation read as one line at one size: the size at which the longest part
// still fits its box.
void ResultListBase::EvenSizes(const std::vector<engine::Ref<engine::Graphic>>& parts) const {
  // Works in two passes: the first measures every label against its own box, the second applies
  // the smallest size found. If the parts fit at 40, 28 and 36, all of them are capped at 28.
  engine::TextSystem& texts = engine::UiSystem::Of(engine()).Text();
  const engine::Localization* localization = engine().Service<engine::Localization>();
  std::vector<engine::Text*> labels;
  float size = 0;
  for (const auto& part : parts) {
    auto* label = dynamic_cast<engine::Text*>(part.get());
    if (!label) continue;
    auto* rect = label->GetComponent<engine::RectTransform>();
    if (!rect) continue;
    label->bestFit = true;
    // Undoes the cap left by an earlier binding of the same row; without this the text could
    // shrink from item to item but never grow back.
    label->maxSize = label->fontSize;
    const engine::Vec2 box = rect->Size();
    const float fitted =
        static_cast<float>(label->Layout(texts, localization, box.x, box.y)->fontSize);
    // The first label measured sets the size, since the starting 0 would win every min.
    size = labels.empty() ? fitted : std::min(size, fitted);
    labels.push_back(label);
  }
  for (engine::Text* label : labels) label->maxSize = size;
}

std::string ResultListBase::AnswerText(const ResultModel& model) {
  // An empty result stays empty, so no lone equals sign is shown.
  return model.result.empty() ? std::string() : "= " + model.result;
}

std::vector<ResultModel> ResultListBase::FromStack() {
  // Popping works on a copy, which leaves the stack in PlayerData intact for other readers. With
  // questions 1, 2 and 3 pushed in turn, the output grows as 3, then 2 3, then 1 2 3.
  std::stack<ResultModel> rows = PlayerData::_TempResults;
  std::vector<ResultModel> out;
  // From the newest to the oldest, each inserted at the start: the first question comes first.
  while (!rows.empty()) {
    out.insert(out.begin(), rows.top());
    rows.pop();
  }
  return out;
}

void ResultListBase::Start() {
  data_ = FromStack();
  engine::VirtualList* l = list.get();
  if (!l) {
    engine::Log::Warning("[ResultView] No list to show the results in");
    return;
  }
  // The row builder keeps this copy, so a change of itemPrefab after Start has no effect, while
  // Bind reads the colours from the live params.
  const ResultParams settings = params;
  l->createRow = [settings](engine::GameObject& content) -> engine::GameObject* {
    return settings.itemPrefab ? settings.itemPrefab(content) : nullptr;
  };
  engine::Ref<ResultListBase> self(this);
  l->bindRow = [self](engine::GameObject& row, int index) {
    ResultListBase* view = self.get();
    // The list may call back after this view is gone or with an index outside the data; the row is
    // then left as it is.
    if (!view || index < 0 || index >= static_cast<int>(view->data_.size())) return;
    view->Bind(row, view->data_[static_cast<size_t>(index)]);
  };
  // Comes last, so both callbacks are in place when the list learns that it has items.
  l->ResetItems(static_cast<int>(data_.size()));
}

ResultView::ResultViewHolder::ResultViewHolder(engine::GameObject& row)
    : questionIndex(PartAt(row, "Title/QuestionIndex")),
      number1(PartAt(row, "Operation/Content/Number1")),
      number2(PartAt(row, "Operation/Content/Number2")),
      operationSymbol(PartAt(row, "Operation/Content/Operation")),
      result(PartAt(row, "Operation/Content/Result")),
      localIcon(PartAt(row, "Operation/LocalColor")),
      opponentIcon(PartAt(row, "Operation/OpponentColor")) {}

void ResultView::Bind(engine::GameObject& row, const ResultModel& model) {
  ResultViewHolder holder(row);
  HudText::Set(holder.questionIndex, model.questionIndex);
  HudText::Set(holder.number1, model.number1);
  HudText::Set(holder.number2, model.number2);
  HudText::Set(holder.operationSymbol, model.operationSymbol);
  HudText::Set(holder.result, AnswerText(model));
  if (engine::Graphic* icon = holder.localIcon.get()) {
    icon->SetColor(model.localIcon ? params.correctColor : params.wrongColor);
  }
  if (engine::Graphic* icon = holder.opponentIcon.get()) {
    icon->SetColor(model.opponentIcon ? params.correctColor : params.wrongColor);
  }
}

MiniResultView::MiniResultViewHolder::MiniResultViewHolder(engine::GameObject& row)
    : questionIndex(PartAt(row, "Main/Title/QuestionIndex")),
      number1(PartAt(row, "Main/Operation/Background/Content/Number1")),
      number2(PartAt(row, "Main/Operation/Background/Content/Number2")),
      operationSymbol(PartAt(row, "Main/Operation/Background/Content/Operation")),
      result(PartAt(row, "Main/Operation/Background/Content/Result")),
      bg(PartAt(row, "Main/Operation/Background")) {}

void MiniResultView::Bind(engine::GameObject& row, const ResultModel& model) {
  MiniResultViewHolder holder(row);
  HudText::Set(holder.questionIndex, model.questionIndex);
  HudText::Set(holder.number1, model.number1);
  HudText::Set(holder.number2, model.number2);
  HudText::Set(holder.operationSymbol, model.operationSymbol);
  HudText::Set(holder.result, AnswerText(model));
  // Has to follow the text assignments, because it measures what the labels now contain.
  EvenSizes({holder.number1, holder.operationSymbol, holder.number2, holder.result});
  // The stored marks are named from the local player's point of view, so the second side reads the
  // opponent's mark as its own.
  const bool right = params.isPlayer2 ? model.opponentIcon : model.localIcon;
  if (engine::Graphic* bg = holder.bg.get()) {
    bg->SetColor(right ? params.correctColor : params.wrongColor);
  }
}
