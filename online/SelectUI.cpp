/*
 * Runs the carousel select screens: placed entries become list data, the entry in focus is
 * tracked, and a match is launched from it. Focus changes by a snap of the scroller, an arrow step
 * or the restored index, and all three end in HandleItemChanged, which updates the titles, the
 * fields and ModeController together. GoToSceneMode reads only those fields, never the list. The
 * derived screens set CurrentMode in Awake, because the base saves and restores the focused index
 * under that mode.
 */
#include "online/SelectUI.h"

#include <algorithm>

#include "core/CoreHooks.h"
#include "core/MenuText.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VirtualList.h"
#include "match/ModeController.h"
#include "services/AdController.h"
#include "uikit/MenuWidgets.h"

// ---- ModeListAdapter ---------------------------------------------------------------------------

void ModeListAdapter::SetEntries(std::vector<ModeItem> entries) {
  Parameters.ModeModels = std::move(entries);
  // Cleared first, so a second call replaces the entries instead of appending to them.
  models_.clear();
  for (const ModeItem& item : Parameters.ModeModels)
    models_.push_back({item.mType, item.qType, item.image});
}

void ModeListAdapter::Start() {
  // Data is a copy taken here: entries set after this point change Models() but not Data or the
  // list's item count.
  Data = models_;
  if (engine::VirtualList* l = list.get()) l->ResetItems(static_cast<int>(Data.size()));
}

int ModeListAdapter::IndexOfRow(const engine::GameObject* row) const {
  const engine::VirtualList* l = list.get();
  if (!l || !row) return -1;
  // Only rows bound at the moment are searched, so a row waiting for reuse gives -1.
  for (const auto& [index, bound] : l->BoundRows()) {
    if (bound.get() == row) return index;
  }
  return -1;
}

// ---- SelectUI ----------------------------------------------------------------------------------

const std::vector<ModeListItemModel>& SelectUI::Items() const {
  // Static, so the returned reference stays valid when there is no adapter.
  static const std::vector<ModeListItemModel> kNone;
  const ModeListAdapter* adapter = listAdapter.get();
  return adapter ? adapter->Models() : kNone;
}

void SelectUI::OnEnable() {
  RealtimeCallbacks::OnEnable();
  // Before any entry reports focus the start button plays the screen's own mode, first entry.
  modeType = ScreenMode();
  if (!Items().empty()) {
    const ModeListItemModel& first = Items().front();
    questionType = first.questionType;
    // The titles show the first entry until one reports focus.
    MenuWidgets::SetLabel(modeTitle.get(), ModeEnums::GetModeString(first.mode));
    MenuWidgets::SetLabel(questionTypeTitle.get(),
                          QuestionEnums::GetTypeStringCorrected(first.questionType));
  }
  engine::ScrollSnapper* snapper = snapperFocusedItemInfo.get();
  if (!snapper) return;
  snapListener_ = snapper->onSnapped.Connect([this](int child) {
    // The snapper counts the content's rows; the list hands rows to other entries as it scrolls.
    ModeListAdapter* adapter = listAdapter.get();
    engine::ScrollSnapper* s = snapperFocusedItemInfo.get();
    const auto* scroll = s ? s->GetComponent<engine::ScrollRect>() : nullptr;
    if (!adapter || !scroll || !scroll->content) return;
    // `child` counts active rows only. With children [inactive, A, B] and child 1, the inactive
    // row is skipped, A takes 0 and B matches.
    int n = 0;
    for (engine::GameObject* row : scroll->content->gameObject().children()) {
      if (!row->activeInHierarchy()) continue;
      if (n++ != child) continue;
      const int index = adapter->IndexOfRow(row);
      if (index >= 0) HandleItemChanged(index);
      return;
    }
  });
}

void SelectUI::OnDisable() {
  RealtimeCallbacks::OnDisable();
  // The index is stored per mode; Start reads it back under the same key.
  PlayerData::SaveMode(ModeController::Instance().CurrentMode, tempIndex);
  snapListener_.Disconnect();
}

void SelectUI::Start() {
  engine::Ref<SelectUI> self(this);
  engine().Scheduler().Delay(
      0.1,
      [self] {
        SelectUI* ui = self.get();
        if (!ui) return;
        const ModeEnums::Type mode = ModeController::Instance().CurrentMode;
        engine::Log::Debug("Smooth Scroll TO" + ModeEnums::GetModeName(mode));
        const int saved = PlayerData::LoadMode(mode);
        // Index 0 is already on show from OnEnable, and an index past the end can come from a
        // longer list. With 4 entries only 1 to 3 are restored.
        if (saved <= 0 || saved >= static_cast<int>(ui->Items().size())) return;
        if (ModeListAdapter* adapter = ui->listAdapter.get(); adapter && adapter->list) {
          adapter->list->ScrollTo(saved, 0.3f, 0, 0);
        }
        ui->HandleItemChanged(saved);
      },
      {}, this);
}

void SelectUI::Update() {
  const std::optional<int> id =
      MenuText::ParseIndex(ModeController::Instance().CurrentAgeCategory.id);
  if (engine::Text* label = difficulty.get()) {
    // An id that doesn't parse is passed on as -1.
    const std::string text = MenuText::DifficultyTitle(id.value_or(-1));
    if (label->text != text) MenuWidgets::SetLabel(label, text);
  }
}

void SelectUI::HandleItemChanged(int index) {
  const auto& items = Items();
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const ModeListItemModel& item = items[static_cast<size_t>(index)];
  MenuWidgets::SetLabel(modeTitle.get(), ModeEnums::GetModeString(item.mode));
  MenuWidgets::SetLabel(questionTypeTitle.get(),
                        QuestionEnums::GetTypeStringCorrected(item.questionType));
  modeType = item.mode;
  questionType = item.questionType;
  // The waiting screen reads this question type when it picks the bot's match scene.
  ModeController::Instance().SetCurrentQuestionType(item.questionType);
  tempIndex = index;
}

void SelectUI::FocusNext(int step) {
  const int count = static_cast<int>(Items().size());
  if (count == 0) return;
  // Wraps at both ends, also for negative steps: with 5 entries, -1 from index 0 gives (-1 + 5) %
  // 5 = 4, and +1 from 4 gives 0.
  const int index = ((tempIndex + step) % count + count) % count;
  if (ModeListAdapter* adapter = listAdapter.get(); adapter && adapter->list) {
    adapter->list->ScrollTo(index, 0.3f, 0.5f, 0.5f);
  }
  // Focus moves at once, not when the scroll ends, so a quick second press steps on from the new
  // index.
  HandleItemChanged(index);
}

void SelectUI::GoToSceneMode() {
  SceneExtension::GoToInGameScene(this, modeType, questionType);
}

void TrainingSelectUI::Awake() {
  ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
}

void TrainingSelectUI::OnDisable() {
  SelectUI::OnDisable();
  AdController::DestroyBannerAds("default");
}

void TrainingSelectUI::GoToSceneMode() {
  // The hook is optional; without it the match scene loads directly.
  if (CoreHooks::Current().showInterstitial) CoreHooks::Current().showInterstitial("default");
  SelectUI::GoToSceneMode();
}

void TwoPlayerSelectUI::Awake() {
  ModeController::Instance().CurrentMode = ModeEnums::Type::TwoPlayer;
}

void TwoPlayerSelectUI::GoToSceneMode() {
  if (CoreHooks::Current().showInterstitial) CoreHooks::Current().showInterstitial("default");
  SelectUI::GoToSceneMode();
}
