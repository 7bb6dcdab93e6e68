#include "online/SubModeDialog.h"

#include "core/GameText.h"
#include "core/PrefabHelper.h"
#include "core/TextExtension.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

void SubModeDialog::EnableHud() {
  BaseDialog::EnableHud();
  engine::GameObject* holder = parent.get();
  if (!holder) return;
  // The copies of an earlier showing go at once from the list, and from the scene at the
  // frame's end.
  for (engine::GameObject* old : holder->children()) old->SetActive(false);
  PrefabHelper::DestroyAllChilds(holder);
  for (const std::string* name :
       {&offlineButton, &onlineButton, &playWithBotButton, &closeButton}) {
    if (!name->empty()) PrefabHelper::Instantiate(*name, holder, true, true);
  }
}

void SubModeDialog::RefreshUI(const std::any& /*payload*/) {
  if (engine::Text* label = title.get())
    TextExtension::SetText(label, GameText::Translate("Text_title_submode", true),
                           engine::kStyleBold, label->fontSize, nullptr, true);
}
